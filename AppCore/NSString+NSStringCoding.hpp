#pragma once

#include <optional>
#include <string>
#include <string_view>

// Digests and encodings of texts (UTF-8). No state; any thread.
namespace NSStringCoding {

// 32 lowercase hexadecimal digits; the account screens send it upper-cased.
std::string MD5(std::string_view text);
// The base64 text of the text's bytes, on one line.
std::string base64Encoded(std::string_view text);
// Decoded as NSDataCoding::dataFromBase64String decodes; nothing when the bytes are
// not UTF-8.
std::optional<std::string> base64Decoded(std::string_view text);

// Seals the text under the app's key (C1): the first 16 digits of its own MD5 are put
// in front, the whole is AES-sealed and written as base64.
std::string AESEncoded(std::string_view text);
// The text sealed by AESEncoded; nothing when the text does not open under the key,
// the opened bytes are not UTF-8, or they hold no more than the 16-character prefix.
// The prefix is dropped unchecked.
std::optional<std::string> AESDecoded(std::string_view text);

// The app's key text: 32 lowercase hexadecimal digits built at run time.
std::string C1();

}  // namespace NSStringCoding
