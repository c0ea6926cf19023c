#pragma once

#include <string_view>

namespace appcore {

// Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF.
// Bytes read as text must pass this or be refused, never patched up.
bool isValidUtf8(std::string_view bytes);

}  // namespace appcore
