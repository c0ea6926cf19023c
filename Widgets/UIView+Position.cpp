/*
 * Reads and writes view frames, sums positions up the superview chain, and places subviews in a
 * parent. The setters copy the frame, change one part and set the whole frame again. The adding
 * functions build on those accessors: they compute the place from the sizes of both views, move
 * the subview and then add it. That place is not kept up to date, so a later resize needs a new
 * placement.
 */
#include "Platform/ui/Application.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "Platform/ui/View.hpp"
#include "Widgets/UIView+Position.hpp"

namespace Position {

double left(const ui::View& view) {
  return view.frame().x();
}
double top(const ui::View& view) {
  return view.frame().y();
}
double right(const ui::View& view) {
  return view.frame().x() + view.frame().width();
}
double bottom(const ui::View& view) {
  return view.frame().y() + view.frame().height();
}
double width(const ui::View& view) {
  return view.frame().width();
}
double height(const ui::View& view) {
  return view.frame().height();
}

void setLeft(ui::View& view, double x) {
  ui::Rect frame = view.frame();
  frame.origin.x = x;
  view.setFrame(frame);
}

void setTop(ui::View& view, double y) {
  ui::Rect frame = view.frame();
  frame.origin.y = y;
  view.setFrame(frame);
}

void setRight(ui::View& view, double x) {
  ui::Rect frame = view.frame();
  // The left edge follows from the width: a view 100 wide with its right edge at 300 starts at
  // 200. Set the width first when changing both, since setWidth keeps the left edge.
  frame.origin.x = x - frame.width();
  view.setFrame(frame);
}

void setBottom(ui::View& view, double y) {
  ui::Rect frame = view.frame();
  frame.origin.y = y - frame.height();
  view.setFrame(frame);
}

void setWidth(ui::View& view, double width) {
  ui::Rect frame = view.frame();
  frame.size.width = width;
  view.setFrame(frame);
}

void setHeight(ui::View& view, double height) {
  // The origin stays, so the bottom edge moves.
  ui::Rect frame = view.frame();
  frame.size.height = height;
  view.setFrame(frame);
}

void setOrigin(ui::View& view, ui::Point origin) {
  ui::Rect frame = view.frame();
  frame.origin = origin;
  view.setFrame(frame);
}

void setSize(ui::View& view, ui::Size size) {
  ui::Rect frame = view.frame();
  frame.size = size;
  view.setFrame(frame);
}

ui::Point origin(const ui::View& view) {
  return view.frame().origin;
}
ui::Size size(const ui::View& view) {
  return view.frame().size;
}

namespace {

// Adds up `edge` over the view and its superviews, less the scroll offsets along the way.
template <class Edge, class Offset>
double sumUpTheChain(const ui::View& view, Edge edge, Offset offset) {
  double sum = 0;
  std::shared_ptr<ui::View> hold;  // keeps each superview alive while it is read
  for (const ui::View* v = &view; v != nullptr; v = hold.get()) {
    sum += edge(*v);
    // Scrolled content appears shifted back by the offset: a view at 10 in a scroll view at 64
    // that is scrolled by 30 adds up to 10 + 64 - 30 = 44.
    if (auto scroll = dynamic_cast<const ui::ScrollView*>(v)) { sum -= offset(scroll->contentOffset()); }
    // The superview is fetched through v before the old holder is released, and the loop then
    // takes v from the new one.
    hold = v->superview();
  }
  return sum;
}

}  // namespace

double screenLeft(const ui::View& view) {
  return sumUpTheChain(
      view, [](const ui::View& v) { return left(v); }, [](ui::Point offset) { return offset.x; });
}

double screenTop(const ui::View& view) {
  double y = sumUpTheChain(
      view, [](const ui::View& v) { return top(v); }, [](ui::Point offset) { return offset.y; });
  // Taken off once, after the sum: 44 with a 20-point status bar gives 24.
  return y - ui::Application::sharedApplication()->statusBarFrame().height();
}

ui::Rect screenFrame(const ui::View& view) {
  // Only the origin is converted; the size is the view's own.
  return ui::Rect(screenLeft(view), screenTop(view), width(view), height(view));
}

double centerHorizontalWithSubView(const ui::View& view, const ui::View& subview) {
  // A subview 100 wide in a view 300 wide goes to 150 - 50 = 100. A subview wider than the view
  // gets a negative value and sticks out equally on both sides.
  return width(view) / 2 - width(subview) / 2;
}

double centerVerticalWithSubView(const ui::View& view, const ui::View& subview) {
  return height(view) / 2 - height(subview) / 2;
}

ui::Point centerWithSubView(const ui::View& view, const ui::View& subview) {
  return {centerHorizontalWithSubView(view, subview), centerVerticalWithSubView(view, subview)};
}

void addSubViewToCenter(ui::View& view, const std::shared_ptr<ui::View>& subview) {
  if (!subview) { return; }
  // Only sizes enter the computation, so the subview needs no superview yet; its size must be
  // final.
  setOrigin(*subview, centerWithSubView(view, *subview));
  view.addSubview(subview);
}

void addSubViewToHorizontalCenter(ui::View& view, const std::shared_ptr<ui::View>& subview) {
  if (!subview) { return; }
  // Only the horizontal place changes; the caller sets the top.
  setLeft(*subview, centerHorizontalWithSubView(view, *subview));
  view.addSubview(subview);
}

void addSubViewToVerticalCenter(ui::View& view, const std::shared_ptr<ui::View>& subview) {
  if (!subview) { return; }
  setTop(*subview, centerVerticalWithSubView(view, *subview));
  view.addSubview(subview);
}

void addSubViewToLeftAlign(ui::View& view, const std::shared_ptr<ui::View>& subview) {
  if (!subview) { return; }
  setLeft(*subview, 0);
  view.addSubview(subview);
}

void addSubViewToRightAlign(ui::View& view, const std::shared_ptr<ui::View>& subview) {
  if (!subview) { return; }
  // A subview 80 wide in a view 320 wide gets its left edge at 240, so the right edges meet.
  setLeft(*subview, width(view) - width(*subview));
  view.addSubview(subview);
}

void addSubViewToTopAlign(ui::View& view, const std::shared_ptr<ui::View>& subview) {
  if (!subview) { return; }
  setTop(*subview, 0);
  view.addSubview(subview);
}

void addSubViewToBottomAlign(ui::View& view, const std::shared_ptr<ui::View>& subview) {
  if (!subview) { return; }
  // A height of 50 in a view 200 high puts the top at 150.
  setTop(*subview, height(view) - height(*subview));
  view.addSubview(subview);
}

}  // namespace Position
