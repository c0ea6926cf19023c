/*
 * Turns the down, move, up and cancel of one finger into calls on gesture recognisers and on the
 * view that was hit. touchDown builds a Sequence holding the touch, the view and the recognisers
 * that accept it; the later phases update that touch and deliver it, recognisers first. A
 * recogniser asks through its arbiter whether it may go ahead, and the answer can fail its rivals
 * or cut the view off in the middle of a delivery. Lifting or cancelling ends in finish, which
 * drops the sequence and resets the recognisers.
 */
#include "Platform/ui/TouchDispatcher.hpp"

#include "Platform/base/Clock.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/GestureRecognizer.hpp"
#include "Platform/ui/View.hpp"

#include <cmath>
#include <vector>

namespace ui {

namespace {

constexpr double kMultiTapInterval = 0.35;
constexpr double kMultiTapDistance = 20;

// Recognisers in other states have finished or failed, and get no more of this touch.
bool active(const GestureRecognizer& recognizer) {
  auto s = recognizer.state();
  return s == GestureState::possible || s == GestureState::began || s == GestureState::changed;
}

// One consenting delegate is enough, whichever side it belongs to.
bool together(GestureRecognizer& a, GestureRecognizer& b) {
  auto da = a.delegate();
  auto db = b.delegate();
  return (da && da->shouldRecognizeSimultaneously(a, b)) || (db && db->shouldRecognizeSimultaneously(b, a));
}

}  // namespace

struct TouchDispatcher::Sequence {
  Touch touch;
  std::shared_ptr<View> view;
  std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
  // Not owning: it points at an entry of recognizers, which keeps it alive as long as the
  // sequence.
  GestureRecognizer* winner = nullptr;
  bool viewGetsTouches = true;

  Event event() const { return Event{{touch}, touch.timestamp}; }

  // Decides whether `recognizer` may begin or recognise now, and what that does to the
  // others and to the view.
  bool arbitrate(GestureRecognizer& recognizer) {
    // A later recogniser may join only if it can run together with the winner. The first winner
    // keeps its place even then.
    if (winner && winner != &recognizer && !together(*winner, recognizer)) { return false; }
    if (!winner) { winner = &recognizer; }
    for (auto& other : recognizers) {
      // Only recognisers still waiting are failed; one that has already begun is left alone.
      if (other.get() != &recognizer && other->state() == GestureState::possible && !together(recognizer, *other)) {
        other->failForDispatch();
      }
    }
    if (recognizer.cancelsTouchesInView() && viewGetsTouches) {
      // Cleared before the call, so that the view is cancelled only once. The copy leaves the
      // sequence's own touch in its real phase for the recognisers still following it.
      viewGetsTouches = false;
      Touch cancelled = touch;
      cancelled.phase = TouchPhase::cancelled;
      view->touchesCancelled({cancelled}, Event{{cancelled}, cancelled.timestamp});
    }
    return true;
  }
};

TouchDispatcher::TouchDispatcher(std::weak_ptr<View> root) : root_(std::move(root)) {}

TouchDispatcher::~TouchDispatcher() {
  if (sequence_) { touchCancel(); }
}

std::shared_ptr<View> TouchDispatcher::touchedView() const {
  return sequence_ ? sequence_->view : nullptr;
}

bool TouchDispatcher::touchDown(Point point) {
  base::assertMainThread();
  if (sequence_) { touchCancel(); }
  auto root = root_.lock();
  if (!root) { return false; }
  double now = base::Clock::current().now();
  Event probe{{}, now};
  auto hit = root->hitTest(point, &probe);
  if (!hit) { return false; }

  // Counts from the last lift to this press: 0.3 seconds later and 10 points off in both
  // directions (about 14 in all) is quick, so a first tap is followed by a count of 2. A slower or
  // more distant press starts again at 1.
  bool quick = now - lastTapTime_ <= kMultiTapInterval &&
               std::hypot(point.x - lastTapPoint_.x, point.y - lastTapPoint_.y) <= kMultiTapDistance;
  auto sequence = std::make_shared<Sequence>();
  sequence->touch = Touch{hit, point, point, TouchPhase::began, quick ? lastTapCount_ + 1 : 1, now};
  sequence->view = hit;

  std::vector<std::shared_ptr<View>> chain;
  for (auto v = hit; v; v = v->superview()) { chain.push_back(v); }
  for (size_t i = 0; i < chain.size(); ++i) {
    for (auto& recognizer : chain[i]->gestureRecognizers()) {
      if (!recognizer->isEnabled()) { continue; }
      bool refused = false;
      // Asks each view below the recogniser's own, from the hit view upwards, and stops at the
      // first refusal. For the hit view's own recognisers (i is 0) nobody is asked.
      for (size_t j = 0; j < i && !refused; ++j) { refused = !chain[j]->gestureRecognizerShouldBegin(*recognizer); }
      if (refused) { continue; }
      auto delegate = recognizer->delegate();
      if (delegate && !delegate->shouldReceiveTouch(*recognizer, sequence->touch)) { continue; }
      sequence->recognizers.push_back(recognizer);
    }
  }
  // Weak because the sequence owns the recognisers that store this closure; a strong pointer would
  // make a cycle. Once the sequence is gone, the arbiter agrees to everything.
  std::weak_ptr<Sequence> weak = sequence;
  for (auto& recognizer : sequence->recognizers) {
    recognizer->reset();
    recognizer->setArbiterForDispatch([weak](GestureRecognizer& r) {
      auto s = weak.lock();
      return !s || s->arbitrate(r);
    });
  }
  // Stored before delivery, so that isTouching and touchedView already answer for this touch
  // inside the callbacks.
  sequence_ = sequence;

  Event event = sequence->event();
  for (auto& recognizer : sequence->recognizers) {
    // Tested just before each call, because a recogniser earlier in the loop may have won and
    // failed this one. The view's flag is read after the loop for the same reason.
    if (active(*recognizer)) { recognizer->touchesBegan({sequence->touch}, event); }
  }
  if (sequence->viewGetsTouches) { hit->touchesBegan({sequence->touch}, event); }
  return true;
}

void TouchDispatcher::touchMove(Point point) {
  // The local pointer keeps the sequence alive should a callback end the touch.
  auto sequence = sequence_;
  if (!sequence) { return; }
  Touch& touch = sequence->touch;
  touch.previousLocation = touch.location;
  touch.location = point;
  touch.phase = TouchPhase::moved;
  touch.timestamp = base::Clock::current().now();
  Event event = sequence->event();
  for (auto& recognizer : sequence->recognizers) {
    if (active(*recognizer)) { recognizer->touchesMoved({touch}, event); }
  }
  if (sequence->viewGetsTouches) { sequence->view->touchesMoved({touch}, event); }
}

void TouchDispatcher::touchUp(Point point) {
  auto sequence = sequence_;
  if (!sequence) { return; }
  Touch& touch = sequence->touch;
  touch.previousLocation = touch.location;
  touch.location = point;
  touch.phase = TouchPhase::ended;
  touch.timestamp = base::Clock::current().now();
  Event event = sequence->event();
  for (auto& recognizer : sequence->recognizers) {
    if (active(*recognizer)) { recognizer->touchesEnded({touch}, event); }
  }
  if (sequence->viewGetsTouches) { sequence->view->touchesEnded({touch}, event); }
  // Remembered for the next touchDown to count taps. A cancelled touch leaves these values as they
  // were.
  lastTapPoint_ = point;
  lastTapTime_ = touch.timestamp;
  lastTapCount_ = touch.tapCount;
  finish();
}

void TouchDispatcher::touchCancel() {
  auto sequence = sequence_;
  if (!sequence) { return; }
  Touch& touch = sequence->touch;
  touch.phase = TouchPhase::cancelled;
  touch.timestamp = base::Clock::current().now();
  Event event = sequence->event();
  for (auto& recognizer : sequence->recognizers) {
    if (active(*recognizer)) { recognizer->touchesCancelled({touch}, event); }
  }
  if (sequence->viewGetsTouches) { sequence->view->touchesCancelled({touch}, event); }
  finish();
}

void TouchDispatcher::finish() {
  // Moved out first, so that no touch is down any more while the recognisers reset.
  auto sequence = std::move(sequence_);
  sequence_.reset();
  if (!sequence) { return; }
  for (auto& recognizer : sequence->recognizers) { recognizer->reset(); }
}

}  // namespace ui
