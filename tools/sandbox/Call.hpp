#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox {

class Database;

/// What an operation answers: the envelope's "status", "msg" and "data".
struct Reply {
  static constexpr int kOk = 1;
  static constexpr int kFailed = 0;
  static constexpr int kDenied = -1;
  static constexpr int kSessionExpired = -899;

  int status = kOk;
  std::string msg;  // what the user reads: never a field's name
  nlohmann::ordered_json data;
  std::string detail;  // what the log says besides (the field, the limit); not sent

  static Reply ok(nlohmann::ordered_json data = "") { return Reply{kOk, "", std::move(data), ""}; }
  static Reply failed(std::string msg, int status = kFailed) { return Reply{status, std::move(msg), "", ""}; }
  // A failure the user reads as `msg` and the log as `detail`.
  static Reply refused(std::string msg, std::string detail) {
    return Reply{kFailed, std::move(msg), "", std::move(detail)};
  }
};

/// An id sent inside a JSON document: a whole number of at least 0, named as it was sent
/// (even past what 64 signed bits hold), or a decimal text of up to 18 digits; none for
/// anything else.
template <class Json>
std::optional<std::string> idInJson(const Json& value) {
  if (value.is_number_unsigned()) { return std::to_string(value.template get<std::uint64_t>()); }
  if (value.is_number_integer()) {
    const auto n = value.template get<std::int64_t>();
    return n >= 0 ? std::optional<std::string>(std::to_string(n)) : std::nullopt;
  }
  if (!value.is_string()) { return std::nullopt; }
  const auto& text = value.template get_ref<const std::string&>();
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return text;
}

/// A file part of a multipart request.
struct UploadedFile {
  std::string name;         // the part's name ("imgName0")
  std::string fileName;     // as sent ("fileName0")
  std::string contentType;  // as declared
  std::string bytes;
};

/// One list page as the app asks for it: "startid" is the number of rows it already
/// holds ("0" first), "offset" the page size.
struct Page {
  std::int64_t start = 0;
  std::int64_t size = 10;
};

/// One request to one operation: its form fields, the logged-in user when the request
/// carried a live session, and the one validation helper every operation reads its fields
/// through. Each reader records the first problem (missing, sent twice, wrong type,
/// out of range, too long, not UTF-8) and returns a harmless value; the operation
/// checks valid() before it touches the store, and the server answers the problem
/// whatever the operation returned.
class Call {
 public:
  Call(std::multimap<std::string, std::string> fields, Database& db) : fields_(std::move(fields)), db_(db) {}

  Database& db() { return db_; }
  // The file parts of a multipart request, in order; none for a form.
  const std::vector<UploadedFile>& files() const { return files_; }
  void setFiles(std::vector<UploadedFile> files) { files_ = std::move(files); }
  // "http://HOST:PORT/velotrix-web" as the request reached the server; pictures the
  // sandbox serves are answered as URLs under it.
  const std::string& baseUrl() const { return baseUrl_; }
  void setBaseUrl(std::string url) { baseUrl_ = std::move(url); }

  // The user id of the live session; "" when the request carried none.
  const std::string& userId() const { return userId_; }
  void setUserId(std::string id) { userId_ = std::move(id); }

  std::string text(std::string_view name, size_t maxBytes = 64);
  std::optional<std::string> optionalText(std::string_view name, size_t maxBytes = 64);
  std::int64_t integer(std::string_view name, std::int64_t min, std::int64_t max);
  double decimal(std::string_view name, double min, double max);
  // An id: a decimal number of up to 18 digits, as text.
  std::string id(std::string_view name);
  Page page(std::int64_t maxSize = 50);

  bool valid() const { return !problem_; }
  // The failure reply for the first problem: the user's text, the field's in the log.
  Reply invalid() const { return Reply::refused(message_, problem_.value_or("")); }
  // The first problem as the log says it (with the field's name).
  const std::optional<std::string>& problem() const { return problem_; }
  // Records a problem found outside the readers: `message` for the user and `detail`
  // for the log (the message itself when none).
  void reject(std::string message, std::string detail = {});

 private:
  // The single value of a field, or null (recording the problem when `required`).
  const std::string* raw(std::string_view name, bool required);

  std::multimap<std::string, std::string> fields_;
  Database& db_;
  std::string userId_;
  std::vector<UploadedFile> files_;
  std::string baseUrl_;
  std::optional<std::string> problem_;
  std::string message_;
};

}  // namespace sandbox
