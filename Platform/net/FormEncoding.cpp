/*
 * Turns lists of name and value pairs into form-encoded text and back, byte by byte with no regard
 * to character encoding. Encoding escapes each name and value before adding the separators;
 * decoding splits on the separators first and unescapes afterwards, so an escaped "&" or "="
 * inside a value cannot be mistaken for one.
 */
#include "Platform/net/FormEncoding.hpp"

namespace net {

namespace {

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') { return c - '0'; }
  if (c >= 'a' && c <= 'f') { return c - 'a' + 10; }
  if (c >= 'A' && c <= 'F') { return c - 'A' + 10; }
  return -1;
}

}  // namespace

std::string percentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    // Unsigned, so bytes above 0x7F give a valid table index: 0xC3 becomes "%C3".
    auto c = static_cast<unsigned char>(ch);
    if (isUnreserved(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

std::string percentDecode(std::string_view text, bool plusAsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Both digits must lie inside the text: "%41" passes with i + 2 = 2 below size 3, while "%4"
    // falls through and is copied.
    if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2])));
      i += 2;
    } else if (c == '+' && plusAsSpace) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string formEncode(const FormFields& fields) {
  std::string out;
  for (const auto& field : fields) {
    // Each field adds at least "=", so out is empty only before the first one, even when names are
    // empty.
    if (!out.empty()) { out.push_back('&'); }
    out += percentEncode(field.name);
    out.push_back('=');
    out += percentEncode(field.value);
  }
  return out;
}

FormFields formDecode(std::string_view body) {
  FormFields fields;
  while (!body.empty()) {
    size_t amp = body.find('&');
    std::string_view piece = body.substr(0, amp);
    body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
    if (piece.empty()) { continue; }
    // Only the first "=" splits: "a=b=c" gives the name "a" and the value "b=c".
    size_t eq = piece.find('=');
    std::string_view name = piece.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
    fields.push_back({percentDecode(name, /*plusAsSpace=*/true), percentDecode(value, /*plusAsSpace=*/true)});
  }
  return fields;
}

}  // namespace net
