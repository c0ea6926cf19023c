/*
 * Plays the server for code that sends requests: start() records the request and parks its
 * handlers, and the test decides when and how it ends. A transfer is pending while pending_ holds
 * it and answered_ does not list it; reply() and fail() mark it answered first and then post the
 * completion, so handlers run on a later loop turn and a second answer is refused. started_ keeps
 * the requests in start order, and the searches walk it, which makes "first" mean oldest. The
 * static methods at the end decode a recorded request's body back into fields and parts.
 */
#include "tests/support/ScriptedTransport.hpp"

#include "Platform/base/RunLoop.hpp"

namespace net::test {

namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) { text.remove_prefix(1); }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) { text.remove_suffix(1); }
  return text;
}

// The value of name="..." in a Content-Disposition line, with the encoder's %22/%0D/%0A
// turned back.
std::string dispositionParameter(std::string_view line, std::string_view name) {
  std::string key = std::string(name) + "=\"";
  size_t at = 0;
  while ((at = line.find(key, at)) != std::string_view::npos) {
    // The key name=" also sits inside filename=", so a hit counts only at the start or after a
    // space or semicolon. In form-data; filename="a.png"; name="pic" the first hit follows an "e"
    // and is passed over, and the second gives pic.
    if (at == 0 || line[at - 1] == ' ' || line[at - 1] == ';') { break; }
    at += key.size();
  }
  if (at == std::string_view::npos) { return {}; }
  size_t begin = at + key.size();
  size_t end = line.find('"', begin);
  std::string value(line.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value.compare(i, 3, "%22") == 0) {
      out.push_back('"');
      i += 2;
    } else if (value.compare(i, 3, "%0D") == 0) {
      out.push_back('\r');
      i += 2;
    } else if (value.compare(i, 3, "%0A") == 0) {
      out.push_back('\n');
      i += 2;
    } else {
      out.push_back(value[i]);
    }
  }
  return out;
}

}  // namespace

std::shared_ptr<ScriptedTransport> ScriptedTransport::create() {
  return std::shared_ptr<ScriptedTransport>(new ScriptedTransport());
}

TransferId ScriptedTransport::start(UrlRequest request, TransferHandlers handlers) {
  base::assertMainThread();
  // The handlers go in before the rules are tried, because reply() refuses an id that pending_
  // does not hold.
  TransferId id = pending_->add(std::move(handlers));
  started_.push_back({id, std::move(request)});
  const std::string& url = started_.back().request.url;
  for (const auto& [urlPart, response] : autoReplies_) {
    if (url.find(urlPart) != std::string::npos) {
      reply(id, response);
      break;
    }
  }
  return id;
}

void ScriptedTransport::cancel(TransferId id) {
  base::assertMainThread();
  if (pending_->cancel(id)) { answered_.erase(id); }
}

// The pointer leads into started_, so a later start() can leave it dangling when the vector grows.
const UrlRequest* ScriptedTransport::request(TransferId id) const {
  for (const auto& s : started_) {
    if (s.id == id) { return &s.request; }
  }
  return nullptr;
}

bool ScriptedTransport::isPending(TransferId id) const {
  return pending_->contains(id) && !answered_.count(id);
}

std::vector<TransferId> ScriptedTransport::pendingIds() const {
  std::vector<TransferId> ids;
  for (const auto& s : started_) {
    if (isPending(s.id)) { ids.push_back(s.id); }
  }
  return ids;
}

std::optional<TransferId> ScriptedTransport::findPending(std::string_view urlPart) const {
  for (const auto& s : started_) {
    if (isPending(s.id) && s.request.url.find(urlPart) != std::string::npos) { return s.id; }
  }
  return std::nullopt;
}

bool ScriptedTransport::reply(TransferId id, UrlResponse response) {
  base::assertMainThread();
  if (!isPending(id)) { return false; }
  answered_.insert(id);
  PendingTransfers::completeLater(pending_, id, std::move(response));
  return true;
}

bool ScriptedTransport::replyJson(TransferId id, const base::Value& body, int status) {
  return reply(id, UrlResponse{status, "application/json", body.toJson()});
}

bool ScriptedTransport::fail(TransferId id, base::Error error) {
  base::assertMainThread();
  if (!isPending(id)) { return false; }
  answered_.insert(id);
  PendingTransfers::completeLater(pending_, id, std::move(error));
  return true;
}

bool ScriptedTransport::reportUploadProgress(TransferId id, std::int64_t total, std::int64_t written) {
  base::assertMainThread();
  if (!isPending(id)) { return false; }
  // The id is not marked as answered, so progress can be reported repeatedly before the reply.
  PendingTransfers::progressLater(pending_, id, total, written);
  return true;
}

void ScriptedTransport::setAutoReply(std::string urlPart, UrlResponse response) {
  autoReplies_.emplace_back(std::move(urlPart), std::move(response));
}

FormFields ScriptedTransport::formFields(const UrlRequest& request) {
  std::string contentType = request.contentType();
  // Only the start is compared, so a charset parameter after the type does no harm.
  if (contentType.rfind("application/x-www-form-urlencoded", 0) == 0) { return formDecode(request.body); }
  FormFields fields;
  for (const auto& part : multipartParts(request)) {
    if (part.fileName.empty() && part.contentType.empty()) { fields.push_back({part.name, part.bytes}); }
  }
  return fields;
}

std::vector<MultipartBody::Part> ScriptedTransport::multipartParts(const UrlRequest& request) {
  std::string contentType = request.contentType();
  if (contentType.rfind("multipart/form-data", 0) != 0) { return {}; }
  size_t at = contentType.find("boundary=");
  if (at == std::string::npos) { return {}; }
  // Nine is the length of "boundary=". Everything after it is taken, so the boundary has to be the
  // last parameter and unquoted.
  std::string boundary = "--" + std::string(trim(contentType.substr(at + 9)));
  std::string_view body = request.body;
  std::vector<MultipartBody::Part> parts;
  size_t pos = body.find(boundary);
  while (pos != std::string_view::npos) {
    pos += boundary.size();
    if (body.substr(pos, 2) == "--") { break; }  // closing delimiter
    pos += 2;                                    // CRLF after the delimiter
    size_t headersEnd = body.find("\r\n\r\n", pos);
    if (headersEnd == std::string_view::npos) { break; }
    MultipartBody::Part part;
    std::string_view headers = body.substr(pos, headersEnd - pos);
    while (!headers.empty()) {
      size_t eol = headers.find("\r\n");
      std::string_view line = headers.substr(0, eol);
      // The blank line's CRLF pair was cut off at headersEnd, so the last header has no line end
      // and empties the view.
      headers = eol == std::string_view::npos ? std::string_view() : headers.substr(eol + 2);
      if (line.rfind("Content-Disposition:", 0) == 0) {
        part.name = dispositionParameter(line, "name");
        part.fileName = dispositionParameter(line, "filename");
      } else if (line.rfind("Content-Type:", 0) == 0) {
        part.contentType = std::string(trim(line.substr(13)));
      }
    }
    size_t contentBegin = headersEnd + 4;
    // The CRLF before a delimiter belongs to the delimiter, not to the content: for abc, CRLF, --X
    // the part is abc, and pos then moves two on from the CRLF to stand at --X again.
    size_t next = body.find("\r\n" + boundary, contentBegin);
    if (next == std::string_view::npos) { break; }
    part.bytes = std::string(body.substr(contentBegin, next - contentBegin));
    parts.push_back(std::move(part));
    pos = next + 2;
  }
  return parts;
}

}  // namespace net::test
