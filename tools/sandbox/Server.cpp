#include "tools/sandbox/Server.hpp"

#include "Platform/base/Strings.hpp"
#include "Platform/net/FormEncoding.hpp"
#include "tools/sandbox/Call.hpp"
#include "tools/sandbox/Database.hpp"
#include "tools/sandbox/HeaderDeadlineServer.hpp"
#include "tools/sandbox/Operations.hpp"
#include "tools/sandbox/StaticFiles.hpp"
#include "tools/sandbox/Store.hpp"

#include <fmt/format.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace sandbox {

namespace {

constexpr std::string_view kContextPath = "/velotrix-web";
constexpr size_t kMaxBody = 1 << 20;
constexpr size_t kMaxFields = 64;
constexpr int kWorkers = 64;

// Whether a failure's text shows a field or other word of the protocol (Latin letters):
// the user reads Chinese.
bool namesAField(const std::string& msg) {
  return std::any_of(msg.begin(), msg.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

constexpr const char* kNotFoundPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>404</title></head>"
    "<body><h1>404</h1><p>页面不存在</p></body></html>";

// Fields whose value is a picture or page of the sandbox's: answered as an address on the
// host and port the request came to, whether stored as "/static/..." or as an upload's
// "upload/..." path.
bool isAddressField(std::string_view key) {
  static const std::string_view kKeys[] = {"avator",  "bgurl",       "brandurl",     "carurl",      "activityimg",
                                           "adsurls", "adsurllink",  "shopimageurl", "licenseiurl", "level1url",
                                           "jumpurl", "probrandimg", "topicimgarr",  "imgs"};
  return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

void absoluteAddresses(nlohmann::ordered_json& value, const std::string& baseUrl, bool addressField) {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (text.starts_with("/static/")) {
      value = baseUrl + text;
    } else if (addressField && text.starts_with("upload/")) {
      value = baseUrl + "/" + text;
    }
  } else if (value.is_array()) {
    for (auto& item : value) { absoluteAddresses(item, baseUrl, addressField); }
  } else if (value.is_object()) {
    for (auto& [key, item] : value.items()) { absoluteAddresses(item, baseUrl, isAddressField(key)); }
  }
}

double nowSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

struct Server::State {
  Options options;
  Operations operations;
  std::unique_ptr<Database> db;
  StaticFiles files;
  std::mutex mutex;                                         // one request at a time touches the store
  HeaderDeadlineServer http{std::chrono::milliseconds(0)};  // its timeout set from the options
  std::thread thread;
  std::thread chatAccounts;  // the car mates' chat accounts, made while serving
  std::atomic<bool> stopping{false};
  int port = 0;

  void log(const std::string& line) {
    if (options.log) {
      options.log(line);
    } else {
      std::fprintf(stderr, "sandbox: %s\n", line.c_str());
    }
  }

  // The live session's user id, or "".
  std::string sessionUser(const std::multimap<std::string, std::string>& fields) {
    auto token = fields.find("tokenid");
    auto user = fields.find("userid");
    if (token == fields.end() || user == fields.end() || fields.count("tokenid") != 1 || fields.count("userid") != 1 ||
        token->second.size() > 64 || user->second.size() > 18) {
      return {};
    }
    auto rows =
        db->query("SELECT userid FROM sessions WHERE tokenid = ? AND expires > ?", {token->second, nowSeconds()});
    if (!rows.ok() || rows.value().empty()) { return {}; }
    std::string owner = Database::text(rows.value()[0][0]);
    return owner == user->second ? owner : std::string();
  }

  // `parts`: the parts of a multipart body (then `body` is empty); a part with a file
  // name is a file, the others are fields.
  Reply answer(const std::string& api, const std::string& query, const std::string& body,
               std::vector<httplib::MultipartFormData> parts, const std::string& baseUrl, std::string& logLine) {
    const auto* op = operations.find(api);
    if (!op) { return Reply::refused("未知的请求", fmt::format("未知操作 {}", api)); }
    std::multimap<std::string, std::string> fields;
    std::vector<UploadedFile> files;
    for (auto& f : net::formDecode(body)) { fields.emplace(std::move(f.name), std::move(f.value)); }
    for (auto& part : parts) {
      if (part.filename.empty()) {
        fields.emplace(std::move(part.name), std::move(part.content));
      } else {
        files.push_back(
            {std::move(part.name), std::move(part.filename), std::move(part.content_type), std::move(part.content)});
      }
    }
    // Fields of the query (the image upload sends its session there) count unless the
    // body has them too.
    for (auto& f : net::formDecode(query)) {
      if (f.name != "behavior" && !fields.count(f.name)) { fields.emplace(std::move(f.name), std::move(f.value)); }
    }
    if (fields.size() > kMaxFields) { return Reply::failed("参数太多"); }
    std::string user = sessionUser(fields);
    Call call(std::move(fields), *db);
    call.setFiles(std::move(files));
    call.setBaseUrl(baseUrl);
    // The common fields every request carries.
    call.optionalText("os", 16);
    call.optionalText("version", 32);
    call.optionalText("clientType", 8);
    call.optionalText("userid", 18);
    call.optionalText("tokenid", 64);
    call.setUserId(std::move(user));
    if (op->access == Access::session && call.userId().empty()) {
      logLine = "no live session";
      return Reply::failed("登录超时，请重新登录", Reply::kSessionExpired);
    }
    if (!call.valid()) { return call.invalid(); }
    Reply reply = op->run(call);
    if (!call.valid()) { return call.invalid(); }  // whatever the operation made of it
    return reply;
  }

  // A GET of an uploaded picture's path under the context path answers its bytes.
  bool serveUpload(const httplib::Request& req, httplib::Response& res) {
    if (req.path.rfind(kContextPath, 0) != 0) { return false; }
    const std::string path = req.path.substr(kContextPath.size() + 1);
    std::lock_guard lock(mutex);
    auto rows = db->query("SELECT contenttype, bytes FROM uploads WHERE path = ?", {path});
    if (!rows.ok() || rows.value().empty()) { return false; }
    res.status = 200;
    res.set_content(Database::text(rows.value()[0][1]), Database::text(rows.value()[0][0]));
    log(fmt::format("GET {}: picture", req.target));
    return true;
  }

  // A GET of a picture or page of the data's ("/static/...").
  bool serveStatic(const httplib::Request& req, httplib::Response& res) {
    if (req.path.rfind(kContextPath, 0) != 0) { return false; }
    const std::string path = req.path.substr(kContextPath.size());
    if (!path.starts_with("/static/")) { return false; }
    std::optional<StaticFile> file;
    {
      std::lock_guard lock(mutex);
      file = files.find(*db, path, fmt::format("http://{}{}", req.get_header_value("Host"), kContextPath));
    }
    if (!file) { return notFound(req, res); }
    res.status = 200;
    res.set_content(file->bytes, file->contentType);
    log(fmt::format("GET {}: {}", req.target, file->contentType));
    return true;
  }

  bool notFound(const httplib::Request& req, httplib::Response& res) {
    res.status = 404;
    res.set_content(kNotFoundPage, "text/html; charset=utf-8");
    log(fmt::format("{} {}: not found", req.method, req.target));
    return true;
  }

  // Whether a GET names something answered in the envelope: an operation, or the walks' codes.
  bool isOperation(const httplib::Request& req) {
    if (req.path == kSandboxCodes) { return true; }
    if (req.path.rfind(kContextPath, 0) != 0) { return false; }
    std::string api = req.path.substr(kContextPath.size());
    for (auto& f : net::formDecode(
             req.target.find('?') == std::string::npos ? std::string() : req.target.substr(req.target.find('?') + 1))) {
      if (f.name == "behavior") { api += "?behavior=" + f.value; }
    }
    return operations.find(api) != nullptr;
  }

  // A GET of a web page of an area (Operations::addPage) answers its HTML.
  bool servePage(const httplib::Request& req, httplib::Response& res) {
    if (req.path.rfind(kContextPath, 0) != 0) { return false; }
    const auto* page = operations.findPage(req.path.substr(kContextPath.size()));
    if (!page) { return false; }
    std::multimap<std::string, std::string> fields;
    if (size_t q = req.target.find('?'); q != std::string::npos) {
      for (auto& f : net::formDecode(req.target.substr(q + 1))) {
        fields.emplace(std::move(f.name), std::move(f.value));
      }
    }
    std::lock_guard lock(mutex);
    Call call(std::move(fields), *db);
    call.setBaseUrl(fmt::format("http://{}{}", req.get_header_value("Host"), kContextPath));
    std::optional<std::string> html = (*page)(call);
    if (!html) { return notFound(req, res); }
    res.status = 200;
    res.set_content(*html, "text/html; charset=utf-8");
    log(fmt::format("GET {}: page", req.target));
    return true;
  }

  void handle(const httplib::Request& req, const std::string& body, std::vector<httplib::MultipartFormData> parts,
              bool tooBig, httplib::Response& res) {
    std::string query;
    if (size_t q = req.target.find('?'); q != std::string::npos) { query = req.target.substr(q + 1); }
    std::string path = req.path;
    std::string logLine;
    Reply reply;
    if (path == kSandboxCodes) {  // a walk's read: fields in the query
      std::lock_guard lock(mutex);
      reply = answer(path, query, std::string(), {}, std::string(), logLine);
    } else if (req.method != "POST") {
      reply = Reply::refused("请求方式有误", "请使用 POST");
    } else if (tooBig) {
      reply = Reply::failed(fmt::format("请求太大（最多 {} 字节）", kMaxBody));
    } else if (path.rfind(kContextPath, 0) != 0) {
      reply = Reply::refused("未知的请求", fmt::format("未知路径 {}", path));
    } else {
      std::string api = path.substr(kContextPath.size());
      std::string behavior;
      for (auto& f : net::formDecode(query)) {
        if (f.name == "behavior") { behavior = f.value; }
      }
      if (!behavior.empty()) { api += "?behavior=" + behavior; }
      const std::string baseUrl = fmt::format("http://{}{}", req.get_header_value("Host"), kContextPath);
      std::lock_guard lock(mutex);
      reply = answer(api, query, body, std::move(parts), baseUrl, logLine);
    }
    if (reply.status != Reply::kOk && reply.detail.empty() && namesAField(reply.msg)) {
      // A field's name means nothing to the user: the log keeps it.
      reply.detail = std::move(reply.msg);
      reply.msg = "请求有误，请重试";
    }
    if (!reply.detail.empty()) { logLine = reply.detail + (logLine.empty() ? "" : "; " + logLine); }
    if (reply.status != Reply::kOk) {
      log(fmt::format("{} {}: status {} \"{}\"{}", req.method, req.target, reply.status, reply.msg,
                      logLine.empty() ? "" : " (" + logLine + ")"));
    } else {
      log(fmt::format("{} {}: ok", req.method, req.target));
    }
    absoluteAddresses(reply.data, fmt::format("http://{}{}", req.get_header_value("Host"), kContextPath),
                      /*addressField=*/false);
    nlohmann::ordered_json out;
    out["status"] = reply.status;
    out["msg"] = reply.msg;
    out["data"] = reply.data;
    res.status = 200;
    res.set_content(out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                    "application/json; charset=utf-8");
  }
};

base::Result<std::unique_ptr<Server>> Server::start(Options options) {
  auto state = std::make_shared<State>();
  state->options = std::move(options);
  ChatAccountList later;
  auto db = Store::open(state->options.database, state->options.fixtures, state->options.reset, later);
  if (!db.ok()) { return db.error(); }
  state->db = std::move(db.value());
  if (!later.empty()) {
    state->chatAccounts = std::thread([raw = state.get(), later = std::move(later)] {
      if (size_t refused = createChatAccounts(later, &raw->stopping)) {
        raw->log(fmt::format("{} chat accounts were refused", refused));
      }
    });
  }
  state->operations = allOperations();
  state->http.setHeaderTimeout(state->options.headerTimeout);
  state->http.set_payload_max_length(kMaxBody * 4);
  // No exception may leave a handler: httplib would answer 500.
  auto guarded = [raw = state.get()](const httplib::Request& req, httplib::Response& res, auto&& run) {
    try {
      run();
    } catch (const std::exception& e) {
      raw->log(fmt::format("{} {}: internal error {}", req.method, req.target, e.what()));
      res.status = 200;
      res.set_content(R"({"status":0,"msg":"服务器内部错误","data":""})", "application/json; charset=utf-8");
    }
  };
  // The body is read here, not by httplib: it would parse a form body itself and refuse
  // one over 8 KiB with a bare 413.
  state->http.Post(".*", [raw = state.get(), guarded](const httplib::Request& req, httplib::Response& res,
                                                      const httplib::ContentReader& reader) {
    guarded(req, res, [&] {
      std::string body;
      std::vector<httplib::MultipartFormData> parts;
      size_t read = 0;
      bool tooBig = false;
      auto keep = [&](std::string& into, const char* data, size_t length) {
        read += length;
        if (read > kMaxBody) {
          tooBig = true;
        } else {
          into.append(data, length);
        }
        return true;
      };
      if (req.is_multipart_form_data()) {  // the image upload
        reader(
            [&](const httplib::MultipartFormData& part) {
              parts.push_back(part);
              return true;
            },
            [&](const char* data, size_t length) { return keep(parts.back().content, data, length); });
      } else {
        reader([&](const char* data, size_t length) { return keep(body, data, length); });
      }
      raw->handle(req, body, std::move(parts), tooBig, res);
    });
  });
  state->http.Get(".*", [raw = state.get(), guarded](const httplib::Request& req, httplib::Response& res) {
    guarded(req, res, [&] {
      if (raw->serveStatic(req, res) || raw->serveUpload(req, res) || raw->servePage(req, res)) { return; }
      // What is no operation is a page nobody has.
      if (!raw->isOperation(req)) {
        raw->notFound(req, res);
        return;
      }
      raw->handle(req, std::string(), {}, false, res);
    });
  });
  state->http.set_exception_handler(
      [raw = state.get()](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
        raw->log(fmt::format("{} {}: internal error", req.method, req.target));
        res.status = 200;
        res.set_content(R"({"status":0,"msg":"服务器内部错误","data":""})", "application/json; charset=utf-8");
      });
  // A kept-alive connection holds a pool thread while it waits for its next request, and
  // the app keeps many open (requests, pictures, uploads): with the default eight, a
  // request on one more connection queued until some other connection's wait ran out.
  state->http.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  int port = state->options.port;
  if (port > 0) {
    if (!state->http.bind_to_port("127.0.0.1", port)) {
      return base::Error{1, fmt::format("cannot listen on 127.0.0.1:{}", port)};
    }
  } else {
    port = state->http.bind_to_any_port("127.0.0.1");
    if (port <= 0) { return base::Error{1, "cannot bind a port on 127.0.0.1"}; }
  }
  if (!state->http.setListenBacklog(kWorkers)) { return base::Error{1, "cannot listen on 127.0.0.1"}; }
  state->port = port;
  state->thread = std::thread([raw = state.get()] { raw->http.listen_after_bind(); });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!state->http.is_running() && std::chrono::steady_clock::now() < deadline) { std::this_thread::yield(); }
  return std::unique_ptr<Server>(new Server(std::move(state)));
}

Server::~Server() {
  stop();
}

int Server::port() const {
  return state_->port;
}

std::string Server::baseUrl() const {
  return fmt::format("http://127.0.0.1:{}{}", state_->port, kContextPath);
}

void Server::stop() {
  state_->stopping = true;
  state_->http.stop();
  if (state_->thread.joinable()) { state_->thread.join(); }
  if (state_->chatAccounts.joinable()) { state_->chatAccounts.join(); }
}

void Server::waitForChatAccounts() {
  if (state_->chatAccounts.joinable()) { state_->chatAccounts.join(); }
}

void Server::wait() {
  if (state_->thread.joinable()) { state_->thread.join(); }
}

}  // namespace sandbox
