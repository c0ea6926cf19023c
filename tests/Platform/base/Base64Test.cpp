/*
 * Checks encoding and both decoders against fixed pairs of bytes and text. The strict decoder
 * returns a result that can fail, while the lenient one returns bytes directly.
 */
#include "Platform/base/Base64.hpp"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

TEST(Base64Test, MatchesRfc4648Vectors) {
  struct Case {
    const char* bytes;
    const char* text;
  };
  for (Case c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"}, Case{"foob", "Zm9vYg=="},
                 Case{"fooba", "Zm9vYmE="}, Case{"foobar", "Zm9vYmFy"}}) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(base64Encode(c.bytes), c.text);
    auto decoded = base64Decode(c.text);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.value(), c.bytes);
    EXPECT_EQ(base64DecodeLenient(c.text), c.bytes);
  }
}

TEST(Base64Test, WritesOneLineAndRoundTripsEveryByte) {
  // 100 bytes make 33 full groups of three and one partial group, so 34 groups of four characters:
  // 136 with padding.
  EXPECT_EQ(base64Encode(std::string(100, 'a')).size(), 136u);
  EXPECT_EQ(base64Encode(std::string(1000, 'a')).find('\n'), std::string::npos);
  std::string all;
  for (int i = 0; i < 256; ++i) { all += static_cast<char>(i); }
  auto decoded = base64Decode(base64Encode(all));
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded.value(), all);
}

TEST(Base64Test, StrictDecodingAllowsBlanksAndMissingPaddingOnly) {
  EXPECT_EQ(base64Decode("Zm9vYg").valueOr("?"), "foob");
  EXPECT_EQ(base64Decode("Zm9v\r\nYmFy\n").valueOr("?"), "foobar");
  // A lone "Z" carries six bits, too few for a byte; the other cases have a foreign character or
  // misplaced, incomplete or surplus padding.
  for (const char* bad : {"Zm9v!", "Z", "Zg=x", "Zm=9v", "Zg=", "Zm9v====", "5pel5pys=="}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(base64Decode(bad).ok());
  }
}

TEST(Base64Test, LenientDecodingSkipsEverythingOutsideTheAlphabet) {
  EXPECT_EQ(base64DecodeLenient("Zm9v YmFy"), "foobar");
  EXPECT_EQ(base64DecodeLenient("Zm9v\nYmFy"), "foobar");
  EXPECT_EQ(base64DecodeLenient("Zm9v!YmFy"), "foobar");
  EXPECT_EQ(base64DecodeLenient("Zg=="), "f");
  // The "=" is skipped and does not end the input: "Zm9v" remains, giving "foo".
  EXPECT_EQ(base64DecodeLenient("Zm=9v"), "foo");
  EXPECT_EQ(base64DecodeLenient("Z"), "");
}

}  // namespace
}  // namespace base
