/*
 * Decides at each hit test whether the scroll view may page, from the class of the view under the
 * finger.
 */
#include "Widgets/RVScrollView.hpp"

#include "Platform/base/Value.hpp"
#include "Platform/ui/Device.hpp"
#include "Platform/ui/PanGestureRecognizer.hpp"

namespace {

bool isPagingFreeRow(const ui::View* view) {
  return view && (view->isKindOfClass("ChatListCell") || view->isKindOfClass("RVFriendCell"));
}

}  // namespace

std::shared_ptr<RVScrollView> RVScrollView::create(const ui::Rect& frame) {
  auto view = std::shared_ptr<RVScrollView>(new RVScrollView(frame));
  view->panGestureRecognizer();  // installs the pan, as ScrollView::create does
  return view;
}

std::shared_ptr<ui::View> RVScrollView::hitTest(ui::Point point, const ui::Event* event) {
  auto hit = ui::ScrollView::hitTest(point, event);
  // Compared as a number, since as text "10.0" would sort before "8.0".
  const bool before8 = base::Value(ui::Device::currentDevice()->systemVersion()).doubleValue() < 8.0;
  std::shared_ptr<ui::View> probe = hit ? hit->superview() : nullptr;
  if (before8 && probe) { probe = probe->superview(); }
  // Also turns paging back on after an earlier touch disabled it, including when nothing was hit.
  // The slider test must follow, or this line would undo it.
  setScrollEnabled(!isPagingFreeRow(probe.get()));
  if (hit && hit->isKindOfClass("Slider")) { setScrollEnabled(false); }
  return hit;
}
