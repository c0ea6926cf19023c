#pragma once

#include <map>
#include <string>
#include <string_view>

namespace sdk {

/// The parts of a URL handed back to the app by another application
/// ("wx1234://pay/?ret=0&errStr=..."): scheme, host and the decoded query.
struct AppUrl {
  std::string scheme;  // lower case
  std::string host;
  std::map<std::string, std::string> query;  // percent- and plus-decoded; the last of repeated keys

  // Anything without "scheme:" parses to an empty scheme.
  static AppUrl parse(std::string_view url);
};

}  // namespace sdk
