#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/base/Value.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

inline constexpr double kRequestTimeoutSeconds = 10;
inline constexpr double kUploadTimeoutSeconds = 60;  // requests that report upload progress

/// A request as it goes on the wire: what a transport needs and nothing more.
struct UrlRequest {
  std::string url;
  std::string method = "POST";
  std::vector<std::pair<std::string, std::string>> headers;  // in sending order
  std::string body;
  // Nominal seconds for the whole transfer; a transport may scale it (tests do).
  double timeoutSeconds = kRequestTimeoutSeconds;
  // Asks the transport to read the reply as JsonReplyReader does off the main thread and
  // hand the result over in UrlResponse::json; a transport may leave that to the caller.
  bool readJsonReply = false;

  // Case-insensitive; "" when absent.
  std::string header(std::string_view name) const;
  // Replaces every header of that name (case-insensitive) with one.
  void setHeader(std::string_view name, std::string value);
  std::string contentType() const { return header("Content-Type"); }
};

/// What came back from the server, whatever its status.
struct UrlResponse {
  int status = 0;
  std::string contentType;  // as sent, parameters included; "" when the server sent none
  std::string body;
  // JsonReplyReader::read of this response, when the request asked for it and the
  // transport read it on its own thread (a large reply must not stall the main thread).
  std::optional<base::Result<base::Value>> json = std::nullopt;
};

}  // namespace net
