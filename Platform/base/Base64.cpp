/*
 * Converts between bytes and base64 text by way of 24-bit groups, three bytes on one side and four
 * six-bit values on the other. Encoding indexes the alphabet; both decoders look characters up in
 * its inverse table, gather four values and let appendGroup write the bytes. The decoders part
 * ways over characters outside the table and over leftovers at the end.
 */
#include "Platform/base/Base64.hpp"

#include <array>
#include <cstdint>

namespace base {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kNotInAlphabet = -1;
constexpr int kBadBase64 = 1;

constexpr std::array<int, 256> makeDecodeTable() {
  std::array<int, 256> table{};
  // Zero is the value of 'A', so unused entries need a mark of their own.
  for (int& v : table) { v = kNotInAlphabet; }
  for (int i = 0; i < 64; ++i) { table[static_cast<unsigned char>(kAlphabet[i])] = i; }
  return table;
}

constexpr std::array<int, 256> kDecode = makeDecodeTable();

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Appends the bytes of 2 to 4 six-bit values (a final short group gives fewer).
void appendGroup(std::string& out, const std::array<int, 4>& v, int count) {
  // Places past count are read as zero bits, so v may still hold values of the group before. "TWE"
  // is 19, 22, 4 and gives the two bytes "Ma".
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) { bits = (bits << 6) | static_cast<std::uint32_t>(i < count ? v[i] : 0); }
  out += static_cast<char>((bits >> 16) & 0xFF);
  if (count > 2) { out += static_cast<char>((bits >> 8) & 0xFF); }
  if (count > 3) { out += static_cast<char>(bits & 0xFF); }
}

}  // namespace

std::string base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t n = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                      static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    // The absent bytes stay zero and "=" fills the group up: "M" becomes "TQ==", "Ma" becomes
    // "TWE=".
    std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) { n |= static_cast<unsigned char>(bytes[i + 1]) << 8; }
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

Result<std::string> base64Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::array<int, 4> group{};
  int count = 0;
  int padding = 0;
  for (char c : text) {
    if (isBlank(c)) { continue; }
    if (c == '=') {
      // Only counted here; whether the number is right depends on the final group, known after the
      // loop.
      ++padding;
      continue;
    }
    // Without the unsigned cast a byte above 0x7F could index before the table.
    int v = kDecode[static_cast<unsigned char>(c)];
    if (v == kNotInAlphabet) { return base::Error{kBadBase64, "base64: character outside the alphabet"}; }
    if (padding > 0) { return base::Error{kBadBase64, "base64: \"=\" before the end"}; }
    group[count++] = v;
    if (count == 4) {
      appendGroup(out, group, 4);
      count = 0;
    }
  }
  // One character carries six bits, too few for a byte.
  if (count == 1) { return base::Error{kBadBase64, "base64: truncated final group"}; }
  // "TWE=" leaves count 3 with padding 1 and passes; "TWFu=" leaves count 0, so its "=" completes
  // nothing and is refused.
  if (padding > 0 && (count == 0 || count + padding != 4)) { return base::Error{kBadBase64, "base64: wrong padding"}; }
  if (count > 1) { appendGroup(out, group, count); }
  return out;
}

std::string base64DecodeLenient(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::array<int, 4> group{};
  int count = 0;
  for (char c : text) {
    int v = kDecode[static_cast<unsigned char>(c)];
    // Skipping does not close the open group, so characters after a "=" in mid-text join the ones
    // before it.
    if (v == kNotInAlphabet) { continue; }
    group[count++] = v;
    if (count == 4) {
      appendGroup(out, group, 4);
      count = 0;
    }
  }
  if (count > 1) { appendGroup(out, group, count); }
  return out;
}

}  // namespace base
