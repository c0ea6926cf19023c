#pragma once

#include "Platform/base/Value.hpp"

#include <array>
#include <string>
#include <string_view>

/// Converts between the emoji panel's 35 faces and the bracketed text codes ("[:D]") in
/// which they travel in chat texts, so that clients without these faces show readable
/// codes. Every code starts with "[" and ends with its only "]", so no code holds another
/// and the order of the replacements does not matter. Emoji outside the table are kept
/// as they are. No state: safe on any thread.
class ConvertToCommonEmoticonsHelper {
 public:
  ConvertToCommonEmoticonsHelper() = delete;

  struct Entry {
    std::string_view face;  // UTF-8 of one code point
    std::string_view code;
  };
  // The table, in the panel's grid order.
  static const std::array<Entry, 35>& table();

  // Every face of the table replaced by its code; everything else kept.
  static std::string convertToCommonEmoticons(std::string_view text);
  // Every code replaced by its face; "" for an empty text.
  static std::string convertToSystemEmoticons(std::string_view text);
  // (Texts and literals pick the text form, not the value form.)
  static std::string convertToSystemEmoticons(const std::string& text) {
    return convertToSystemEmoticons(std::string_view(text));
  }
  static std::string convertToSystemEmoticons(const char* text) {
    return convertToSystemEmoticons(std::string_view(text ? text : ""));
  }
  // The same for a value: "" for anything that is not a text (missing, null, a number).
  static std::string convertToSystemEmoticons(const base::Value& text);
};
