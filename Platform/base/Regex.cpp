#include "Platform/base/Regex.hpp"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace base {
namespace {

constexpr size_t kCachedPatterns = 64;  // the app uses about a dozen

icu::UnicodeString icuPattern(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// The compiled pattern, or null when ICU refuses it. A RegexPattern may be shared
// between threads; each match makes its own matcher.
std::shared_ptr<const icu::RegexPattern> compiled(std::string_view pattern) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const icu::RegexPattern>, std::less<>> cache;
  std::lock_guard lock(mutex);
  if (auto it = cache.find(pattern); it != cache.end()) { return it->second; }
  UErrorCode status = U_ZERO_ERROR;
  UParseError where;
  std::shared_ptr<const icu::RegexPattern> result(icu::RegexPattern::compile(icuPattern(pattern), 0, where, status));
  if (U_FAILURE(status)) { result.reset(); }
  if (cache.size() >= kCachedPatterns) { cache.clear(); }  // patterns built from data must not grow it forever
  cache.emplace(std::string(pattern), result);
  return result;
}

thread_local ScopedRegexWorkLimit* tLimit = nullptr;

}  // namespace

ScopedRegexWorkLimit::ScopedRegexWorkLimit(int32_t units) : units_(units), previous_(tLimit) {
  tLimit = this;
}

ScopedRegexWorkLimit::~ScopedRegexWorkLimit() {
  tLimit = previous_;
}

ScopedRegexWorkLimit* ScopedRegexWorkLimit::current() {
  return tLimit;
}

bool regexFullMatch(std::string_view pattern, std::string_view text) {
  auto regex = compiled(pattern);
  if (!regex) { return false; }
  icu::UnicodeString input = icuPattern(text);  // outlives the matcher, which refers to it
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(regex->matcher(input, status));
  if (U_FAILURE(status) || !matcher) { return false; }
  auto* limit = ScopedRegexWorkLimit::current();
  if (limit) { matcher->setTimeLimit(limit->units(), status); }
  bool matches = matcher->matches(status);
  if (limit && status == U_REGEX_TIME_OUT) { limit->markExceeded(); }
  return U_SUCCESS(status) && matches;
}

}  // namespace base
