#pragma once

#include <cstdint>
#include <string_view>

namespace base {

// Whether the whole text matches the ICU regular expression, as the original's
// predicate "SELF MATCHES %@" answered: the pattern is anchored at both ends, so one
// that matches only a prefix answers false. Matching runs on UTF-16 text, so "."
// and character classes ("[一-龥]") take whole characters. A pattern ICU refuses
// answers false. Compiled patterns are cached; safe from any thread.
bool regexFullMatch(std::string_view pattern, std::string_view text);

// While alive, each match on this thread gives up (answers false) after `units` of ICU's
// match work (10,000 engine steps each) and remembers that it did: a bound on the work a
// check does that no machine's speed changes, for tests.
class ScopedRegexWorkLimit {
 public:
  explicit ScopedRegexWorkLimit(int32_t units);
  ~ScopedRegexWorkLimit();
  ScopedRegexWorkLimit(const ScopedRegexWorkLimit&) = delete;
  ScopedRegexWorkLimit& operator=(const ScopedRegexWorkLimit&) = delete;

  // Whether a match ran out of work while this was alive.
  bool exceeded() const { return exceeded_; }

  // The innermost limit of this thread (null: none).
  static ScopedRegexWorkLimit* current();
  int32_t units() const { return units_; }
  void markExceeded() { exceeded_ = true; }

 private:
  int32_t units_;
  bool exceeded_ = false;
  ScopedRegexWorkLimit* previous_;
};

}  // namespace base
