/*
 * Turns the inner view's vertical offset into movement of the outer one, then zeroes it so the
 * same distance is not added twice.
 */
#include "Catalogue/RVProductScrollHandOff.hpp"

#include "Platform/ui/ScrollView.hpp"

#include <memory>

namespace RVProductScrollHandOff {

void handOff(ui::ScrollView& inner, const ui::View& pageView, double scrollh) {
  std::shared_ptr<ui::View> up = pageView.superview();
  for (int level = 1; up && level < 3; ++level) { up = up->superview(); }
  auto outer = std::dynamic_pointer_cast<ui::ScrollView>(up);
  if (!outer) { return; }
  const ui::Point o = outer->contentOffset();
  const double i = inner.contentOffset().y;
  if (o.y < scrollh || i < 0) {
    // Outer at 50, inner at 12, scrollh 200: the outer goes to 62.
    outer->setContentOffset(ui::Point{o.x, o.y + i});
    inner.setContentOffset(ui::Point{0, 0});
  }
}

}  // namespace RVProductScrollHandOff
