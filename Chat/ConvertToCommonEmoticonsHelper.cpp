/*
 * Swaps emoji faces for bracketed codes and back by running each table entry in turn over a copy
 * of the text. Both directions share one table and one replacement routine and differ in which
 * column is searched for. The form for a value checks the kind first, then joins the text form.
 */
#include "Chat/ConvertToCommonEmoticonsHelper.hpp"

namespace {

// Literal replacement of every occurrence, left to right, in one pass over the text.
void replaceAllInPlace(std::string& text, std::string_view from, std::string_view to) {
  // An empty pattern would match at every position without moving the search on, so the loop below
  // would never end.
  if (from.empty()) { return; }
  std::string out;
  size_t start = 0;
  size_t hit = text.find(from);
  if (hit == std::string::npos) { return; }
  out.reserve(text.size());
  while (hit != std::string::npos) {
    out.append(text, start, hit - start);
    out.append(to);
    // The search goes on behind the match, so inserted text is not scanned again. "[:D][:D]" is
    // hit at 0 and at 4, and each hit becomes one face.
    start = hit + from.size();
    hit = text.find(from, start);
  }
  out.append(text, start, std::string::npos);
  text = std::move(out);
}

}  // namespace

const std::array<ConvertToCommonEmoticonsHelper::Entry, 35>& ConvertToCommonEmoticonsHelper::table() {
  // The array size is part of the return type, so a new entry means changing 35 in the header too.
  static constexpr std::array<Entry, 35> kTable{{
      {"\U0001F60A", "[):]"},  {"\U0001F603", "[:D]"},  {"\U0001F609", "[;)]"},  {"\U0001F62E", "[:-o]"},
      {"\U0001F60B", "[:p]"},  {"\U0001F60E", "[(H)]"}, {"\U0001F621", "[:@]"},  {"\U0001F616", "[:s]"},
      {"\U0001F633", "[:$]"},  {"\U0001F61E", "[:(]"},  {"\U0001F62D", "[:'(]"}, {"\U0001F610", "[:|]"},
      {"\U0001F607", "[(a)]"}, {"\U0001F62C", "[8o|]"}, {"\U0001F606", "[8-|]"}, {"\U0001F631", "[+o(]"},
      {"\U0001F385", "[<o)]"}, {"\U0001F634", "[|-)]"}, {"\U0001F615", "[*-)]"}, {"\U0001F637", "[:-#]"},
      {"\U0001F62F", "[:-*]"}, {"\U0001F60F", "[^o)]"}, {"\U0001F611", "[8-)]"}, {"\U0001F496", "[(|)]"},
      {"\U0001F494", "[(u)]"}, {"\U0001F319", "[(S)]"}, {"\U0001F31F", "[(*)]"}, {"\U0001F31E", "[(#)]"},
      {"\U0001F308", "[(R)]"}, {"\U0001F60D", "[({)]"}, {"\U0001F61A", "[(})]"}, {"\U0001F48B", "[(k)]"},
      {"\U0001F339", "[(F)]"}, {"\U0001F342", "[(W)]"}, {"\U0001F44D", "[(D)]"},
  }};
  return kTable;
}

std::string ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(std::string_view text) {
  std::string result(text);
  for (const Entry& entry : table()) { replaceAllInPlace(result, entry.face, entry.code); }
  return result;
}

std::string ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(std::string_view text) {
  std::string result(text);
  for (const Entry& entry : table()) { replaceAllInPlace(result, entry.code, entry.face); }
  return result;
}

std::string ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(const base::Value& text) {
  if (!text.isText()) { return {}; }
  return convertToSystemEmoticons(std::string_view(text.text()));
}
