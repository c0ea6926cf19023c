/*
 * Turns a name into an index into the title list: 0 to 25 for "A" to "Z", 26 for "#".
 */
#include "Widgets/IndexedCollation.hpp"

#include "Platform/base/Pinyin.hpp"
#include "Platform/base/Strings.hpp"

namespace {

constexpr int kCollationLetters = 26;

}  // namespace

const IndexedCollation& IndexedCollation::currentCollation() {
  // Built on first use and never deleted, so the returned reference stays valid until the process
  // ends.
  static const IndexedCollation* const collation = new IndexedCollation();
  return *collation;
}

IndexedCollation::IndexedCollation() {
  for (char c = 'A'; c <= 'Z'; ++c) { titles_.emplace_back(1, c); }
  titles_.emplace_back("#");
}

int IndexedCollation::sectionForString(std::string_view text) const {
  if (text.empty()) { return kCollationLetters; }
  // The first character only, so that a long name costs one pinyin lookup.
  const std::string first = base::utf16Substring(std::string(text), 0, 1);
  // One byte of UTF-8 is an ASCII character and serves as its own reading; longer characters need
  // the pinyin lookup.
  const std::string reading = first.size() == 1 ? first : base::pinyin(first);
  if (reading.empty()) { return kCollationLetters; }
  const char c = reading.front();
  if (c >= 'a' && c <= 'z') { return c - 'a'; }
  if (c >= 'A' && c <= 'Z') { return c - 'A'; }
  return kCollationLetters;
}
