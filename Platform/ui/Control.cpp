/*
 * Turns a view's touch callbacks into control events and runs the target-actions registered for
 * them. Each touch method updates the inside, tracking and highlighted flags before it sends
 * events, so an action reads the new state. The enabled, selected and highlighted setters call
 * stateDidChange only on a real change, which lets subclasses refresh there without repeated work.
 */
#include "Platform/ui/Control.hpp"

#include "Platform/ui/TapGestureRecognizer.hpp"

#include <algorithm>

namespace ui {

std::shared_ptr<Control> Control::create(const Rect& frame) {
  return std::shared_ptr<Control>(new Control(frame));
}

Control::Control(const Rect& frame) : View(frame) {}

void Control::setEnabled(bool enabled) {
  if (enabled_ == enabled) { return; }
  enabled_ = enabled;
  stateDidChange();
}

void Control::setSelected(bool selected) {
  if (selected_ == selected) { return; }
  selected_ = selected;
  stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) { return; }
  highlighted_ = highlighted;
  stateDidChange();
}

// The bits add up: highlighted and selected together give 1 | 4 = 5, and a control with no flag
// raised gives 0, which is kNormal.
unsigned Control::state() const {
  unsigned s = ControlState::kNormal;
  if (highlighted_) { s |= ControlState::kHighlighted; }
  if (!enabled_) { s |= ControlState::kDisabled; }
  if (selected_) { s |= ControlState::kSelected; }
  return s;
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment alignment) {
  horizontalAlignment_ = alignment;
  setNeedsLayout();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment alignment) {
  verticalAlignment_ = alignment;
  setNeedsLayout();
}

// ---- target-actions

void Control::addTarget(TargetAction pair, unsigned events) {
  if (events == 0) { return; }
  // The same target and action again only widens the events, as the original does.
  for (auto& r : registrations_) {
    if (r.pair.hasTarget == pair.hasTarget && r.pair.targetIdentity == pair.targetIdentity &&
        r.pair.action == pair.action) {
      // The pair keeps its place in the list, so the running order does not change. A pair
      // registered for touch-down (1) and added again for touch-up-inside (64) ends with 65.
      r.events |= events;
      r.pair = std::move(pair);
      return;
    }
  }
  registrations_.push_back({std::move(pair), events});
}

void Control::removeTarget(const void* target, std::string_view action, unsigned events) {
  for (auto& r : registrations_) {
    bool targetMatches = !target || r.pair.targetIs(target);
    bool actionMatches = action.empty() || r.pair.action == action;
    if (targetMatches && actionMatches) { r.events &= ~events; }
  }
  // Erased after the loop, because removing elements inside it would invalidate its iterators.
  std::erase_if(registrations_, [](const Registration& r) { return r.events == 0; });
}

std::vector<std::string> Control::actionsForTarget(const void* target, unsigned events) const {
  std::vector<std::string> actions;
  for (auto& r : registrations_) {
    // Null selects only the pairs registered without a target here, unlike in removeTarget, where
    // null matches every pair.
    bool targetMatches = target ? r.pair.targetIs(target) : !r.pair.hasTarget;
    if (targetMatches && (r.events & events)) { actions.push_back(r.pair.action); }
  }
  return actions;
}

unsigned Control::allControlEvents() const {
  unsigned all = 0;
  for (auto& r : registrations_) { all |= r.events; }
  return all;
}

void Control::sendActionsForControlEvents(unsigned events) {
  auto keep = self();
  auto registrations = registrations_;  // an action may add or remove pairs
  // Because this walks the copy, a pair removed by an earlier action still runs in this round, and
  // a pair added by one waits for the next event.
  for (auto& r : registrations) {
    if (r.events & events) { sendAction(r.pair); }
  }
}

void Control::sendAction(const TargetAction& pair) {
  sendTargetAction(pair, shared_from_this());
}

// ---- tracking

bool Control::beginTrackingWithTouch(const Touch& touch, const Event& event) {
  (void)touch;
  (void)event;
  return true;
}

bool Control::continueTrackingWithTouch(const Touch& touch, const Event& event) {
  (void)touch;
  (void)event;
  return true;
}

void Control::endTrackingWithTouch(const Touch& touch, const Event& event) {
  (void)touch;
  (void)event;
}

void Control::cancelTrackingWithEvent(const Event* event) {
  (void)event;
}

// For a control of 100 by 40 points, touches from -70 to 170 across and from -70 to 110 down count
// as inside.
bool Control::inside(const Touch& touch) const {
  Point p = touch.locationInView(this);
  return bounds().insetBy(-kTouchAllowance, -kTouchAllowance).contains(p);
}

void Control::touchesBegan(const std::vector<Touch>& touches, const Event& event) {
  if (touches.empty() || !enabled_) { return; }
  auto keep = self();
  const Touch& touch = touches.front();
  touchInside_ = true;
  // A false answer only switches off the continue, end and cancel hooks; highlighting and events
  // carry on for this touch.
  tracking_ = beginTrackingWithTouch(touch, event);
  setHighlighted(true);
  // Both bits go out in one call, so a pair registered for both runs once on a double tap.
  sendActionsForControlEvents(ControlEvent::kTouchDown | (touch.tapCount > 1 ? ControlEvent::kTouchDownRepeat : 0u));
}

void Control::touchesMoved(const std::vector<Touch>& touches, const Event& event) {
  if (touches.empty() || !enabled_) { return; }
  auto keep = self();
  const Touch& touch = touches.front();
  bool wasInside = touchInside_;
  touchInside_ = inside(touch);
  if (tracking_) { tracking_ = continueTrackingWithTouch(touch, event); }
  setHighlighted(touchInside_);
  unsigned events = touchInside_ ? ControlEvent::kTouchDragInside : ControlEvent::kTouchDragOutside;
  // Crossing the edge adds to the drag event instead of replacing it: leaving sends 8 | 32 = 40.
  if (wasInside != touchInside_) {
    events |= touchInside_ ? ControlEvent::kTouchDragEnter : ControlEvent::kTouchDragExit;
  }
  sendActionsForControlEvents(events);
}

void Control::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
  if (touches.empty()) { return; }
  auto keep = self();
  const Touch& touch = touches.front();
  touchInside_ = inside(touch);
  if (tracking_) { endTrackingWithTouch(touch, event); }
  tracking_ = false;
  setHighlighted(false);
  // Tested only after the flags are cleared, so a control disabled in mid-touch does not stay
  // highlighted or tracking.
  if (!enabled_) { return; }
  sendActionsForControlEvents(touchInside_ ? ControlEvent::kTouchUpInside : ControlEvent::kTouchUpOutside);
  // Reset after the actions have run, so that they can still read isTouchInside.
  touchInside_ = false;
}

void Control::touchesCancelled(const std::vector<Touch>& touches, const Event& event) {
  (void)touches;
  auto keep = self();
  if (tracking_) { cancelTrackingWithEvent(&event); }
  tracking_ = false;
  touchInside_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(ControlEvent::kTouchCancel);
}

std::shared_ptr<View> Control::hitTest(Point point, const Event* event) {
  // Answering null before the base search rules out the control's subviews as well.
  if (!enabled_) { return nullptr; }
  return View::hitTest(point, event);
}

bool Control::gestureRecognizerShouldBegin(const GestureRecognizer& recognizer) const {
  // The control's own single tap wins over a tap recogniser further up the tree.
  auto* tap = dynamic_cast<const TapGestureRecognizer*>(&recognizer);
  // Refuses only a single tap that belongs to another view while this control is enabled; a double
  // tap, or a tap recogniser on the control itself, may begin.
  return !(enabled_ && tap && tap->numberOfTapsRequired() == 1 && recognizer.view().get() != this);
}

}  // namespace ui
