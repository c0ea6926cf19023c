/*
 * Keeps the state of one gesture, the touch it follows and the targets told about it. The touch
 * handlers record the first touch they are given. setState asks the delegate and the arbiter
 * before a gesture goes from possible to began or ended, and then sends the actions. reset and
 * failForDispatch write the state directly and so send none.
 */
#include "Platform/ui/GestureRecognizer.hpp"

#include "Platform/ui/View.hpp"

#include <algorithm>

namespace ui {

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(TargetAction pair) {
  targets_.push_back(std::move(pair));
}

void GestureRecognizer::removeTarget(const void* target, std::string_view action) {
  std::erase_if(targets_, [&](const TargetAction& pair) {
    // A null target or an empty action matches everything, so passing both removes all pairs.
    bool targetMatches = !target || pair.targetIs(target);
    bool actionMatches = action.empty() || pair.action == action;
    return targetMatches && actionMatches;
  });
}

void GestureRecognizer::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled && (state_ == GestureState::began || state_ == GestureState::changed)) {
    setState(GestureState::cancelled);
  }
}

Point GestureRecognizer::locationInView(const View* view) const {
  return touch_.locationInView(view);
}

void GestureRecognizer::touchesBegan(const std::vector<Touch>& touches, const Event& event) {
  (void)event;
  if (!touches.empty()) { touch_ = touches.front(); }
  touching_ = true;
}

void GestureRecognizer::touchesMoved(const std::vector<Touch>& touches, const Event& event) {
  (void)event;
  if (!touches.empty()) { touch_ = touches.front(); }
}

void GestureRecognizer::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
  (void)event;
  if (!touches.empty()) { touch_ = touches.front(); }
  touching_ = false;
}

void GestureRecognizer::touchesCancelled(const std::vector<Touch>& touches, const Event& event) {
  (void)event;
  if (!touches.empty()) { touch_ = touches.front(); }
  touching_ = false;
  if (state_ == GestureState::began || state_ == GestureState::changed) {
    setState(GestureState::cancelled);
  } else if (state_ == GestureState::possible) {
    setState(GestureState::failed);
  }
}

void GestureRecognizer::reset() {
  state_ = GestureState::possible;
  touching_ = false;
  touch_ = Touch{};
  arbiter_ = nullptr;
}

void GestureRecognizer::failForDispatch() {
  if (state_ == GestureState::possible) { state_ = GestureState::failed; }
}

void GestureRecognizer::setState(GestureState state) {
  // An action may drop the last other owner; this keeps the object alive until the call returns,
  // and requires that a shared_ptr owns it.
  auto keep = shared_from_this();
  if (state_ == GestureState::possible && (state == GestureState::began || state == GestureState::ended)) {
    auto delegate = delegate_.lock();
    // The arbiter is asked only if the delegate has not refused; a refusal by either ends in
    // failed with no action sent.
    if ((delegate && !delegate->gestureRecognizerShouldBegin(*this)) || (arbiter_ && !arbiter_(*this))) {
      state_ = GestureState::failed;
      return;
    }
  }
  // Set before the actions go out, so that targets read the new state.
  state_ = state;
  if (state == GestureState::began || state == GestureState::changed || state == GestureState::ended ||
      state == GestureState::cancelled) {
    sendActions();
  }
}

void GestureRecognizer::sendActions() {
  auto keep = shared_from_this();
  auto targets = targets_;  // an action may add or remove targets
  for (auto& pair : targets) { sendTargetAction(pair, keep); }
}

}  // namespace ui
