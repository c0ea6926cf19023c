#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace net {

/// One field of a form, as text (numbers already in their decimal form).
struct FormField {
  std::string name;
  std::string value;
  bool operator==(const FormField&) const = default;
};
using FormFields = std::vector<FormField>;

// Every byte but the unreserved ones (A-Z a-z 0-9 - . _ ~) becomes %XX, so "&", "=",
// "%", "+", blanks, newlines and UTF-8 text all survive the trip.
std::string percentEncode(std::string_view text);
// Malformed escapes ("%4", "%zz") are kept as they are; plusAsSpace for form bodies
// and queries, where a "+" stands for a blank.
std::string percentDecode(std::string_view text, bool plusAsSpace);

// "name=value&name=value", in the fields' order; no fields give "".
std::string formEncode(const FormFields& fields);
// The inverse, in order; empty pieces ("a=1&&b=2") are skipped and a piece without "="
// is a field with an empty value.
FormFields formDecode(std::string_view body);

}  // namespace net
