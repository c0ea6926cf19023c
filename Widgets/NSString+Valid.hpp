#pragma once

#include <string_view>

/// Checks on texts typed by the user.
namespace Valid {

// True when the text is one or more characters, all CJK ideographs from U+4E00 to
// U+9FA5; false for the empty text and for any digit, letter, space or punctuation.
bool isChinese(std::string_view text);

}  // namespace Valid
