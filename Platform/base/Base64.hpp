#pragma once

#include "Platform/base/Result.hpp"

#include <string>
#include <string_view>

namespace base {

// Base64 of RFC 4648 (standard alphabet, "=" padding). Bytes are std::string.

// One line, no line breaks however long: 100 bytes give 136 characters.
std::string base64Encode(std::string_view bytes);

// Strict decoding for data we must trust: the alphabet only, with line breaks and
// blanks between characters allowed and the final padding optional. Any other
// character, "=" before the end, or a final group of one character is an error.
Result<std::string> base64Decode(std::string_view text);

// The original's forgiving decoder (dataFromBase64String:): every character outside
// the alphabet, "=" included, is skipped wherever it stands; a final group of two
// characters gives one byte, of three two bytes, of one nothing. Never fails.
std::string base64DecodeLenient(std::string_view text);

}  // namespace base
