#include "Widgets/NSString+Valid.hpp"

#include "Platform/base/Regex.hpp"

namespace Valid {

bool isChinese(std::string_view text) { return base::regexFullMatch("(^[一-龥]+$)", text); }

}  // namespace Valid
