/*
 * Checks percent encoding and form bodies in both directions against exact wire text, including
 * input that is malformed or empty.
 */
#include "Platform/net/FormEncoding.hpp"

#include <gtest/gtest.h>

namespace net {
namespace {

struct EncodeCase {
  const char* text;
  const char* wire;
};

class PercentEncodeTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(PercentEncodeTest, EncodesAllButUnreservedAndDecodesBack) {
  EXPECT_EQ(percentEncode(GetParam().text), GetParam().wire);
  EXPECT_EQ(percentDecode(GetParam().wire, /*plusAsSpace=*/true), GetParam().text);
}

// Each pair is checked both ways. A blank is written as %20, not as a plus, and 中 becomes its
// three UTF-8 bytes, each escaped.
INSTANTIATE_TEST_SUITE_P(Texts, PercentEncodeTest,
                         testing::Values(EncodeCase{"AZaz09-._~", "AZaz09-._~"}, EncodeCase{"a b", "a%20b"},
                                         EncodeCase{"1+1=2&x", "1%2B1%3D2%26x"}, EncodeCase{"100%", "100%25"},
                                         EncodeCase{"a\r\nb", "a%0D%0Ab"}, EncodeCase{"中", "%E4%B8%AD"},
                                         EncodeCase{"/?#\"'", "%2F%3F%23%22%27"}, EncodeCase{"", ""}));

TEST(FormEncodingTest, DecodingKeepsMalformedEscapesAndReadsPlusAsBlank) {
  // No percent sign here is followed by two hex digits, so all of them stay as text.
  EXPECT_EQ(percentDecode("%zz%4%", true), "%zz%4%");
  EXPECT_EQ(percentDecode("a+b", true), "a b");
  EXPECT_EQ(percentDecode("a+b", false), "a+b");
}

TEST(FormEncodingTest, FormBodyKeepsFieldOrderAndDuplicates) {
  FormFields fields = {{"b", "2"}, {"a", "x&y=z"}, {"b", ""}};
  EXPECT_EQ(formEncode(fields), "b=2&a=x%26y%3Dz&b=");
  EXPECT_EQ(formDecode("b=2&a=x%26y%3Dz&b="), fields);
  // The empty piece between the two ampersands is dropped, a name without an equals sign gets an
  // empty value, and an empty name is kept.
  EXPECT_EQ(formDecode("a=1&&flag&=v"), (FormFields{{"a", "1"}, {"flag", ""}, {"", "v"}}));
  EXPECT_EQ(formEncode({}), "");
}

}  // namespace
}  // namespace net
