#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/Geometry.hpp"

namespace ui {

// Geometry carried in base::Value dictionaries (notification user info, messages by
// name): {"x", "y"}, {"width", "height"} and {"x", "y", "width", "height"}. Reading a
// value of another shape gives zeros.
base::Value valueWithPoint(Point point);
base::Value valueWithSize(Size size);
base::Value valueWithRect(const Rect& rect);
Point pointValue(const base::Value& value);
Size sizeValue(const base::Value& value);
Rect rectValue(const base::Value& value);

}  // namespace ui
