#pragma once

#include <string>
#include <string_view>

namespace crypto {

// Byte strings are std::string (any bytes); texts are hashed as their UTF-8 bytes.

// The 16-byte MD5 digest (RFC 1321).
std::string md5(std::string_view bytes);
// The digest as 32 lower-case hexadecimal digits; the account screens send it upper-cased.
std::string md5Hex(std::string_view bytes);

}  // namespace crypto
