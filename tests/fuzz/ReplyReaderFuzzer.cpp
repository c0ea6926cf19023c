// Server replies: any status, content type and body through the reply reader.
#include "Platform/net/JsonReplyReader.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // First line: "<status> <content type>"; the rest is the body.
  net::UrlResponse response;
  std::size_t lineEnd = input.find('\n');
  std::string_view head = input.substr(0, lineEnd);
  response.body = lineEnd == std::string_view::npos ? std::string() : std::string(input.substr(lineEnd + 1));
  std::size_t blank = head.find(' ');
  response.status = base::Value(head.substr(0, blank)).intValue();
  if (blank != std::string_view::npos) { response.contentType = std::string(head.substr(blank + 1)); }
  auto reply = net::JsonReplyReader::read(response);
  if (reply.ok()) { (void)reply.value().toJson(); }
  return 0;
}
