// Form and multipart encoding of any field names and values: forms decode to what was
// encoded, and no part content can end a multipart body early.
#include "Platform/net/FormEncoding.hpp"
#include "Platform/net/MultipartBody.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  (void)net::formDecode(input);
  (void)net::percentDecode(input, /*plusAsSpace=*/true);

  // Fields separated by NUL bytes: name, value, name, value, ...
  net::FormFields fields;
  net::MultipartBody body("fuzz-boundary");
  std::size_t at = 0;
  while (at <= input.size()) {
    std::size_t nameEnd = input.find('\0', at);
    std::string name(input.substr(at, nameEnd - at));
    if (nameEnd == std::string_view::npos) { break; }
    std::size_t valueEnd = input.find('\0', nameEnd + 1);
    std::string value(input.substr(nameEnd + 1, valueEnd - nameEnd - 1));
    fields.push_back({name, value});
    if (fields.size() % 2) {
      body.appendFormField(name, value);
    } else {
      body.appendFilePart(value, name, name + ".jpg", "image/jpeg");
    }
    if (valueEnd == std::string_view::npos) { break; }
    at = valueEnd + 1;
  }
  if (net::formDecode(net::formEncode(fields)) != fields) {
    // An empty name with an empty value is skipped on the way back, as documented.
    net::FormFields kept;
    for (const auto& f : fields) {
      if (!f.name.empty() || !f.value.empty()) { kept.push_back(f); }
    }
    if (net::formDecode(net::formEncode(fields)) != kept) { std::abort(); }
  }
  auto encoded = body.encode();
  std::string boundary = encoded.contentType.substr(encoded.contentType.find("boundary=") + 9);
  for (const auto& part : body.parts()) {
    if (part.bytes.find("--" + boundary) != std::string::npos) { std::abort(); }
  }
  return 0;
}
