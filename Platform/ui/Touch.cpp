/*
 * Converts the stored root points on each call, passing a null source view for the root; null
 * targets get them unchanged.
 */
#include "Platform/ui/Touch.hpp"

#include "Platform/ui/View.hpp"

namespace ui {

Point Touch::locationInView(const View* target) const {
  return target ? target->convertPointFromView(location, nullptr) : location;
}

Point Touch::previousLocationInView(const View* target) const {
  return target ? target->convertPointFromView(previousLocation, nullptr) : previousLocation;
}

}  // namespace ui
