#pragma once

#include <string>
#include <string_view>
#include <vector>

/// The device's indexed collation for zh_CN, as indexed lists group names: the sections
/// "A" to "Z" and then "#". A name goes to the section of its first letter; a Chinese
/// name to the initial of its first character's pinyin; anything else to "#".
class IndexedCollation {
 public:
  static const IndexedCollation& currentCollation();

  const std::vector<std::string>& sectionTitles() const { return titles_; }
  const std::vector<std::string>& sectionIndexTitles() const { return titles_; }
  // The section of a name; the "#" section for an empty one.
  int sectionForString(std::string_view text) const;

 private:
  IndexedCollation();
  std::vector<std::string> titles_;
};
