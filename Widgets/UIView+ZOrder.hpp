#pragma once

#include <memory>

namespace ui {
class View;
}  // namespace ui

/// A view's place among its superview's subviews (index 0 is the backmost). Moves
/// that would leave the list (one level up from the front, down from the back, a swap
/// with a view of another superview) and every move of a view without a superview do
/// nothing.
namespace ZOrder {

// 0 without a superview.
int getSubviewIndex(const ui::View& view);
void bringToFront(ui::View& view);
void sendToBack(ui::View& view);
// Exchanges the view with its neighbour above / below.
void bringOneLevelUp(ui::View& view);
void sendOneLevelDown(ui::View& view);
// False without a superview.
bool isInFront(const ui::View& view);
bool isAtBack(const ui::View& view);
// Exchanges the two views' places; both must share the receiver's superview.
void swapDepthsWithView(ui::View& view, const ui::View& other);

}  // namespace ZOrder
