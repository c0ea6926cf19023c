/*
 * Pins down how a JSON-like value converts, compares, shares its contents and is written as text.
 * The integer, double and description conversions run as parameterized tables, one input and its
 * expected result per row; the rest are single tests. Converting unfit input gives a default such
 * as 0, whereas parseJson returns a result whose ok() has to be checked before value(). Copying a
 * dictionary or list shares its contents, and deepCopy separates them.
 */
#include "Platform/base/Value.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using base::Value;

// The value member is built implicitly, so a bare literal such as "35%" in the table is a text
// value, while Value(7.9) is a number.
struct IntCase {
  Value value;
  long long expected;
};

class IntegerValueTest : public testing::TestWithParam<IntCase> {};

TEST_P(IntegerValueTest, ReadsSignAndLeadingDigits) {
  EXPECT_EQ(GetParam().value.integerValue(), GetParam().expected) << GetParam().value.description();
}

// Leading spaces and one sign are accepted, then digits up to the first other character: "  +12
// apples" gives 12 and "4.5" stops at the dot. In "- 3" no digit follows the sign directly, so it
// gives 0. Reals are cut toward zero, so -7.9 gives -7 and not -8. Twenty nines exceed 64 bits and
// stop at INT64_MAX.
INSTANTIATE_TEST_SUITE_P(Values, IntegerValueTest,
                         testing::Values(IntCase{"35%", 35}, IntCase{"-899", -899}, IntCase{"4.5", 4},
                                         IntCase{"abc", 0}, IntCase{"  +12 apples", 12}, IntCase{"", 0},
                                         IntCase{"- 3", 0}, IntCase{Value(), 0}, IntCase{Value::null(), 0},
                                         IntCase{Value(7.9), 7}, IntCase{Value(-7.9), -7}, IntCase{Value(true), 1},
                                         IntCase{"99999999999999999999", INT64_MAX}, IntCase{Value::array({1, 2}), 0}));

// The clamp to the int range has to hold for texts, integers and reals alike. 2147483647 and
// -2147483648 are the limits themselves and come through unchanged; 1e300 is beyond even 64 bits,
// so a plain cast would be undefined.
TEST(ValueTest, IntValueSaturatesInsteadOfWrapping) {
  // 4294967296 truncated to 32 bits is 0: a result code read that way was "success".
  const std::pair<Value, int> cases[] = {{"4294967296", INT_MAX},
                                         {Value(4294967296LL), INT_MAX},
                                         {"-4294967296", INT_MIN},
                                         {Value(1e300), INT_MAX},
                                         {"99999999999999999999", INT_MAX},
                                         {"2147483647", INT_MAX},
                                         {"-2147483648", INT_MIN},
                                         {"-899", -899},
                                         {"0", 0}};
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value.description());
    EXPECT_EQ(value.intValue(), expected);
  }
}

struct DoubleCase {
  Value value;
  double expected;
};

class DoubleValueTest : public testing::TestWithParam<DoubleCase> {};

TEST_P(DoubleValueTest, ReadsLeadingDecimal) {
  EXPECT_DOUBLE_EQ(GetParam().value.doubleValue(), GetParam().expected) << GetParam().value.description();
}

// Reading stops where the number ends, so "8.1.2" gives 8.1, and a dot may lack digits on one
// side. Exponents count: "1e3" is 1000, "1e999" overflows to infinity and "-1e-999" underflows to
// zero, where the sign of the zero does not matter to this comparison. The word "nan" gives 0, so
// a text cannot bring in a value that is unequal to itself.
INSTANTIATE_TEST_SUITE_P(Values, DoubleValueTest,
                         testing::Values(DoubleCase{"8.1.2", 8.1}, DoubleCase{" -0.5x", -0.5}, DoubleCase{".5", 0.5},
                                         DoubleCase{"1e3", 1000}, DoubleCase{"12abc", 12}, DoubleCase{"abc", 0},
                                         DoubleCase{"nan", 0}, DoubleCase{Value(3), 3}, DoubleCase{Value(), 0},
                                         DoubleCase{"+2.5", 2.5}, DoubleCase{"5.", 5}, DoubleCase{"1e999", HUGE_VAL},
                                         DoubleCase{"-1e-999", 0}));

struct TextCase {
  Value value;
  const char* expected;
};

class DescriptionTest : public testing::TestWithParam<TextCase> {};

TEST_P(DescriptionTest, PrintsAsFormatAtDoes) {
  EXPECT_EQ(GetParam().value.description(), GetParam().expected);
}

// Whole reals print without a fraction, 0.1 prints without rounding noise, true prints as 1, and
// null and missing print differently from each other.
INSTANTIATE_TEST_SUITE_P(Values, DescriptionTest,
                         testing::Values(TextCase{Value(500), "500"}, TextCase{Value(4.5), "4.5"},
                                         TextCase{Value(0.1), "0.1"}, TextCase{Value(120.0), "120"},
                                         TextCase{Value("北京"), "北京"}, TextCase{Value::null(), "<null>"},
                                         TextCase{Value(), "(null)"}, TextCase{Value(true), "1"},
                                         TextCase{Value(-899), "-899"}));

TEST(ValueTest, BoolValueOfTexts) {
  // The first entry fixes the element type as text and bool, and the plain brace pairs after it
  // follow. For digits the number counts, not the first character: "007" is true, "000" is false
  // and "-1" is true.
  for (auto [text, expected] : {std::pair{"YES", true},
                                {"yes", true},
                                {"true", true},
                                {"1", true},
                                {"0", false},
                                {"NO", false},
                                {"", false},
                                {"007", true},
                                {"000", false},
                                {"-1", true}}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Value(text).boolValue(), expected);
  }
}

TEST(ValueTest, EmptyDataIsMissingNullEmptyTextOrEmptyList) {
  EXPECT_TRUE(Value().isEmptyData());
  EXPECT_TRUE(Value::null().isEmptyData());
  EXPECT_TRUE(Value("").isEmptyData());
  EXPECT_TRUE(Value::array().isEmptyData());
  // An empty dictionary counts as data although an empty list does not. The same goes for 0, for a
  // single space and for a list whose only element is null.
  EXPECT_FALSE(Value::dictionary().isEmptyData());
  EXPECT_FALSE(Value(0).isEmptyData());
  EXPECT_FALSE(Value(" ").isEmptyData());
  EXPECT_FALSE(Value::array({Value::null()}).isEmptyData());
}

TEST(ValueTest, MissingKeyDiffersFromNullKey) {
  auto d = Value::dictionary({{"a", Value::null()}});
  EXPECT_TRUE(d["a"].isNull());
  EXPECT_TRUE(d.contains("a"));
  EXPECT_TRUE(d["b"].isMissing());
  EXPECT_FALSE(d.contains("b"));
  d.set("a", Value());  // setting nothing removes
  EXPECT_FALSE(d.contains("a"));
  EXPECT_TRUE(Value(5)["x"].isMissing());  // reading a key of a non-dictionary is safe
  // Index 3 is past the end of a one-element list and gives a missing value instead of failing.
  EXPECT_TRUE(Value::array({1}).at(3).isMissing());
}

// Whatever order the keys come in, a dictionary lists them in key order and finds each.
TEST(ValueTest, DictionariesKeepKeysInOrderWhateverTheyCameIn) {
  auto parsed = Value::parseJson(R"({"z":1,"b":2,"a":3,"b":4,"m":{"y":1,"x":2}})");
  ASSERT_TRUE(parsed.ok());
  const Value& d = parsed.value();
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"a", "b", "m", "z"}));
  EXPECT_EQ(d["b"].integerValue(), 4) << "a repeated key keeps its last value";
  EXPECT_EQ(d["m"].keys(), (std::vector<std::string>{"x", "y"}));

  // The same content in another order: m comes first and b is added later. Equality and the JSON
  // text must not show that.
  auto built = Value::dictionary({{"m", Value::dictionary({{"x", 2}, {"y", 1}})}, {"z", 1}, {"a", 3}});
  built.set("b", 4);
  EXPECT_EQ(built, d);
  EXPECT_EQ(built.toJson(), R"({"a":3,"b":4,"m":{"x":2,"y":1},"z":1})");
  built.remove("a");
  // The new key has to land between b and m, while setting z replaces the value in place without
  // adding a second z.
  built.set("c", 5);
  built.set("z", 6);
  EXPECT_EQ(built.keys(), (std::vector<std::string>{"b", "c", "m", "z"}));
  EXPECT_EQ(built["z"].integerValue(), 6);
  EXPECT_FALSE(built.contains("a"));
  EXPECT_NE(built, d);
  // The opposite of the parser: a repeated key in JSON ends with its last value, here 4 for b
  // above, but a repeated key in this call keeps 1.
  EXPECT_EQ(Value::dictionary({{"k", 1}, {"k", 2}})["k"].integerValue(), 1) << "a literal keeps the first";
}

// A list reply's rows repeat the same key names: they hold one copy of each, and so does a
// deep copy, while a key set on one row is that row's own.
TEST(ValueTest, RowsOfAReplyShareTheirKeyNames) {
  auto parsed = Value::parseJson(R"([{"latitude":"31.2","userid":1},{"userid":2,"latitude":"31.3"}])");
  ASSERT_TRUE(parsed.ok());
  const Value& rows = parsed.value();
  // Returns the address of the stored key, so equal results mean one shared string and not just
  // equal text. The key must be present, because the result of find is dereferenced unchecked.
  const auto keyText = [](const Value& row, std::string_view key) { return &row.entries().find(key)->first; };
  EXPECT_EQ(keyText(rows.at(0), "latitude"), keyText(rows.at(1), "latitude"));
  Value copy = rows.deepCopy();
  EXPECT_EQ(keyText(copy.at(1), "userid"), keyText(rows.at(0), "userid"));

  copy.at(0).set("nickname", "a");
  // Works although rows is a const reference, because its elements refer to shared contents that
  // constness does not protect. The last check shows that the copy's second row did not gain this
  // key.
  rows.at(1).set("nickname", "b");
  EXPECT_NE(keyText(copy.at(0), "nickname"), keyText(rows.at(1), "nickname"));
  EXPECT_EQ(copy.at(0)["nickname"].text(), "a");
  EXPECT_EQ(copy.at(1).keys(), (std::vector<std::string>{"latitude", "userid"})) << "the copy is its own";
}

TEST(ValueTest, CollectionsAreSharedUntilDeepCopied) {
  auto row = Value::dictionary({{"praise", 1}});
  auto list = Value::array({row});
  // The list holds the same dictionary as row, so the change from 1 to 2 is visible through both.
  list.at(0).set("praise", 2);  // a cell changing its row record in place
  EXPECT_EQ(row["praise"].integerValue(), 2);

  auto copy = list.deepCopy();
  copy.at(0).set("praise", 3);
  EXPECT_EQ(row["praise"].integerValue(), 2);
  // isSameObject asks about identity, not equal content: the copy is another object, while the
  // element in the list is still row itself.
  EXPECT_FALSE(copy.isSameObject(list));
  EXPECT_TRUE(list.at(0).isSameObject(row));
}

TEST(ValueTest, JsonKeepsIntegersAndReals) {
  // 9007199254740993 is 2 to the power 53 plus 1, the first whole number a double cannot hold, so
  // it survives only if integers are never read through a double. 2.0 has to stay real although
  // its value is whole.
  auto parsed = Value::parseJson(R"({"status":1,"price":12.50,"big":9007199254740993,"list":[1,2.0,"3"],"n":null})");
  ASSERT_TRUE(parsed.ok());
  const Value& v = parsed.value();
  EXPECT_TRUE(v["status"].isInteger());
  EXPECT_TRUE(v["price"].isReal());
  EXPECT_EQ(v["big"].integerValue(), 9007199254740993LL);
  EXPECT_TRUE(v["list"].at(1).isReal());
  EXPECT_TRUE(v["n"].isNull());
  EXPECT_EQ(v["status"].description(), "1");

  auto again = Value::parseJson(v.toJson());
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value(), v);
  EXPECT_TRUE(again.value()["big"].isInteger());
}

TEST(ValueTest, JsonWritesUtf8AndPretty) {
  auto v = Value::dictionary({{"city", "上海"}, {"ids", Value::array({1, 2})}});
  EXPECT_EQ(v.toJson(), R"({"city":"上海","ids":[1,2]})");
  EXPECT_NE(v.toJson(/*pretty=*/true).find("\n  \"city\": \"上海\""), std::string::npos);
}

TEST(ValueTest, JsonParseErrorsAreReturned) {
  // The last text holds a complete object followed by an x: anything after the value makes the
  // whole input an error.
  for (const char* text : {"", "{", "{\"a\":}", "<html></html>", "[1,2", "{\"a\":1}x"}) {
    SCOPED_TRACE(text);
    auto parsed = Value::parseJson(text);
    EXPECT_FALSE(parsed.ok());
  }
}

TEST(ValueTest, AnEmptyOrNullInputIsAnEmptyInputError) {
  // The first view has a null pointer; the last points at a valid object but has length 0, so the
  // parser must go by the length and not by what the pointer leads to.
  for (std::string_view text : {std::string_view(), std::string_view(""), std::string_view("{}", 0)}) {
    auto parsed = Value::parseJson(text);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().text, "empty input");
  }
}

TEST(ValueTest, DeepNestingIsAnErrorNotACrash) {
  // A million open brackets would exhaust the stack if each level recursed without a limit.
  EXPECT_FALSE(Value::parseJson(std::string(1'000'000, '[')).ok());
  std::string deep = std::string(100, '[') + std::string(100, ']');
  EXPECT_TRUE(Value::parseJson(deep).ok());
  // The escaped quote inside the text must not end it, or the brackets around it would count as
  // nesting.
  EXPECT_TRUE(Value::parseJson(R"({"a":"[[[[{{{{\"]]"})").ok());  // brackets inside texts do not count
}

TEST(ValueTest, JsonEdgesReadAsBefore) {
  auto duplicate = Value::parseJson(R"({"a":1,"a":2})");
  ASSERT_TRUE(duplicate.ok());
  EXPECT_EQ(duplicate.value()["a"].integerValue(), 2);  // the last one wins
  // The first and third numbers exceed the signed 64-bit range, the third being 2 to the power 64
  // minus 1, so they become reals. The second is exactly the lowest 64-bit integer and stays
  // exact.
  auto huge = Value::parseJson("[99999999999999999999,-9223372036854775808,18446744073709551615]");
  ASSERT_TRUE(huge.ok());
  EXPECT_TRUE(huge.value().at(0).isReal());
  EXPECT_EQ(huge.value().at(1).integerValue(), INT64_MIN);
  EXPECT_TRUE(huge.value().at(2).isReal());
  EXPECT_FALSE(Value::parseJson("\"a\xff\"").ok());  // invalid UTF-8 is not JSON
  // The escape becomes a real zero byte in the middle, so the text has three bytes and the
  // expected string needs its length given.
  auto nul = Value::parseJson(R"(["a\u0000b"])");
  ASSERT_TRUE(nul.ok());
  EXPECT_EQ(nul.value().at(0).text(), std::string("a\0b", 3));
  // Together with the next line this sets the limit: 512 levels are accepted, 513 are refused.
  EXPECT_FALSE(Value::parseJson(std::string(513, '[') + std::string(513, ']')).ok());
  EXPECT_TRUE(Value::parseJson(std::string(512, '[') + std::string(512, ']')).ok());
}

TEST(ValueTest, InvalidUtf8IsReplacedNotThrown) {
  // The literal is split because b is a hex digit and would otherwise be read as part of the
  // escape before it.
  Value v(
      std::string("a\xff"
                  "b"));
  EXPECT_NO_THROW({
    auto text = v.toJson();
    EXPECT_FALSE(text.empty());
  });
}

}  // namespace
