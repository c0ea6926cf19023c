#pragma once

#include <optional>
#include <string>
#include <string_view>

// Base64 and AES-128 on raw bytes (std::string). No state; any thread.
namespace NSDataCoding {

// Decodes forgivingly: every character outside the base64 alphabet, "=" included, is
// skipped wherever it stands (line breaks, blanks); a final group of two characters
// gives one byte, of three two bytes, of one nothing. A text with any byte outside
// ASCII gives no bytes at all.
std::string dataFromBase64String(std::string_view text);
// Standard alphabet with "=" padding, on one line however long.
std::string base64EncodedString(std::string_view data);

// AES-128-ECB with PKCS #7 padding. The key is the first 16 UTF-8 bytes of the key
// text, zero-filled when shorter; a longer key text is cut to 16 bytes for sealing and
// opening alike. Nothing when the cipher refuses (opening: wrong length, wrong key).
std::optional<std::string> AES128EncryptWithKey(std::string_view data, std::string_view key);
std::optional<std::string> AES128DecryptWithKey(std::string_view data, std::string_view key);

}  // namespace NSDataCoding
