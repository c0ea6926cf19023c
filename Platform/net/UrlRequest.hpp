#pragma once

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
};

}  // namespace net
