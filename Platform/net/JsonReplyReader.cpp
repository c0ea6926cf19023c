/*
 * Turns a server reply into a parsed value or an error by testing status, then content type, then
 * body, so the first check that fails picks the error code: a 500 reply with an HTML page is
 * reported as a bad status, not as bad JSON.
 */
#include "Platform/net/JsonReplyReader.hpp"

#include "Platform/net/Transport.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace net {

namespace {

std::string_view trim(std::string_view text) {
  // The cast matters: std::isspace is undefined for negative values, which bytes above 127 have
  // where char is signed.
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) { text.remove_prefix(1); }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) { text.remove_suffix(1); }
  return text;
}

}  // namespace

bool JsonReplyReader::isJsonContentType(std::string_view contentType) {
  // Without a ';' find() gives npos and the whole text is kept; "Text/JSON ; charset=utf-8" is cut
  // to "Text/JSON ", trimmed, then lowered to "text/json".
  std::string mediaType(trim(contentType.substr(0, contentType.find(';'))));
  std::transform(mediaType.begin(), mediaType.end(), mediaType.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return mediaType == "application/json" || mediaType == "text/json" || mediaType == "text/javascript";
}

base::Result<base::Value> JsonReplyReader::read(const UrlResponse& response) {
  if (response.status < 200 || response.status > 299) {
    return base::Error{kReplyBadStatus, fmt::format("HTTP status {}", response.status)};
  }
  if (!isJsonContentType(response.contentType)) {
    return base::Error{kReplyBadContentType, fmt::format("content type \"{}\" is not JSON", response.contentType)};
  }
  if (trim(response.body).empty()) { return base::Error{kReplyNotJson, "empty reply"}; }
  auto parsed = base::Value::parseJson(response.body);
  if (!parsed.ok()) { return base::Error{kReplyNotJson, "reply is not valid JSON"}; }
  return parsed;
}

}  // namespace net
