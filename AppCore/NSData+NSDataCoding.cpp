/*
 * Thin layer over the platform's base64 and AES-128 ECB calls: it screens the base64 input and
 * turns the cipher's result objects into optionals, so callers handle no error status.
 */
#include "AppCore/NSData+NSDataCoding.hpp"
#include "Platform/base/Base64.hpp"
#include "Platform/crypto/Aes.hpp"

namespace NSDataCoding {

std::string dataFromBase64String(std::string_view text) {
  for (char c : text) {
    // The cast is needed where char is signed: byte 0xE4 would read as -28 and slip under the
    // limit.
    if (static_cast<unsigned char>(c) > 0x7F) { return {}; }
  }
  return base::base64DecodeLenient(text);
}

std::string base64EncodedString(std::string_view data) {
  return base::base64Encode(data);
}

std::optional<std::string> AES128EncryptWithKey(std::string_view data, std::string_view key) {
  auto sealed = crypto::aes128EcbEncrypt(data, key);
  if (!sealed.ok()) { return std::nullopt; }
  return sealed.value();
}

std::optional<std::string> AES128DecryptWithKey(std::string_view data, std::string_view key) {
  auto opened = crypto::aes128EcbDecrypt(data, key);
  if (!opened.ok()) { return std::nullopt; }
  return opened.value();
}

}  // namespace NSDataCoding
