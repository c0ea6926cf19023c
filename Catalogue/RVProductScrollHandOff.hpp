#pragma once

namespace ui {
class ScrollView;
class View;
}  // namespace ui

/// How the product detail's inner lists share one vertical drag with the scroll view
/// around them: while the outer view has not yet scrolled by `scrollh`, or while the
/// inner one is pulled past its top, the inner offset moves the outer view and the inner
/// view stays at its top. The outer view is the third superview of `pageView` (page →
/// paging view → container → scroll view); without one nothing happens.
namespace RVProductScrollHandOff {

void handOff(ui::ScrollView& inner, const ui::View& pageView, double scrollh);

}  // namespace RVProductScrollHandOff
