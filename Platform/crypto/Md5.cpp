/*
 * Hashes bytes with OpenSSL's one-shot digest call and spells the result in hexadecimal; when the
 * digest fails, both functions return an empty string.
 */
#include "Platform/crypto/Md5.hpp"

#include <openssl/evp.h>

namespace crypto {

std::string md5(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) { return {}; }
  return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string md5Hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : md5(bytes)) {
    // High half first: 0x3A gives "3a".
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
  return out;
}

}  // namespace crypto
