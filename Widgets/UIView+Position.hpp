#pragma once

#include "Platform/ui/Geometry.hpp"

#include <memory>

namespace ui {
class View;
}  // namespace ui

/// Places views by edges and sizes instead of whole frames, finds where a view sits on
/// the screen, and centres or aligns a subview while adding it. Nothing is stored:
/// every call reads or writes the view's frame at that moment. The fourteen frame
/// accessors here are also reachable as Frame:: (UIView+Frame.hpp); these are the ones.
namespace Position {

double left(const ui::View& view);
double top(const ui::View& view);
double right(const ui::View& view);
double bottom(const ui::View& view);
double width(const ui::View& view);
double height(const ui::View& view);
// The setters keep the size (the view moves) unless they set it.
void setLeft(ui::View& view, double x);
void setTop(ui::View& view, double y);
// The right / bottom edge moves to x / y.
void setRight(ui::View& view, double x);
void setBottom(ui::View& view, double y);
void setWidth(ui::View& view, double width);
void setHeight(ui::View& view, double height);
void setOrigin(ui::View& view, ui::Point origin);
void setSize(ui::View& view, ui::Size size);

ui::Point origin(const ui::View& view);
ui::Size size(const ui::View& view);

// Where the view's left / top edge is on the screen: the origins of the view and all
// its superviews (the window included) added up, less the content offset of every
// scroll view among them; screenTop also less the status bar's height. A view without
// a superview counts alone.
double screenLeft(const ui::View& view);
double screenTop(const ui::View& view);
ui::Rect screenFrame(const ui::View& view);

// The x / y / origin at which `subview` is centred in `view`'s own coordinates.
double centerHorizontalWithSubView(const ui::View& view, const ui::View& subview);
double centerVerticalWithSubView(const ui::View& view, const ui::View& subview);
ui::Point centerWithSubView(const ui::View& view, const ui::View& subview);

// Place `subview` (size kept), then add it as `view`'s frontmost subview.
void addSubViewToCenter(ui::View& view, const std::shared_ptr<ui::View>& subview);
void addSubViewToHorizontalCenter(ui::View& view, const std::shared_ptr<ui::View>& subview);
void addSubViewToVerticalCenter(ui::View& view, const std::shared_ptr<ui::View>& subview);
void addSubViewToLeftAlign(ui::View& view, const std::shared_ptr<ui::View>& subview);
void addSubViewToRightAlign(ui::View& view, const std::shared_ptr<ui::View>& subview);
void addSubViewToTopAlign(ui::View& view, const std::shared_ptr<ui::View>& subview);
void addSubViewToBottomAlign(ui::View& view, const std::shared_ptr<ui::View>& subview);

}  // namespace Position
