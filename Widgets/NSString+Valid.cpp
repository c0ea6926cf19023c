/*
 * A single whole-text regular expression decides; its + rejects empty text.
 */
#include "Platform/base/Regex.hpp"
#include "Widgets/NSString+Valid.hpp"

namespace Valid {

bool isChinese(std::string_view text) {
  return base::regexFullMatch("(^[一-龥]+$)", text);
}

}  // namespace Valid
