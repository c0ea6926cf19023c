#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// Digest helpers of the local store. Class methods only; no state, any thread.
class SecureUtils {
 public:
  SecureUtils() = delete;

  // The MD5 of the text's UTF-8 bytes as 32 lowercase hexadecimal digits.
  static std::string md5(std::string_view text);
  // Applies no cipher: the answer is the empty text in either direction. Kept so the
  // class is complete; nothing calls it.
  static std::string TripleDES(std::string_view text, std::uint32_t encryptOrDecrypt);
};
