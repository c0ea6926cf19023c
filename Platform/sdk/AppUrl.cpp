/*
 * Splits a URL into scheme, host and decoded query, working left to right and returning early with
 * what it has when the scheme or the query is missing. The query is cut at '&' and '=' before
 * decode runs on the pieces, so an escaped separator such as %26 stays inside its key or value.
 */
#include "Platform/sdk/AppUrl.hpp"

namespace sdk {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') { return c - '0'; }
  if (c >= 'a' && c <= 'f') { return c - 'a' + 10; }
  if (c >= 'A' && c <= 'F') { return c - 'A' + 10; }
  return -1;
}

std::string decode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
      // "%2F" gives 2 * 16 + 15 = 47, the '/' character. Skipping two here leaves the loop's own
      // ++i to step past the last digit.
      out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];  // a stray '%' stays as it is
    }
  }
  return out;
}

}  // namespace

AppUrl AppUrl::parse(std::string_view url) {
  AppUrl out;
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) { return out; }
  for (char c : url.substr(0, colon)) { out.scheme += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
  std::string_view rest = url.substr(colon + 1);
  if (rest.starts_with("//")) { rest.remove_prefix(2); }
  auto queryStart = rest.find('?');
  // Without a '?' queryStart is npos, and substr then takes the whole rest.
  std::string_view beforeQuery = rest.substr(0, queryStart);
  out.host = std::string(beforeQuery.substr(0, beforeQuery.find('/')));
  if (queryStart == std::string_view::npos) { return out; }

  std::string_view query = rest.substr(queryStart + 1);
  query = query.substr(0, query.find('#'));
  while (!query.empty()) {
    auto amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    auto eq = pair.find('=');
    if (!pair.empty()) {
      std::string key = decode(pair.substr(0, eq));
      out.query[key] = eq == std::string_view::npos ? std::string() : decode(pair.substr(eq + 1));
    }
    if (amp == std::string_view::npos) { break; }
    query.remove_prefix(amp + 1);
  }
  return out;
}

}  // namespace sdk
