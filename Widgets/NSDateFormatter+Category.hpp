#pragma once

#include "Platform/base/Dates.hpp"

#include <string_view>

/// Date formatter factories; every call makes a new formatter (nothing is shared).
namespace Category {

// The platform's defaults: no pattern yet.
base::DateFormatter dateFormatter();
base::DateFormatter dateFormatterWithFormat(std::string_view format);
// "yyyy-MM-dd HH:mm:ss" in the device's time zone.
base::DateFormatter defaultDateFormatter();

}  // namespace Category
