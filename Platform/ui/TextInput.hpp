#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Keyboard traits of text fields and text views, numbered as the original's.
enum class ReturnKeyType {
  defaultKey = 0,
  go = 1,
  google = 2,
  join = 3,
  next = 4,
  route = 5,
  search = 6,
  send = 7,
  yahoo = 8,
  done = 9,
  emergencyCall = 10,
};
enum class KeyboardType {
  defaultType = 0,
  asciiCapable = 1,
  numbersAndPunctuation = 2,
  url = 3,
  numberPad = 4,
  phonePad = 5,
  namePhonePad = 6,
  emailAddress = 7,
  decimalPad = 8,
  twitter = 9,
  webSearch = 10,
};
enum class AutocapitalizationType { none = 0, words = 1, sentences = 2, allCharacters = 3 };
enum class AutocorrectionType { defaultType = 0, no = 1, yes = 2 };

/// A range of text in UTF-16 units, as the original counted (see base/Strings.hpp).
struct TextRange {
  size_t location = 0;
  size_t length = 0;

  friend bool operator==(const TextRange&, const TextRange&) = default;
};

// The text with `range` (clamped to it) replaced by `replacement`.
std::string replaceTextInRange(std::string_view text, TextRange range, std::string_view replacement);
// The range of the user-perceived character before UTF-16 index `index` (two units for
// a character outside the basic plane); empty at the start.
TextRange characterRangeBefore(std::string_view text, size_t index);
// Splits typed text into keystrokes: one per character, "\n" on its own.
std::vector<std::string> keystrokes(std::string_view text);

}  // namespace ui
