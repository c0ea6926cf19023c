#include "AppCore/F.hpp"

#include "tests/AppCore/AppCoreFixture.hpp"

#include <gtest/gtest.h>

namespace appcore::test {
namespace {

using base::Value;

using FTest = AppCoreTest;

constexpr double kMarch5th = 1709618820;  // 2024-03-05 14:07:00 Asia/Shanghai

TEST_F(FTest, DateTextsUseTheirPatterns) {
  struct Case {
    std::string (*format)(double);
    const char* expected;
  };
  for (Case c : {Case{F::yyyyFromDate, "2024"}, Case{F::mmFromDate, "03"}, Case{F::yyyyMMddFromDate, "2024-03-05"},
                 Case{F::yyyyMMFromDate, "2024-03"}, Case{F::MMddFromDate, "07-05"} /* minute, day */,
                 Case{F::ymdDate, "2024年03月05日"}, Case{F::hhmmDate, "14:07:00"},
                 Case{F::ymdHHmmDate, "2024年03月05日 14:07:00"}}) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.format(kMarch5th), c.expected);
  }
}

TEST_F(FTest, ParsesOnlyTextsThatFit) {
  EXPECT_EQ(F::yyyyMMddFromString("2024-03-05"), kMarch5th - (14 * 3600 + 7 * 60));
  EXPECT_EQ(F::ymdHHmmFromString("2024年03月05日 14:07:00"), kMarch5th);
  EXPECT_EQ(F::yyyyMMFromString("2024-03"), F::yyyyMMddFromString("2024-03-01"));
  EXPECT_TRUE(F::hhmmFromString("14:07:00").has_value());
  EXPECT_TRUE(F::ymdFromString("2024年03月05日").has_value());
  EXPECT_TRUE(F::MMddFromString("07-05").has_value());
  for (const char* bad : {"", "2024/03/05", "2024-03-05 10:00", "2024-02-30", "junk"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(F::yyyyMMddFromString(bad), std::nullopt);
  }
  EXPECT_EQ(F::hhmmFromString("14:07:30"), std::nullopt);  // the pattern's seconds are a literal "00"
}

TEST_F(FTest, RelativeTimeComparesClockFields) {
  env_.setWallNow(kJune1st2024Noon + 60 + 5);  // 2024-06-01 12:01:05
  struct Case {
    const char* time;
    const char* expected;
  };
  for (Case c : {Case{"2024-06-01 12:01:00", "刚刚"}, Case{"2024-06-01 12:00:59", "1分钟前"},
                 Case{"2024-06-01 11:59:00", "1小时前"} /* fields, not elapsed time */,
                 Case{"2024-06-01 00:00:00", "12小时前"}, Case{"2024-05-31 23:59:00", "05-31 23:59"},
                 Case{"2024-01-01 08:30:00", "01-01 08:30"}, Case{"2023-12-31 23:59:59", "2023-12-31"},
                 Case{"2024-06-01 18:00:00", "刚刚"} /* later today */, Case{"2024-06-02 09:00:00", "06-02 09:00"}}) {
    SCOPED_TRACE(c.time);
    EXPECT_EQ(F::convertWithTimeStr(c.time, 1), c.expected);
  }
  env_.setWallNow(kJune1st2024Noon + 59 * 60);  // 12:59
  EXPECT_EQ(F::convertWithTimeStr("2024-06-01 12:00:00", 1), "59分钟前");
  EXPECT_EQ(F::convertWithTimeStr("2024-06-01 12:00:00", 2), std::nullopt);
  EXPECT_EQ(F::convertWithTimeStr("yesterday", 1), std::nullopt);
  EXPECT_EQ(F::convertWithTimeStr("", 1), std::nullopt);
}

TEST_F(FTest, MasksNumbers) {
  EXPECT_EQ(F::secureMobile("abcdefghijk"), "abc****hijk");
  EXPECT_EQ(F::secureMobile("13800138000"), "138****8000");
  EXPECT_EQ(F::secureMobile("1380013800"), "1380013800");
  EXPECT_EQ(F::secureMobile(""), "");

  EXPECT_EQ(F::secureBankCard("6222020200112233445"), "6222****3445");
  EXPECT_EQ(F::secureBankCard(Value(6222020200112233LL)), "6222****2233");
  EXPECT_EQ(F::securePersonID("43010219900101123X"), "4****************X");
  for (Value empty : {Value(), Value::null(), Value("")}) {
    SCOPED_TRACE(empty.description());
    EXPECT_EQ(F::secureBankCard(empty), "");
    EXPECT_EQ(F::securePersonID(empty), "");
  }
  EXPECT_EQ(F::secureBankCard("123"), "****");  // too short to cut: shows nothing
  EXPECT_EQ(F::securePersonID("7"), "7****************7");
}

TEST_F(FTest, GroupsIntegerDigits) {
  struct Case {
    const char* text;
    const char* expected;
  };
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
  EXPECT_EQ(F::MBWithBytesSize(1500000), "1.5 MB");
  EXPECT_EQ(F::MBWithData(std::string(999, 'x')), "999 字节");
  EXPECT_EQ(F::MBWithBytes(nullptr), "8 字节");

  EXPECT_EQ(M::vaList2Array({"a", 1, Value::null(), "b", Value(), "c"}), Value::array({"a", 1, Value::null(), "b"}));
  EXPECT_EQ(M::vaList2Array({Value(), "a"}), Value::array());
}

}  // namespace
}  // namespace appcore::test
