/*
 * Checks MD5 and AES-128 in ECB mode against published vectors, and pins down how the AES calls
 * pad the text and treat keys that are not 16 bytes long. The hex helpers turn vectors into bytes
 * and results back into text for comparing. Encryption and decryption return results that can
 * fail, so the tests check ok() before reading value() or error().
 */
#include "Platform/crypto/Aes.hpp"
#include "Platform/crypto/Md5.hpp"

#include <gtest/gtest.h>

#include <string>

namespace crypto {
namespace {

// Reads two digits per byte; a single digit left at the end is dropped, so "0a1" gives one byte.
std::string fromHex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return out;
}

std::string toHex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // Unsigned, because a negative char shifted right would index outside the digit table. The byte
  // 0xd4 gives index 13, then 4, and so "d4".
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
  return out;
}

TEST(Md5Test, MatchesRfc1321Vectors) {
  struct Case {
    const char* text;
    const char* hex;
  };
  // The texts of 62 and 80 bytes matter most: with its end mark and 8-byte length each needs a
  // second 64-byte block.
  for (Case c :
       {Case{"", "d41d8cd98f00b204e9800998ecf8427e"}, Case{"a", "0cc175b9c0f1b6a831c399e269772661"},
        Case{"abc", "900150983cd24fb0d6963f7d28e17f72"}, Case{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        Case{"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        Case{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        Case{"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
             "57edf4a22be3c955ac49da2e2107b67a"},
        Case{"北京", "692e92669c0ca340eff4fdcef32896ee"} /* UTF-8 bytes */}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(md5Hex(c.text), c.hex);
    EXPECT_EQ(toHex(md5(c.text)), c.hex);
  }
}

TEST(AesTest, MatchesFips197AndSp80038aBlocks) {
  struct Case {
    const char* key;
    const char* plain;
    const char* sealed;
  };
  for (Case c : {Case{"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
                      "69c4e0d86a7b0430d8cdb78070b4c55a"},  // FIPS-197 C.1
                 Case{"2b7e151628aed2a6abf7158809cf4f3c", "6bc1bee22e409f96e93d7e117393172a",
                      "3ad77bb40d7a3660a89ecaf32466ef97"}}) {  // SP 800-38A F.1.1
    SCOPED_TRACE(c.sealed);
    std::string key = fromHex(c.key);
    auto sealed = aes128EcbEncrypt(fromHex(c.plain), key);
    ASSERT_TRUE(sealed.ok());
    ASSERT_EQ(sealed.value().size(), 32u);  // a whole block of padding follows a whole block
    // Compares one block only, since the published vectors have no padding; the other 16 bytes are
    // the padding block.
    EXPECT_EQ(toHex(sealed.value().substr(0, 16)), c.sealed);
    auto opened = aes128EcbDecrypt(sealed.value(), key);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(toHex(opened.value()), c.plain);
  }
}

TEST(AesTest, PadsWithPkcs7) {
  std::string key = "0123456789abcdef";
  for (size_t length : {0u, 1u, 15u, 16u, 17u, 100u}) {
    SCOPED_TRACE(length);
    auto sealed = aes128EcbEncrypt(std::string(length, 'x'), key);
    ASSERT_TRUE(sealed.ok());
    // Padding is always added, 1 to 16 bytes: lengths 0 and 15 give 16, 16 and 17 give 32, and 100
    // gives (6 + 1) * 16 = 112.
    EXPECT_EQ(sealed.value().size(), (length / 16 + 1) * 16);
  }
}

TEST(AesTest, RoundTripsChineseText) {
  std::string key = "c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1";  // 32 characters: the first 16 are the key
  std::string text = "0cc175b9c0f1b6a8路骁会分享";
  auto sealed = aes128EcbEncrypt(text, key);
  ASSERT_TRUE(sealed.ok());
  auto opened = aes128EcbDecrypt(sealed.value(), key);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(opened.value(), text);
}

TEST(AesTest, UsesSixteenKeyBytesZeroPadded) {
  auto shortKey = aes128EcbEncrypt("text", "abc");
  // 3 key bytes and 13 zeros make 16; the short key must act exactly like this one.
  auto padded = aes128EcbEncrypt("text", std::string("abc") + std::string(13, '\0'));
  ASSERT_TRUE(shortKey.ok() && padded.ok());
  EXPECT_EQ(shortKey.value(), padded.value());
  auto longKey = aes128EcbEncrypt("text", "0123456789abcdefXYZ");
  auto cut = aes128EcbEncrypt("text", "0123456789abcdef");
  ASSERT_TRUE(longKey.ok() && cut.ok());
  EXPECT_EQ(longKey.value(), cut.value());
}

TEST(AesTest, RefusesWhatItCannotOpen) {
  std::string key = "0123456789abcdef";
  EXPECT_FALSE(aes128EcbDecrypt("", key).ok());
  // Neither 0 nor 15 bytes is a whole, positive number of 16-byte blocks.
  EXPECT_FALSE(aes128EcbDecrypt(std::string(15, 'a'), key).ok());
  // Another key leaves a last block whose padding is wrong.
  auto sealed = aes128EcbEncrypt("a secret", key);
  ASSERT_TRUE(sealed.ok());
  // Text and keys are fixed, so the outcome is the same on each run. Another pair could by chance
  // decrypt to valid padding and break this test.
  auto opened = aes128EcbDecrypt(sealed.value(), "fedcba9876543210");
  ASSERT_FALSE(opened.ok());
  EXPECT_FALSE(opened.error().text.empty());
}

}  // namespace
}  // namespace crypto
