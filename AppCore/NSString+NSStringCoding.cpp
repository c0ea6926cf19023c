/*
 * Builds text digests, base64 and the sealed text format on top of NSDataCoding. Sealing runs
 * digest prefix, cipher, then base64, and opening runs the same steps backwards, so both must
 * agree on the prefix length and on the key from C1.
 */
#include "AppCore/NSData+NSDataCoding.hpp"
#include "AppCore/NSString+NSStringCoding.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/crypto/Md5.hpp"

namespace NSStringCoding {
namespace {

constexpr size_t kPrefixLength = 16;

// The seeds of the key; the key itself is only ever derived, never written down.
constexpr char kSeedA[] = "vrQ7LuXiao9Hui2k";
constexpr char kSeedB[] = "Velo5trixM3core8";

}  // namespace

std::string MD5(std::string_view text) {
  return crypto::md5Hex(text);
}

std::string base64Encoded(std::string_view text) {
  return NSDataCoding::base64EncodedString(text);
}

std::optional<std::string> base64Decoded(std::string_view text) {
  std::string bytes = NSDataCoding::dataFromBase64String(text);
  if (!base::isValidUtf8(bytes)) { return std::nullopt; }
  return bytes;
}

std::string AESEncoded(std::string_view text) {
  // The prefix is hexadecimal, so its 16 bytes are also 16 UTF-16 units; AESDecoded relies on this
  // when it cuts by units.
  std::string plain = MD5(text).substr(0, kPrefixLength);
  plain.append(text);
  auto sealed = NSDataCoding::AES128EncryptWithKey(plain, C1());
  // A refused sealing is encoded as no bytes, so the caller gets no separate failure signal.
  return NSDataCoding::base64EncodedString(sealed.value_or(std::string()));
}

std::optional<std::string> AESDecoded(std::string_view text) {
  auto opened = NSDataCoding::AES128DecryptWithKey(NSDataCoding::dataFromBase64String(text), C1());
  if (!opened || !base::isValidUtf8(*opened)) { return std::nullopt; }
  // A sealed empty text opens to 16 units and gives nothing; a sealed "a" opens to 17 and gives
  // "a".
  if (base::utf16Length(*opened) <= kPrefixLength) { return std::nullopt; }
  return base::utf16Substring(*opened, kPrefixLength);
}

std::string C1() {
  return MD5(kSeedA).substr(0, 16) + MD5(kSeedB).substr(0, 16);
}

}  // namespace NSStringCoding
