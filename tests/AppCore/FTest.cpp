/*
 * Checks the text helpers that mask numbers, group digits, trim zeros and show byte counts, along
 * with the one that turns an argument list into an array. Inputs at the edge of each rule show
 * when a text is changed and when it is returned as it came.
 */
#include "AppCore/F.hpp"

#include "tests/AppCore/AppCoreFixture.hpp"

#include <gtest/gtest.h>

namespace appcore::test {
namespace {

using base::Value;

using FTest = AppCoreTest;

TEST_F(FTest, MasksNumbers) {
  // Masking goes by length, not content: eleven letters are cut like a number, while ten digits
  // come back whole.
  EXPECT_EQ(F::secureMobile("abcdefghijk"), "abc****hijk");
  EXPECT_EQ(F::secureMobile("13800138000"), "138****8000");
  EXPECT_EQ(F::secureMobile("1380013800"), "1380013800");
  EXPECT_EQ(F::secureMobile(""), "");

  // Four stars replace the middle whatever its length, so 16 and 19 digits give results of equal
  // length.
  EXPECT_EQ(F::secureBankCard("6222020200112233445"), "6222****3445");
  EXPECT_EQ(F::secureBankCard(Value(6222020200112233LL)), "6222****2233");
  EXPECT_EQ(F::securePersonID("43010219900101123X"), "4****************X");
  for (Value empty : {Value(), Value::null(), Value("")}) {
    SCOPED_TRACE(empty.description());
    EXPECT_EQ(F::secureBankCard(empty), "");
    EXPECT_EQ(F::securePersonID(empty), "");
  }
  EXPECT_EQ(F::secureBankCard("123"), "****");  // too short to cut: shows nothing
  // The single character serves as both the first and the last.
  EXPECT_EQ(F::securePersonID("7"), "7****************7");
}

TEST_F(FTest, GroupsIntegerDigits) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Only digits before the point are grouped and the sign is not counted, so -123 gets no comma. A
  // second point and what follows it are dropped.
  for (Case c : {Case{"1234567.89", "1,234,567.89"}, Case{"123.5", "123.5"}, Case{"99", "99"}, Case{"1000", "1,000"},
                 Case{"123456", "123,456"}, Case{"1234.5.6", "1,234.5"}, Case{"-1234.5", "-1,234.5"},
                 Case{"-123", "-123"}, Case{"", ""}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(F::numberFormat(c.text), c.expected);
  }
}

TEST_F(FTest, ClearsTrailingZeros) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Only zeros after the point go, so 100 stays whole. Zero and unreadable text both become 0.00.
  for (Case c : {Case{"12.50", "12.5"}, Case{"12.00", "12"}, Case{"0.000", "0.00"}, Case{"abc", "0.00"},
                 Case{"100", "100"}, Case{"0.50", "0.5"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(F::clearZeroWithString(c.text), c.expected);
  }
  EXPECT_EQ(F::clearZeroWithDouble(12.0), "12");
  EXPECT_EQ(F::clearZeroWithDouble(0.0), "0.00");
  EXPECT_EQ(F::clearZeroWithDouble(-3.25), "-3.25");
  EXPECT_EQ(F::clearZeroWithDouble(1200), "1200");
}

TEST_F(FTest, ByteCountsAndArgumentLists) {
  // Units are decimal: 1,500,000 / 1,000,000 is 1.5.
  EXPECT_EQ(F::MBWithBytesSize(1500000), "1.5 MB");
  EXPECT_EQ(F::MBWithData(std::string(999, 'x')), "999 字节");
  EXPECT_EQ(F::MBWithBytes(nullptr), "8 字节");

  // The first missing value ends the list, so "c" is never taken, while an explicit null is an
  // ordinary element.
  EXPECT_EQ(M::vaList2Array({"a", 1, Value::null(), "b", Value(), "c"}), Value::array({"a", 1, Value::null(), "b"}));
  EXPECT_EQ(M::vaList2Array({Value(), "a"}), Value::array());
}

}  // namespace
}  // namespace appcore::test
