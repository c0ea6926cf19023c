/*
 * Pins down the text codings of AppCore: MD5 digests, base64 in both directions and AES sealing.
 * Sealing builds on the other two: it puts the first 16 digits of the text's MD5 before the text,
 * encrypts this with the key from C1() and writes the result as base64. Opening undoes these steps
 * in reverse order and gives no value when one of them fails.
 */
#include "AppCore/NSData+NSDataCoding.hpp"
#include "AppCore/NSString+NSStringCoding.hpp"
#include "AppCore/NormalToolKit.hpp"
#include "AppCore/SecureUtils.hpp"
#include "Platform/base/Regex.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CodingTest, Md5TextsOfRfc1321) {
  struct Case {
    const char* text;
    const char* digest;
  };
  // The 80-digit text is longer than MD5's 64-byte block, so it covers a digest that runs over
  // more than one block.
  for (Case c : {Case{"", "d41d8cd98f00b204e9800998ecf8427e"}, Case{"abc", "900150983cd24fb0d6963f7d28e17f72"},
                 Case{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
                 Case{"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
                      "57edf4a22be3c955ac49da2e2107b67a"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NSStringCoding::MD5(c.text), c.digest);
    EXPECT_EQ(SecureUtils::md5(c.text), c.digest);
  }
  // The password digest the account screens send: the same digits in upper case.
  EXPECT_EQ(NormalToolKit::MD5("abc"), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(NSStringCoding::MD5("路骁会"), SecureUtils::md5("路骁会"));
}

TEST(CodingTest, Base64IsOneLine) {
  // 100 bytes are 33 full groups of three and one byte over, so 34 groups of four characters give
  // 136, with no room for a line break.
  std::string hundred(100, 'a');
  std::string encoded = NSStringCoding::base64Encoded(hundred);
  EXPECT_EQ(encoded.size(), 136u);
  EXPECT_EQ(encoded.find('\n'), std::string::npos);
  EXPECT_EQ(NSDataCoding::base64EncodedString("A"), "QQ==");
  EXPECT_EQ(NSDataCoding::base64EncodedString("AB"), "QUI=");
  EXPECT_EQ(NSDataCoding::base64EncodedString(std::string("\xff\xfe\x00", 3)), "//4A");
}

TEST(CodingTest, Base64DecodingSkipsWhatIsNotInTheAlphabet) {
  struct Case {
    const char* text;
    std::string bytes;
  };
  // Characters outside the alphabet, "=" included, are dropped and the rest is read as one run.
  // "QQ==QUI=" is read as "QQQUI": four symbols give the bytes 41, 04 and 14 in hex, and the six
  // bits of the fifth are too few for another byte.
  for (const Case& c :
       {Case{"5Lit5paH", "中文"}, Case{"5Lit\r\n5p aH", "中文"}, Case{"QQ==", "A"}, Case{"QQ", "A"}, Case{"QUI", "AB"},
        Case{"Q", ""}, Case{"QQ==QUI=", "A\x04\x14"} /* "=" skipped mid-text */, Case{"", ""}, Case{"!!!", ""}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NSDataCoding::dataFromBase64String(c.text), c.bytes);
  }
  EXPECT_EQ(NSDataCoding::dataFromBase64String("5Lit5paH中"), "");  // not pure ASCII
  EXPECT_EQ(NSStringCoding::base64Decoded("5Lit5paH"), "中文");
  EXPECT_EQ(NSStringCoding::base64Decoded("//4A"), std::nullopt);  // bytes that are not UTF-8
}

TEST(CodingTest, SealedTextsOpenAgain) {
  // "exactly sixteen!" is 16 bytes, so with the 16-byte prefix the plain text ends on a block
  // boundary.
  for (const char* text : {"a", "13800138000", "路骁会 车主社区 😀", "exactly sixteen!"}) {
    SCOPED_TRACE(text);
    std::string sealed = NSStringCoding::AESEncoded(text);
    EXPECT_NE(sealed, text);
    EXPECT_EQ(NSStringCoding::AESDecoded(sealed), text);
  }
  EXPECT_EQ(NSStringCoding::AESDecoded(NSStringCoding::AESEncoded("")), std::nullopt);  // only the prefix
  for (const char* garbage : {"", "not sealed", "QUJDREVGR0hJSktMTU5PUA==", "5Lit5paH"}) {
    SCOPED_TRACE(garbage);
    EXPECT_EQ(NSStringCoding::AESDecoded(garbage), std::nullopt);
  }
}

TEST(CodingTest, SealedTextCarriesTheDigestPrefix) {
  std::string key = NSStringCoding::C1();
  EXPECT_TRUE(base::regexFullMatch("[0-9a-f]{32}", key)) << key;
  EXPECT_EQ(key, NSStringCoding::C1());
  // Opens the layers one by one to see the prefix, which AESDecoded leaves out of its result.
  auto opened =
      NSDataCoding::AES128DecryptWithKey(NSDataCoding::dataFromBase64String(NSStringCoding::AESEncoded("中文")), key);
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(*opened, NSStringCoding::MD5("中文").substr(0, 16) + "中文");
}

TEST(CodingTest, LongKeysUseTheirFirstSixteenBytes) {
  std::string plain = "车主 data \x01\x02";
  auto sealed = NSDataCoding::AES128EncryptWithKey(plain, "0123456789abcdefEXTRA-IGNORED");
  ASSERT_TRUE(sealed.has_value());
  EXPECT_EQ(sealed->size() % 16, 0u);
  EXPECT_EQ(sealed, NSDataCoding::AES128EncryptWithKey(plain, "0123456789abcdef"));
  EXPECT_EQ(NSDataCoding::AES128DecryptWithKey(*sealed, "0123456789abcdefOTHER-TAIL"), plain);
  // A short key is zero-filled, so it is not the same key as a longer one.
  EXPECT_NE(NSDataCoding::AES128EncryptWithKey(plain, "short"), sealed);

  EXPECT_EQ(NSDataCoding::AES128EncryptWithKey("", "k")->size(), 16u);  // padding alone
  // Ciphertext must be a non-empty multiple of 16 bytes, so neither 0 nor 15 bytes can be opened.
  EXPECT_EQ(NSDataCoding::AES128DecryptWithKey("", "k"), std::nullopt);
  EXPECT_EQ(NSDataCoding::AES128DecryptWithKey("fifteen bytes!!", "k"), std::nullopt);
}

TEST(CodingTest, TripleDesNeverProducedAnything) {
  EXPECT_EQ(SecureUtils::TripleDES("plain", 0), "");
  EXPECT_EQ(SecureUtils::TripleDES("cGxhaW4=", 1), "");
}

}  // namespace
