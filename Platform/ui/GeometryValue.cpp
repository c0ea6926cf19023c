/*
 * Writes points, sizes and rects as base::Value dictionaries and reads them back; the two sides
 * agree only through the key strings, so a key must change in both.
 */
#include "Platform/ui/GeometryValue.hpp"

namespace ui {

base::Value valueWithPoint(Point point) {
  return base::Value::dictionary({{"x", point.x}, {"y", point.y}});
}

base::Value valueWithSize(Size size) {
  return base::Value::dictionary({{"width", size.width}, {"height", size.height}});
}

// Holds the point and size keys too, so pointValue and sizeValue can read this dictionary.
base::Value valueWithRect(const Rect& rect) {
  return base::Value::dictionary(
      {{"x", rect.x()}, {"y", rect.y()}, {"width", rect.width()}, {"height", rect.height()}});
}

Point pointValue(const base::Value& value) {
  return {value["x"].doubleValue(), value["y"].doubleValue()};
}

Size sizeValue(const base::Value& value) {
  return {value["width"].doubleValue(), value["height"].doubleValue()};
}

Rect rectValue(const base::Value& value) {
  return {value["x"].doubleValue(), value["y"].doubleValue(), value["width"].doubleValue(),
          value["height"].doubleValue()};
}

}  // namespace ui
