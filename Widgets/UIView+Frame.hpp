#pragma once

#include "Platform/ui/Geometry.hpp"
#include "Widgets/UIView+Position.hpp"

#include <memory>

namespace ui {
class View;
}  // namespace ui

/// Edges, sizes and centres of a view, and the screen's content area. The fourteen
/// frame accessors are the same functions as Position's (one behaviour each); the
/// centres and the screen areas are only here.
namespace Frame {

using Position::bottom;
using Position::height;
using Position::left;
using Position::right;
using Position::setBottom;
using Position::setHeight;
using Position::setLeft;
using Position::setOrigin;
using Position::setRight;
using Position::setSize;
using Position::setTop;
using Position::setWidth;
using Position::top;
using Position::width;

double centerX(const ui::View& view);
double centerY(const ui::View& view);
// Moves the centre along one axis; the other coordinate and the size are kept.
void setCenterX(ui::View& view, double x);
void setCenterY(ui::View& view, double y);

// The content area below the status and navigation bars: origin (0, 0), the width of
// the main screen's application frame and its height less 64 (20 + 44).
ui::Rect mainFrame();
// The main screen's application frame.
ui::Rect fullScreenBound();
// A plain view with the frame of mainFrame().
std::shared_ptr<ui::View> initWithMainFrame();

}  // namespace Frame
