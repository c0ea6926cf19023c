#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/net/UrlRequest.hpp"

#include <string_view>

namespace net {

/// Reads a server reply as JSON. A reply counts as received only when its HTTP status is
/// 200-299, its content type is application/json, text/json or text/javascript
/// (parameters and letter case aside) and its body parses as JSON; anything else is an
/// error with kReplyBadStatus, kReplyBadContentType or kReplyNotJson.
class JsonReplyReader {
 public:
  static base::Result<base::Value> read(const UrlResponse& response);
  static bool isJsonContentType(std::string_view contentType);
};

}  // namespace net
