#include "AppCore/SecureUtils.hpp"

#include "Platform/crypto/Md5.hpp"

std::string SecureUtils::md5(std::string_view text) {
  return crypto::md5Hex(text);
}

std::string SecureUtils::TripleDES(std::string_view text, std::uint32_t encryptOrDecrypt) {
  // No cipher was ever wired in: both directions have always answered the empty text,
  // and nothing depends on more.
  (void)text;
  (void)encryptOrDecrypt;
  return "";
}
