/*
 * Checks the helpers that judge, convert or measure text: validators, hex colours, percent
 * escapes, JSON, number formats and text sizes. Many tests walk a table of inputs with the
 * expected results, and SCOPED_TRACE names the failing row. Bad input is expected to show in the
 * return value: false from a validator, white from the colour parser, and an empty optional from
 * the decoder, the JSON writer and the number parser. Measured sizes are compared with the layout
 * class itself instead of fixed figures, so they do not depend on font metrics.
 */
#include "AppCore/AppUtils.hpp"
#include "AppCore/NormalToolKit.hpp"
#include "Platform/base/Regex.hpp"
#include "Platform/ui/TextLayout.hpp"
#include "tests/AppCore/AppCoreFixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace appcore::test {
namespace {

using base::Value;

using AppUtilsTextTest = AppCoreTest;

// Each text goes through both validators, so a valid number is also shown to be no email address.
// Nothing is trimmed: a leading space fails. The last part of the domain passes with two to four
// letters here and fails with one or five.
TEST_F(AppUtilsTextTest, MobileAndEmailValidators) {
  struct Case {
    const char* text;
    bool mobile;
    bool email;
  };
  for (Case c : {Case{"13800138000", true, false}, Case{"23800138000", false, false}, Case{"1380013800", false, false},
                 Case{"138001380001", false, false}, Case{"1380013800a", false, false},
                 Case{" 13800138000", false, false}, Case{"a.b@example.cn", false, true},
                 Case{"user+tag@mail.example.info", false, true}, Case{"a@b.c", false, false},
                 Case{"a@b.coooo", false, false}, Case{"ab.example.com", false, false}, Case{"", false, false}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(AppUtils::isValidateMobile(c.text), c.mobile);
    EXPECT_EQ(AppUtils::isValidEmail(c.text), c.email);
  }
}

TEST_F(AppUtilsTextTest, NumberCardAndIdentityValidators) {
  EXPECT_TRUE(AppUtils::isValidateNumber("0123"));
  EXPECT_FALSE(AppUtils::isValidateNumber("12a"));
  EXPECT_FALSE(AppUtils::isValidateNumber(""));
  EXPECT_TRUE(AppUtils::isValidateBankCard("6222020200112"));           // 13 digits
  EXPECT_TRUE(AppUtils::isValidateBankCard("62220202001122334455"));    // 20
  EXPECT_FALSE(AppUtils::isValidateBankCard("622202020011"));           // 12
  EXPECT_FALSE(AppUtils::isValidateBankCard("622202020011223344556"));  // 21
  // This card and the next share their first 17 characters and both pass, with 4 and with X at the
  // end. So the shape is checked, not whether the last character fits the others.
  EXPECT_TRUE(AppUtils::isValidatePersonCard("430102199001011234"));
  EXPECT_TRUE(AppUtils::isValidatePersonCard("43010219900101123X"));
  EXPECT_TRUE(AppUtils::isValidatePersonCard("43010219900101123x"));
  EXPECT_FALSE(AppUtils::isValidatePersonCard("43010219900101123Y"));
  // Nineteen characters, one too many.
  EXPECT_FALSE(AppUtils::isValidatePersonCard("4301021990010112345"));
}

// The count is the largest number of decimals allowed: 2 accepts "12.34" but not "12.345", 0
// accepts no decimals, and -1 sets no limit.
TEST_F(AppUtilsTextTest, MoneyValidators) {
  struct Case {
    const char* text;
    int count;
    bool valid;
  };
  // A trailing point passes with a count of 2, as while an amount is being typed, but fails with
  // -1, where at least one digit must follow. A leading zero is accepted only when the whole part
  // is just "0".
  for (Case c : {Case{"12", 2, true}, Case{"12.3", 2, true}, Case{"12.34", 2, true}, Case{"12.345", 2, false},
                 Case{"12.", 2, true}, Case{"0.5", 2, true}, Case{"0", 2, true}, Case{"012", 2, false},
                 Case{"00", -1, false}, Case{"12.", -1, false}, Case{"12.34567", -1, true}, Case{".5", -1, false},
                 Case{"12", 0, true}, Case{"12.0", 0, false}, Case{"-12", -1, false}, Case{"", 2, false}}) {
    SCOPED_TRACE(testing::Message() << c.text << " / " << c.count);
    EXPECT_EQ(AppUtils::isValidateMoney(c.text, c.count), c.valid);
  }
  // Without a count the number of decimals is not limited, while the two-decimal variant turns
  // down three.
  EXPECT_TRUE(AppUtils::isValidateMoney("3.14159"));
  EXPECT_FALSE(AppUtils::isValidate2Money("3.141"));
}

TEST_F(AppUtilsTextTest, MoneyCheckOfALongFailingTextFinishes) {
  // A nested "(\d+)+" backtracks exponentially on such a text; the check must not.
  std::string text(64, '1');
  text += "x";
  // Has to exist before the checks run, and is asked for its verdict while still in scope.
  base::ScopedRegexWorkLimit bound(10);  // a few hundred steps per character at most
  // Unlimited, none and two: the validator is tried with each kind of count.
  for (int count : {-1, 0, 2}) { EXPECT_FALSE(AppUtils::isValidateMoney(text, count)); }
  EXPECT_FALSE(bound.exceeded());
}

TEST_F(AppUtilsTextTest, HexColours) {
  struct Case {
    const char* text;
    double r, g, b;
  };
  auto white = ui::Color::white();
  // Exactly six hex digits are wanted, after optional surrounding blanks and one optional "#". In
  // "FF8000" the middle pair 80 is 128, giving 128 / 255. Short forms, an "0x" prefix, a seventh
  // digit or other characters all give white.
  for (Case c : {Case{"#FF8000", 1, 128 / 255.0, 0}, Case{"ff8000", 1, 128 / 255.0, 0},
                 Case{"  #25acdf \n", 37 / 255.0, 172 / 255.0, 223 / 255.0}, Case{"000000", 0, 0, 0},
                 Case{"#F80", 1, 1, 1}, Case{"0xFF8000", 1, 1, 1}, Case{"", 1, 1, 1}, Case{"#GG0000", 1, 1, 1},
                 Case{"FF80001", 1, 1, 1}, Case{"##FF8000", 1, 1, 1}, Case{"红绿蓝色彩", 1, 1, 1}}) {
    SCOPED_TRACE(c.text);
    ui::Color color = AppUtils::colorWithHexString(c.text);
    EXPECT_NEAR(color.r, c.r, 1e-6);
    EXPECT_NEAR(color.g, c.g, 1e-6);
    EXPECT_NEAR(color.b, c.b, 1e-6);
    // The colour is opaque even when the text could not be read.
    EXPECT_EQ(color.a, 1);
  }
  EXPECT_EQ(AppUtils::colorWithHexString("nonsense"), white);
}

TEST_F(AppUtilsTextTest, NilTexts) {
  // Spaces, tabs and the wide ideographic space count as blank.
  for (Value nil : {Value(), Value::null(), Value(""), Value(" \t "), Value("\u3000")}) {
    SCOPED_TRACE(nil.description());
    EXPECT_TRUE(AppUtils::isStrNil(nil));
  }
  // A line break is not stripped, so " \n " is a text with content. Zero and an empty array are
  // values of another type and do not count as nil either.
  for (Value some : {Value("a"), Value(" \n "), Value(0), Value::array()}) {
    SCOPED_TRACE(some.description());
    EXPECT_FALSE(AppUtils::isStrNil(some));
  }
}

TEST_F(AppUtilsTextTest, PercentEscapes) {
  // "/" and "?" are escaped too, so this suits a single parameter value and would spoil a complete
  // address. The character 中 becomes its three UTF-8 bytes.
  EXPECT_EQ(AppUtils::encodeUrlString("a b&c=d/中?~-_."), "a%20b%26c%3Dd%2F%E4%B8%AD%3F~-_.");
  EXPECT_EQ(AppUtils::encodeUrlString("!*'();:@&=+$,/?%#[]"),
            "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D");
  // A plain "+" means a space but "%2b" means a plus, so the pluses have to be replaced before the
  // escapes are decoded; the other order would turn both into spaces.
  EXPECT_EQ(AppUtils::decodeUrlString("a+b%20c%E4%B8%AD%2b"), "a b c中+");
  EXPECT_EQ(AppUtils::decodeUrlString(AppUtils::encodeUrlString("路 骁+会&")), "路 骁+会&");  // "+" travels escaped
  // The last entry has well-formed escapes, but they hold just two of the three bytes of a
  // character.
  for (const char* bad : {"%", "%4", "%zz", "%E4%B8"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(AppUtils::decodeUrlString(bad), std::nullopt);
  }
  EXPECT_EQ(NormalToolKit::encodeToPercentEscapeString("a b"), "a%20b");
  EXPECT_EQ(NormalToolKit::decodeFromPercentEscapeString("a+b"), "a b");
}

TEST_F(AppUtilsTextTest, JsonTextOfParameters) {
  auto text = AppUtils::dataTransferToJson(Value::array({"1001", "1002"}));
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->front(), '[');
  EXPECT_EQ(text->back(), ']');
  // A line break shows that the output is laid out over several lines. The content is compared
  // after parsing, so the exact spacing is left open.
  EXPECT_NE(text->find('\n'), std::string::npos);
  EXPECT_EQ(Value::parseJson(*text).value(), Value::array({"1001", "1002"}));

  Value order = Value::dictionary({{"orderid", 7}, {"name", "路骁"}, {"lines", Value::array({1.5})}});
  EXPECT_EQ(Value::parseJson(*AppUtils::dataTransferToJson(order)).value(), order);

  // A bare text or a missing value is no valid top level, and infinity cannot be written in JSON.
  EXPECT_EQ(AppUtils::dataTransferToJson(Value("text")), std::nullopt);
  EXPECT_EQ(AppUtils::dataTransferToJson(Value()), std::nullopt);
  EXPECT_EQ(AppUtils::dataTransferToJson(Value::array({std::numeric_limits<double>::infinity()})), std::nullopt);
}

TEST_F(AppUtilsTextTest, NumbersAndAmounts) {
  struct Case {
    double value;
    const char* three;
    const char* two;
  };
  for (Case c : {Case{1234567.891, "1,234,567.891", "1,234,567.89"}, Case{12.999, "12.999", "12.99"} /* cut */,
                 Case{0, "0.000", "0.00"}, Case{-1234.5, "-1,234.500", "-1,234.50"}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(AppUtils::moenyFormat(c.value), c.three);
    EXPECT_EQ(AppUtils::moeny2Format(c.value), c.two);
  }
  EXPECT_EQ(AppUtils::nsNumberFromString("1234"), 1234);
  EXPECT_EQ(AppUtils::nsNumberFromString("12ab"), std::nullopt);
  // In this direction thousands are grouped, so the result differs from the plain digits read
  // above.
  EXPECT_EQ(AppUtils::nStringFromNsnumber(1234.5), "1,234.5");

  Value banks = AppUtils::banks();
  // Stops the test on a wrong size, because the entries at 0 and 15 are read next. Ids count from
  // 1, so index 15 has id "16".
  ASSERT_EQ(banks.size(), 16u);
  EXPECT_EQ(banks.at(0), Value::dictionary({{"bankid", "1"}, {"code", "ICBC"}, {"name", "中国工商银行"}}));
  EXPECT_EQ(banks.at(15), Value::dictionary({{"bankid", "16"}, {"code", "BOD"}, {"name", "东莞银行"}}));
}

TEST_F(AppUtilsTextTest, MeasuresTextWithTheDrawingLayout) {
  ui::Font font = ui::Font::system(14);
  std::string text = "路骁会 car owners";
  EXPECT_EQ(AppUtils::sizeWithFont(font, text), ui::TextLayout::singleLineSize(text, font));
  EXPECT_EQ(NormalToolKit::SizeOfFont(font, text), AppUtils::sizeWithFont(font, text));

  std::string longText = "路骁会的车主们在这里分享用车心得，交流保养经验，结识附近的车友。";
  ui::Size oneLine = ui::TextLayout::singleLineSize(longText, ui::Font::system(15));
  ui::Size wrapped = AppUtils::getsize(longText, 100, 15);
  EXPECT_LE(wrapped.width, 100);
  // Taller than two single lines, so the text was really wrapped and not cut off at the width.
  EXPECT_GT(wrapped.height, 2 * oneLine.height);
  // The second number is a height limit, chosen far larger than this text needs.
  EXPECT_EQ(wrapped, ui::TextLayout::boundingSize(longText, ui::Font::system(15), {100, 20000}));
}

}  // namespace
}  // namespace appcore::test
