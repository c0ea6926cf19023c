/*
 * Turns a UTF-8 text into links by running one ICU pattern over its UTF-16 form. The pattern is
 * compiled on first use and then shared, while each call makes its own matcher. The capture group
 * that took part tells the kind of link; the hit is then trimmed of closing punctuation and given
 * a scheme if it had none. An ICU failure yields an empty or shorter list, not an error.
 */
#include "Platform/ui/LinkDetector.hpp"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <cassert>
#include <memory>
#include <mutex>

namespace ui {

namespace {

// One pattern, alternatives in priority order: scheme, "www.", mail address, bare domain.
// The tails take URL characters only (RFC 3986 plus "%"), so CJK text ends a link.
constexpr const char* kLinkDetectorPattern =
    R"((?<![A-Za-z0-9@._%+\-])(?:)"
    R"(((?:https?|ftp)://[A-Za-z0-9\-._~:/?#\[\]@!$&'()*+,;=%]+))"
    R"(|(www\.[A-Za-z0-9\-]+(?:\.[A-Za-z0-9\-]+)+(?:[/?#][A-Za-z0-9\-._~:/?#\[\]@!$&'()*+,;=%]*)?))"
    R"(|([A-Za-z0-9._%+\-]+@[A-Za-z0-9\-]+(?:\.[A-Za-z0-9\-]+)*\.[A-Za-z]{2,}))"
    R"(|((?:[A-Za-z0-9\-]+\.)+(?:com|cn|net|org|edu|gov|info|biz|io|me|cc|tv|co|hk|tw|mobi|name))"
    R"((?![A-Za-z0-9\-])(?::[0-9]+)?(?:[/?#][A-Za-z0-9\-._~:/?#\[\]@!$&'()*+,;=%]*)?))"
    R"())";

const icu::RegexPattern* linkDetectorPattern() {
  static std::once_flag once;
  static icu::RegexPattern* pattern = nullptr;  // made once, kept for the process
  // The compile runs once even if it fails: the pointer then stays null, and with asserts off
  // matchesInString finds no links.
  std::call_once(once, [] {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parse{};
    pattern = icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(kLinkDetectorPattern), UREGEX_CASE_INSENSITIVE,
                                         parse, status);
    if (U_FAILURE(status)) {
      delete pattern;
      pattern = nullptr;
    }
    assert(pattern && "the link pattern compiles");
  });
  return pattern;
}

bool isLinkDetectorTrailingPunctuation(char16_t c) {
  switch (c) {
    case u'.':
    case u',':
    case u';':
    case u':':
    case u'!':
    case u'?':
    case u'\'':
    case u'"':
    case u')':
    case u']':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::vector<LinkDetector::Match> LinkDetector::matchesInString(std::string_view text) {
  std::vector<Match> matches;
  const icu::RegexPattern* pattern = linkDetectorPattern();
  if (text.empty() || !pattern) { return matches; }
  icu::UnicodeString source =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(source, status));
  if (U_FAILURE(status)) { return matches; }
  while (matcher->find(status) && U_SUCCESS(status)) {
    int32_t start = matcher->start(status);
    int32_t end = matcher->end(status);
    int group = 0;
    for (int g = 1; g <= 4; ++g) {
      // A group that took no part in the match starts at -1, so the first start of 0 or more names
      // the alternative that matched.
      if (matcher->start(g, status) >= 0) {
        group = g;
        break;
      }
    }
    // A link does not end in punctuation; an unbalanced ")" belongs to the sentence.
    while (end > start && isLinkDetectorTrailingPunctuation(source.charAt(end - 1))) {
      if (source.charAt(end - 1) == u')') {
        icu::UnicodeString body = source.tempSubStringBetween(start, end);
        int open = 0;
        int close = 0;
        for (int32_t i = 0; i < body.length(); ++i) {
          open += body.charAt(i) == u'(';
          close += body.charAt(i) == u')';
        }
        // For a tail of "/x_(y)" the counts are 1 and 1, so the ")" stays and trimming stops. For
        // "/x)" they are 0 and 1, so it is dropped and the character before it is tested.
        if (open >= close) { break; }
      }
      --end;
    }
    if (end <= start) { continue; }
    std::string found;
    source.tempSubStringBetween(start, end).toUTF8String(found);
    if (group == 1 && found.find("://") + 3 >= found.size()) { continue; }  // a scheme alone
    Match match;
    // The range counts UTF-16 units because it indexes the ICU string, while the url is UTF-8.
    match.location = static_cast<size_t>(start);
    match.length = static_cast<size_t>(end - start);
    if (group == 3) {
      match.url = "mailto:" + found;
    } else if (group == 1) {
      match.url = found;
    } else {
      match.url = "http://" + found;
    }
    matches.push_back(std::move(match));
  }
  return matches;
}

}  // namespace ui
