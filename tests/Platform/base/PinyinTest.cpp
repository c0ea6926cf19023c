/*
 * Checks that pinyin() turns Chinese characters into upper-case letters without tones or
 * separators, and leaves Latin letters, digits, spaces and punctuation as they are, including
 * their case.
 */
#include "Platform/base/Pinyin.hpp"

#include <gtest/gtest.h>

namespace base {
namespace {

struct PinyinCase {
  const char* text;
  const char* expected;
};

class PinyinTest : public testing::TestWithParam<PinyinCase> {};

TEST_P(PinyinTest, WritesUpperCaseToneless) {
  EXPECT_EQ(pinyin(GetParam().text), GetParam().expected) << GetParam().text;
}

// The vowel ü is written as V, so 女 gives "NV" and 绿色 gives "LVSE".
INSTANTIATE_TEST_SUITE_P(Names, PinyinTest,
                         testing::Values(PinyinCase{"北京", "BEIJING"}, PinyinCase{"吕", "LV"}, PinyinCase{"女", "NV"},
                                         PinyinCase{"绿色", "LVSE"}, PinyinCase{"西安", "XIAN"},
                                         PinyinCase{"长城", "ZHANGCHENG"},  // one reading per character
                                         PinyinCase{"宝马X5", "BAOMAX5"}, PinyinCase{"奥迪 a4L", "AODI a4L"},
                                         PinyinCase{"smart", "smart"}, PinyinCase{"重庆，", "CHONGQING，"},
                                         PinyinCase{"", ""}));

}  // namespace
}  // namespace base
