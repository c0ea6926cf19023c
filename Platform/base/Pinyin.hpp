#pragma once

#include <string>
#include <string_view>

namespace base {

// The pinyin of the Han characters of a text, as the original's converter wrote it
// for sort keys: no tone marks, "ü" written "V", upper case, no separator between
// syllables: "北京" -> "BEIJING", "吕" -> "LV", "西安" -> "XIAN". Every other character
// (Latin letters in either case, digits, blanks, punctuation) passes through
// unchanged: "宝马X5" -> "BAOMAX5", "smart" -> "smart". Each character has one
// reading (ICU "Han-Latin"), so "长" is always "ZHANG". The first call loads ICU's
// tables (about 100 ms); safe from any thread.
std::string pinyin(std::string_view text);

}  // namespace base
