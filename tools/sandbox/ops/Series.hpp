#pragma once

#include <cstdint>
#include <string>

namespace sandbox {

// The car series a product belongs to, read from its name and need: "福特 蒙迪欧 2024款" →
// 蒙迪欧, "太平洋 全险套餐（蒙迪欧）" → 蒙迪欧, "蒙迪欧 常规保养套餐" → 蒙迪欧. A dealer's
// offers of the three needs for one car share it.
std::string seriesOf(const std::string& name, std::int64_t type);

}  // namespace sandbox
