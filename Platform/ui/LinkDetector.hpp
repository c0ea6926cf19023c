#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

/// Finds the links in a text as the phone's link detector does for chat texts: addresses
/// with a scheme ("https://…", "ftp://…"), "www." addresses and bare domain names with a
/// common top-level domain ("baidu.com/a") become web links, mail addresses "mailto:"
/// links. Links are made of ASCII characters only, so they end at the first Chinese
/// character; trailing sentence punctuation (".", ",", ")" …) is not part of a link.
/// Stateless; safe from any thread.
class LinkDetector {
 public:
  struct Match {
    size_t location = 0;  // UTF-16 units, as AttributedString counts
    size_t length = 0;
    std::string url;  // the link's address, with the scheme added where the text has none

    friend bool operator==(const Match&, const Match&) = default;
  };

  // The links of `text`, in order, not overlapping; none for an empty text.
  static std::vector<Match> matchesInString(std::string_view text);
};

}  // namespace ui
