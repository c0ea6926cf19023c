/*
 * Builds formatters and returns them by value; the default one is the pattern factory with a fixed
 * pattern.
 */
#include "Widgets/NSDateFormatter+Category.hpp"

namespace Category {

base::DateFormatter dateFormatter() {
  return base::DateFormatter();
}

base::DateFormatter dateFormatterWithFormat(std::string_view format) {
  return base::DateFormatter(format);
}

base::DateFormatter defaultDateFormatter() {
  return dateFormatterWithFormat("yyyy-MM-dd HH:mm:ss");
}

}  // namespace Category
