/*
 * Reads and replaces request headers, comparing names without regard to letter case.
 */
#include "Platform/net/UrlRequest.hpp"

#include <algorithm>
#include <cctype>

namespace net {

namespace {

bool sameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::string UrlRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (sameName(key, name)) { return value; }
  }
  // A missing header and one with an empty value look the same to the caller.
  return {};
}

void UrlRequest::setHeader(std::string_view name, std::string value) {
  // Removes every match, so setting "content-type" over "Content-Type" leaves one entry, at the
  // end of the list and in the new spelling.
  std::erase_if(headers, [&](const auto& entry) { return sameName(entry.first, name); });
  headers.emplace_back(std::string(name), std::move(value));
}

}  // namespace net
