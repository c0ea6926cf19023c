/*
 * Moves a view up and down among its siblings by its index in the superview's subview list. The
 * index-based calls first run place(), which searches the list linearly by address and returns the
 * superview together with the index, so one empty check covers a missing superview. They then ask
 * that superview to exchange two positions. Moving to the front or back needs no index and goes
 * straight to the superview with a shared pointer to the view.
 */
#include "Platform/ui/View.hpp"
#include "Widgets/UIView+ZOrder.hpp"

#include <optional>
#include <utility>

namespace ZOrder {

namespace {

std::optional<size_t> indexIn(const ui::View& superview, const ui::View& view) {
  const auto& subviews = superview.subviews();
  for (size_t i = 0; i < subviews.size(); ++i) {
    if (subviews[i].get() == &view) { return i; }
  }
  return std::nullopt;
}

// The superview and the view's index in it; nothing without a superview.
std::optional<std::pair<std::shared_ptr<ui::View>, size_t>> place(const ui::View& view) {
  auto superview = view.superview();
  if (!superview) { return std::nullopt; }
  auto index = indexIn(*superview, view);
  if (!index) { return std::nullopt; }
  return std::make_pair(superview, *index);
}

}  // namespace

int getSubviewIndex(const ui::View& view) {
  auto at = place(view);
  return at ? static_cast<int>(at->second) : 0;
}

void bringToFront(ui::View& view) {
  if (auto superview = view.superview()) { superview->bringSubviewToFront(base::weakSelf(&view).lock()); }
}

void sendToBack(ui::View& view) {
  if (auto superview = view.superview()) { superview->sendSubviewToBack(base::weakSelf(&view).lock()); }
}

void bringOneLevelUp(ui::View& view) {
  auto at = place(view);
  // With 3 subviews the front view has index 2, and 2 + 1 >= 3 returns before index 3 is named.
  if (!at || at->second + 1 >= at->first->subviews().size()) { return; }
  at->first->exchangeSubviewAtIndex(at->second, at->second + 1);
}

void sendOneLevelDown(ui::View& view) {
  auto at = place(view);
  // The index is unsigned, so 0 - 1 would wrap to a huge position instead of -1.
  if (!at || at->second == 0) { return; }
  at->first->exchangeSubviewAtIndex(at->second, at->second - 1);
}

bool isInFront(const ui::View& view) {
  auto at = place(view);
  return at && at->second + 1 == at->first->subviews().size();
}

bool isAtBack(const ui::View& view) {
  auto at = place(view);
  return at && at->second == 0;
}

void swapDepthsWithView(ui::View& view, const ui::View& other) {
  auto at = place(view);
  if (!at) { return; }
  auto otherIndex = indexIn(*at->first, other);
  if (!otherIndex) { return; }
  at->first->exchangeSubviewAtIndex(at->second, *otherIndex);
}

}  // namespace ZOrder
