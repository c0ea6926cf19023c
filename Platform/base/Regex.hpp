#pragma once

#include <string_view>

namespace base {

// Whether the whole text matches the ICU regular expression, as the original's
// predicate "SELF MATCHES %@" answered: the pattern is anchored at both ends, so one
// that matches only a prefix answers false. Matching runs on UTF-16 text, so "."
// and character classes ("[一-龥]") take whole characters. A pattern ICU refuses
// answers false. Compiled patterns are cached; safe from any thread.
bool regexFullMatch(std::string_view pattern, std::string_view text);

}  // namespace base
