/*
 * Keeps a tree of views and carries size changes, layout, drawing and touches through it.
 * Superviews own their subviews and the link back up is weak, so code that climbs the tree holds
 * each ancestor while using it. Marking a view flags it and its ancestors and queues it; at the
 * end of the run-loop turn the queued views are reduced to their roots, which are laid out and
 * then drawn from the top down. The queue is shared by all views and has no lock; inserting and
 * removing assert the main thread.
 */
#include "Platform/ui/View.hpp"

#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/GestureRecognizer.hpp"
#include "Platform/ui/GraphicsContext.hpp"
#include "Platform/ui/Keyboard.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

struct PassQueue {
  std::vector<std::weak_ptr<base::Object>> pending;
  base::Subscription endOfTurn;
  double contentScale = 2;
};

PassQueue& passes() {
  static auto* q = new PassQueue;  // process-wide, never destroyed
  return *q;
}

// Splits `delta` between the flexible parts of one axis in proportion to their
// lengths, equally when those are all zero.
void share(double delta, const bool flexible[3], const double lengths[3], double out[3]) {
  double total = 0;
  int count = 0;
  for (int i = 0; i < 3; ++i) {
    out[i] = 0;
    if (flexible[i]) {
      total += lengths[i];
      ++count;
    }
  }
  if (count == 0) { return; }
  for (int i = 0; i < 3; ++i) {
    if (!flexible[i]) { continue; }
    // Two flexible lengths of zero and a delta of 10 get 5 each. The total is tested by magnitude
    // because a margin is negative when a view sticks out of its superview.
    out[i] = std::abs(total) > 1e-9 ? delta * lengths[i] / total : delta / count;
  }
}

}  // namespace

std::shared_ptr<View> View::create(const Rect& frame) {
  return std::shared_ptr<View>(new View(frame));
}

View::View(const Rect& frame) : layer_(*this) {
  Rect f = frame.standardized();
  center_ = f.center();
  bounds_ = Rect(0, 0, f.width(), f.height());
}

View::~View() = default;

// ---- geometry

Rect View::frame() const {
  // The bounds' origin plays no part, so scrolling the contents leaves the frame alone. The rect
  // is built around zero so that the transform turns and scales about the centre.
  Size size = bounds_.size;
  Rect local(-size.width / 2, -size.height / 2, size.width, size.height);
  if (transform_.isIdentity()) { return local.offsetBy(center_.x, center_.y); }
  return transform_.apply(local).offsetBy(center_.x, center_.y);
}

// Writes the new size straight to bounds_, not through setBounds, so an override of setBounds
// isn't told. A move that keeps the size marks nothing for layout.
void View::setFrame(const Rect& frame) {
  Rect f = frame.standardized();
  center_ = f.center();
  Size size = f.size;
  if (!transform_.isIdentity()) {
    // Only a scaling transform has a well-defined untransformed size; for others the
    // size stays and only the centre moves.
    if (transform_.b == 0 && transform_.c == 0 && transform_.a != 0 && transform_.d != 0) {
      // The frame is the size after scaling: a frame 200 wide under a scale of 2 gives bounds 100
      // wide. A mirroring transform has a negative factor, hence abs.
      size = {size.width / std::abs(transform_.a), size.height / std::abs(transform_.d)};
    } else {
      size = bounds_.size;
    }
  }
  Size old = bounds_.size;
  bounds_.size = size;
  if (old != size) { boundsSizeChanged(old); }
}

void View::setBounds(const Rect& bounds) {
  Size old = bounds_.size;
  bounds_ = bounds;
  if (old != bounds_.size) { boundsSizeChanged(old); }
}

void View::boundsSizeChanged(Size oldSize) {
  // Subviews are autoresized at once while layoutSubviews waits for the pass, so the frames it
  // sets later win.
  if (autoresizesSubviews_) { resizeSubviews(oldSize); }
  setNeedsLayout();
  if (contentMode_ == ContentMode::redraw) { setNeedsDisplay(); }
}

void View::resizeSubviews(Size oldSize) {
  // Iterates over a copy because setFrame is virtual and an override may change the list.
  auto subviews = subviews_;
  for (auto& subview : subviews) { subview->autoresize(oldSize, bounds_.size); }
}

void View::autoresize(Size oldSuperSize, Size newSuperSize) {
  unsigned mask = autoresizingMask_;
  if (mask == Autoresizing::kNone) { return; }
  Rect f = frame();
  double x = f.x(), y = f.y(), w = f.width(), h = f.height();
  {
    const bool flexible[3] = {(mask & Autoresizing::kFlexibleLeftMargin) != 0,
                              (mask & Autoresizing::kFlexibleWidth) != 0,
                              (mask & Autoresizing::kFlexibleRightMargin) != 0};
    // The three lengths add up to the old superview width. If that grows from 100 to 200 and a
    // left margin of 20 is fixed while width 60 and right margin 20 are flexible, they gain 75 and
    // 25: x stays 20, the width becomes 135 and the right margin 45.
    const double lengths[3] = {f.minX(), f.width(), oldSuperSize.width - f.maxX()};
    double out[3];
    share(newSuperSize.width - oldSuperSize.width, flexible, lengths, out);
    x += out[0];
    w += out[1];
  }
  {
    const bool flexible[3] = {(mask & Autoresizing::kFlexibleTopMargin) != 0,
                              (mask & Autoresizing::kFlexibleHeight) != 0,
                              (mask & Autoresizing::kFlexibleBottomMargin) != 0};
    const double lengths[3] = {f.minY(), f.height(), oldSuperSize.height - f.maxY()};
    double out[3];
    share(newSuperSize.height - oldSuperSize.height, flexible, lengths, out);
    y += out[0];
    h += out[1];
  }
  // A shrinking superview can take more than there is: a flexible width of 60 that loses 80 ends
  // at 0, not at -20.
  setFrame(Rect(x, y, std::max(0.0, w), std::max(0.0, h)));
}

// ---- tree

bool View::isDescendantOfView(const View* view) const {
  if (!view) { return false; }
  const View* v = this;
  std::shared_ptr<View> hold;
  while (v) {
    if (v == view) { return true; }
    hold = v->superview();
    v = hold.get();
  }
  return false;
}

std::shared_ptr<View> View::root() const {
  auto top = std::const_pointer_cast<View>(base::weakSelf(this).lock());
  while (top) {
    auto up = top->superview();
    if (!up) { break; }
    top = up;
  }
  return top;
}

std::shared_ptr<View> View::window() const {
  auto top = root();
  return top && top->isWindow() ? top : nullptr;
}

// Tells a whole subtree, each view before its subviews. Callers run it with after false before the
// tree changes and with after true once it has. The list is copied because the hooks may add or
// remove subviews.
void View::notifyWindowChange(View& view, const std::shared_ptr<View>& oldWindow,
                              const std::shared_ptr<View>& newWindow, bool after) {
  (void)oldWindow;
  if (after) {
    view.didMoveToWindow();
  } else {
    view.willMoveToWindow(newWindow);
  }
  auto subviews = view.subviews_;
  for (auto& subview : subviews) { notifyWindowChange(*subview, oldWindow, newWindow, after); }
}

void View::addSubview(const std::shared_ptr<View>& view) {
  insertAt(view, subviews_.size());
}

void View::insertSubview(const std::shared_ptr<View>& view, size_t index) {
  insertAt(view, index);
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  insertAt(view, it == subviews_.end() ? subviews_.size() : static_cast<size_t>(it - subviews_.begin()) + 1);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  insertAt(view, it == subviews_.end() ? 0 : static_cast<size_t>(it - subviews_.begin()));
}

// All the ways of adding a view end here. The will hooks run while the view is still in its old
// place, the did hooks once superview_ and the new list agree. Window hooks are sent only when the
// window differs, so a move within one window sends just the superview ones.
void View::insertAt(const std::shared_ptr<View>& view, size_t index) {
  base::assertMainThread();
  if (!view || isDescendantOfView(view.get())) { return; }
  auto keep = view;
  auto me = self();
  auto oldSuper = view->superview();
  if (oldSuper == me) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    size_t from = static_cast<size_t>(it - subviews_.begin());
    subviews_.erase(it);
    // The index counts places before the removal. Adding a again to [a, b, c] asks for 3, which
    // becomes 2 and gives [b, c, a].
    if (from < index) { --index; }
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), view);
    return;
  }
  // A view without a superview is its own root.
  auto oldWindow = oldSuper ? view->window() : (view->isWindow() ? view : nullptr);
  auto newWindow = window();
  view->willMoveToSuperview(me);
  if (oldWindow != newWindow) { notifyWindowChange(*view, oldWindow, newWindow, /*after=*/false); }
  if (oldSuper) {
    oldSuper->willRemoveSubview(view);
    view->detachFromSuperview();
    oldSuper->setNeedsLayout();
  }
  view->superview_ = me;
  // Clamped this late because the hooks above may have changed the list since the caller worked
  // out the index.
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
  if (oldWindow != newWindow) { notifyWindowChange(*view, oldWindow, newWindow, /*after=*/true); }
  view->didMoveToSuperview();
  didAddSubview(view);
  setNeedsLayout();
  view->setNeedsLayout();
  // A view with a pending draw has its own flag set, which would stop a walk started there, so the
  // walk starts at this view. Layout needs no such step, as setNeedsLayout has just marked this
  // view itself.
  if (view->subtreeNeedsDisplay_) {
    markAncestorsNeedDisplay();
    schedule(*view);
  }
}

// Only undoes the two links; the callers send the hooks around it. The list may have held the last
// reference, so keep holds the view until superview_ is reset.
void View::detachFromSuperview() {
  auto super = superview();
  if (!super) { return; }
  auto& siblings = super->subviews_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; });
  auto keep = it != siblings.end() ? *it : nullptr;
  if (it != siblings.end()) { siblings.erase(it); }
  superview_.reset();
}

void View::removeFromSuperview() {
  base::assertMainThread();
  if (!superview()) { return; }
  // Held for the whole call, as the superview's list may be the last owner and hooks still run
  // after the detach.
  auto me = self();
  auto focused = std::dynamic_pointer_cast<View>(Keyboard::firstResponder());
  if (focused && focused->isDescendantOfView(this)) { Keyboard::resignFocus(/*forced=*/true); }
  auto super = superview();  // the focus callbacks may have moved this view already
  if (!super) { return; }
  // Read before the detach, since window() climbs through superview_ and would later stop at this
  // view.
  auto oldWindow = window();
  super->willRemoveSubview(me);
  willMoveToSuperview(nullptr);
  if (oldWindow) { notifyWindowChange(*this, oldWindow, nullptr, /*after=*/false); }
  detachFromSuperview();
  if (oldWindow) { notifyWindowChange(*this, oldWindow, nullptr, /*after=*/true); }
  didMoveToSuperview();
  super->setNeedsLayout();
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
  auto it = std::find(subviews_.begin(), subviews_.end(), view);
  if (it == subviews_.end()) { return; }
  // Rotating keeps the order of the others: bringing a forward turns [a, b, c] into [b, c, a].
  std::rotate(it, it + 1, subviews_.end());
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
  auto it = std::find(subviews_.begin(), subviews_.end(), view);
  if (it == subviews_.end()) { return; }
  std::rotate(subviews_.begin(), it, it + 1);
}

void View::exchangeSubviewAtIndex(size_t index1, size_t index2) {
  if (index1 >= subviews_.size() || index2 >= subviews_.size()) { return; }
  std::swap(subviews_[index1], subviews_[index2]);
}

std::shared_ptr<View> View::viewWithTag(int tag) {
  // Tags start as 0, so a search for 0 answers with the receiver unless its own tag was changed.
  if (tag_ == tag) { return self(); }
  for (auto& subview : subviews_) {
    if (auto found = subview->viewWithTag(tag)) { return found; }
  }
  return nullptr;
}

Color View::tintColor() const {
  if (tintColor_) { return *tintColor_; }
  if (auto super = superview()) { return super->tintColor(); }
  return Color::fromRGB(0, 122, 255);
}

// ---- layout and display passes

void View::schedule(View& view) {
  // One queue entry serves a view however often it is marked before the pass.
  if (view.scheduled_) { return; }
  auto weak = view.weak_from_this();
  if (weak.expired()) { return; }  // still being made; create() callers lay out explicitly
  view.scheduled_ = true;
  auto& q = passes();
  q.pending.push_back(std::move(weak));
  if (!q.endOfTurn.active()) {
    q.endOfTurn = base::RunLoop::main().addEndOfTurnObserver([] { View::runPendingPasses(); });
  }
}

void View::runPendingPasses() {
  auto& q = passes();
  // A pass may mark more views (a layout that resizes subviews, a draw that adds
  // them); those run in a further round of the same turn, up to a bound that keeps a
  // view that always marks itself from hanging the loop.
  for (int round = 0; round < 16 && !q.pending.empty(); ++round) {
    auto batch = std::move(q.pending);
    // A moved-from vector has no promised contents, so it is emptied before the passes add to it
    // again.
    q.pending.clear();
    std::vector<std::shared_ptr<View>> roots;
    // Views marked together mostly share a superview (a map's thousands of pins): its
    // root is looked up once. Nothing here changes the tree.
    std::shared_ptr<View> lastSuper, lastTop;
    for (auto& weak : batch) {
      auto object = weak.lock();
      if (!object) { continue; }
      auto view = std::static_pointer_cast<View>(object);
      // Cleared before the pass, so a view marked during it can join the next round. Views left
      // after the last round keep their flag and their place in the queue for a later run.
      view->scheduled_ = false;
      auto super = view->superview();
      if (!super || super != lastSuper) {
        lastTop = view->root();
        lastSuper = std::move(super);
      }
      const auto& top = lastTop;
      if (std::find(roots.begin(), roots.end(), top) == roots.end()) { roots.push_back(top); }
    }
    // Every tree is laid out before any is drawn, so draw gets the bounds that layout left.
    for (auto& top : roots) { top->layoutIfNeeded(); }
    for (auto& top : roots) { top->displayIfNeeded(); }
  }
}

// A view marked already has its ancestors marked as well, or lies under a pass that
// has yet to reach it: the walk up stops there. Adding thousands of subviews to one
// view then walks up once, not once per subview.
void View::markAncestorsNeedLayout() {
  if (subtreeNeedsLayout_) { return; }
  std::shared_ptr<View> v = self();
  while (v && !v->subtreeNeedsLayout_) {
    v->subtreeNeedsLayout_ = true;
    v = v->superview();
  }
}

void View::markAncestorsNeedDisplay() {
  if (subtreeNeedsDisplay_) { return; }
  std::shared_ptr<View> v = self();
  while (v && !v->subtreeNeedsDisplay_) {
    v->subtreeNeedsDisplay_ = true;
    v = v->superview();
  }
}

void View::setNeedsLayout() {
  needsLayout_ = true;
  // No shared pointer owns the view while its constructor runs, so there is no self() to start the
  // walk from and nothing to queue. The flags are enough: insertAt marks and queues the view when
  // it joins a tree.
  if (weak_from_this().expired()) {
    subtreeNeedsLayout_ = true;
    return;
  }
  markAncestorsNeedLayout();
  schedule(*this);
}

void View::layoutIfNeeded() {
  if (!needsLayout_ && !subtreeNeedsLayout_) { return; }
  auto keep = self();
  // The flags are cleared before the work, not after it, so a mark made by a hook or by
  // layoutSubviews survives and is not lost.
  subtreeNeedsLayout_ = false;
  if (needsLayout_) {
    needsLayout_ = false;
    auto controller = controller_.lock();
    if (controller) { controller->viewWillLayoutSubviewsHook(); }
    layoutSubviews();
    if (controller) { controller->viewDidLayoutSubviewsHook(); }
  }
  // Copied after layoutSubviews, so subviews it adds are laid out in this same pass.
  auto subviews = subviews_;
  for (auto& subview : subviews) { subview->layoutIfNeeded(); }
}

Size View::sizeThatFits(Size size) const {
  (void)size;
  return bounds_.size;
}

void View::sizeToFit() {
  Size size = sizeThatFits(bounds_.size);
  Rect f = frame();
  setFrame(Rect(f.origin, size));
}

void View::setNeedsDisplay() {
  needsDisplay_ = true;
  if (weak_from_this().expired()) {
    subtreeNeedsDisplay_ = true;
    return;
  }
  markAncestorsNeedDisplay();
  schedule(*this);
}

void View::setNeedsDisplayInRect(const Rect& rect) {
  (void)rect;  // the whole view is drawn again
  setNeedsDisplay();
}

void View::displayIfNeeded() {
  if (!needsDisplay_ && !subtreeNeedsDisplay_) { return; }
  auto keep = self();
  subtreeNeedsDisplay_ = false;
  if (needsDisplay_) {
    needsDisplay_ = false;
    // A very large view (a long content view) draws at a lower resolution rather than
    // asking for hundreds of megabytes.
    constexpr double kMaxPixels = 16.0 * 1024 * 1024;
    double scale = contentScale();
    double area = std::max(1.0, bounds_.width() * bounds_.height());
    // Pixels grow with the square of the scale, hence the root. A view of 1000 by 20000 points at
    // scale 2 would need 80 million pixels; the scale drops to about 0.92, which gives the 16.8
    // million allowed.
    if (area * scale * scale > kMaxPixels) { scale = std::sqrt(kMaxPixels / area); }
    LazyCurrentContext context(bounds_.size, /*opaque=*/false, scale);
    draw(bounds_);
    drawnContents_ = context.image();
  }
  auto subviews = subviews_;
  for (auto& subview : subviews) { subview->displayIfNeeded(); }
}

double View::contentScale() {
  return passes().contentScale;
}

// Takes effect at a view's next draw, as contents already drawn are not marked here. Zero and
// negative scales are ignored.
void View::setContentScale(double scale) {
  if (scale > 0) { passes().contentScale = scale; }
}

// ---- hit testing and conversion

std::shared_ptr<View> View::hitTest(Point point, const Event* event) {
  if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) { return nullptr; }
  if (!pointInside(point, event)) { return nullptr; }
  auto subviews = subviews_;
  // The last subview is the frontmost, so the search starts there. A point in this view's bounds
  // coordinates is what a subview's fromSuperview expects.
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
    if (auto hit = (*it)->hitTest((*it)->fromSuperview(point), event)) { return hit; }
  }
  return self();
}

bool View::pointInside(Point point, const Event* event) const {
  (void)event;
  return bounds_.contains(point);
}

Point View::toSuperview(Point point) const {
  // With bounds of origin (0, 50) and size 100 by 100, centre (50, 50) and no transform, the point
  // (10, 60) lies (-40, -40) from the middle of the bounds and lands at (10, 10).
  Point d{point.x - bounds_.midX(), point.y - bounds_.midY()};
  Point t = transform_.apply(d);
  return {center_.x + t.x, center_.y + t.y};
}

Point View::fromSuperview(Point point) const {
  Point d = transform_.inverted().apply(Point{point.x - center_.x, point.y - center_.y});
  return {d.x + bounds_.midX(), d.y + bounds_.midY()};
}

// Ends in the root's own bounds coordinates: the loop stops at the view without a superview, whose
// centre and transform are not applied.
Point View::toRoot(Point point) const {
  const View* v = this;
  std::shared_ptr<View> hold;
  while (auto super = v->superview()) {
    point = v->toSuperview(point);
    hold = super;
    v = hold.get();
  }
  return point;
}

// The way down starts at the root but the links lead up, so the climb is recorded and then applied
// backwards. The hold list keeps alive the ancestors that chain points to.
Point View::fromRoot(Point point) const {
  std::vector<const View*> chain;
  std::vector<std::shared_ptr<View>> hold;
  const View* v = this;
  while (auto super = v->superview()) {
    chain.push_back(v);
    hold.push_back(super);
    v = super.get();
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) { point = (*it)->fromSuperview(point); }
  return point;
}

Point View::convertPointToView(Point point, const View* view) const {
  Point inRoot = toRoot(point);
  return view ? view->fromRoot(inRoot) : inRoot;
}

Point View::convertPointFromView(Point point, const View* view) const {
  Point inRoot = view ? view->toRoot(point) : point;
  return fromRoot(inRoot);
}

namespace {

// Returns the upright box around the four converted corners, since a rotation tilts the rect: a 10
// by 10 square turned by 45 degrees gives a box about 14.1 wide and high. Starting from the
// infinities lets the first corner set all four limits.
template <class Convert>
Rect convertCorners(const Rect& rect, Convert&& convert) {
  Rect r = rect.standardized();
  Point corners[4] = {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.minX(), r.maxY()}, {r.maxX(), r.maxY()}};
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (Point c : corners) {
    Point p = convert(c);
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace

Rect View::convertRectToView(const Rect& rect, const View* view) const {
  return convertCorners(rect, [&](Point p) { return convertPointToView(p, view); });
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const {
  return convertCorners(rect, [&](Point p) { return convertPointFromView(p, view); });
}

// ---- responder chain

std::shared_ptr<Responder> View::nextResponder() const {
  if (auto controller = controller_.lock()) { return controller; }
  return superview();
}

bool View::endEditing(bool force) {
  auto focused = std::dynamic_pointer_cast<View>(Keyboard::firstResponder());
  if (!focused || !focused->isDescendantOfView(this)) { return true; }
  if (force) {
    Keyboard::resignFocus(/*forced=*/true);
  } else {
    focused->resignFirstResponder();
  }
  // Asked again because an unforced request may be refused, and the focus may have passed to
  // another view in this tree.
  focused = std::dynamic_pointer_cast<View>(Keyboard::firstResponder());
  return !focused || !focused->isDescendantOfView(this);
}

// ---- gesture recognisers

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  if (!recognizer) { return; }
  auto owner = recognizer->view();
  if (owner.get() == this) { return; }
  // The old owner lets go first, because its removal resets view_ and would wipe the new link if
  // it came later.
  if (owner) { owner->removeGestureRecognizer(recognizer); }
  recognizers_.push_back(recognizer);
  recognizer->view_ = self();
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  auto it = std::find(recognizers_.begin(), recognizers_.end(), recognizer);
  if (it == recognizers_.end()) { return; }
  // The argument may refer to the list's own element, which erase overwrites or destroys; this
  // copy keeps the recogniser for the two steps after it.
  auto keep = *it;
  recognizers_.erase(it);
  keep->view_.reset();
  keep->reset();
}

}  // namespace ui
