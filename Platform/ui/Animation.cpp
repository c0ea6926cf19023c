// The View class's animation calls: end states at once, completions on the clock.

#include "Platform/base/ResetRegistry.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/AnimationLog.hpp"
#include "Platform/ui/View.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The registered reset turns animations on again, so a test that switched them off does not affect
// the next one.
bool& enabledFlag() {
  static bool enabled = true;
  base::registerResetForTesting("ui::View animations enabled", [] { View::setAnimationsEnabled(true); });
  return enabled;
}

// Even with zero seconds the completion goes through the run loop instead of being called here. It
// is told true, also when animations are disabled.
void finishLater(double seconds, unsigned options, std::function<void(bool)> completion) {
  // A repeating animation never ends on its own, so its completion never runs.
  if (!completion || (options & AnimationOption::kRepeat)) { return; }
  base::RunLoop::main().postDelayed(seconds, [completion = std::move(completion)] { completion(true); });
}

double sane(double seconds) {
  return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

}  // namespace

void View::animateWithDuration(double duration, const std::function<void()>& animations,
                               std::function<void(bool finished)> completion) {
  animateWithDuration(duration, 0, 0, animations, std::move(completion));
}

// The record is made before the block runs, so nested animations are logged after the outer one,
// and it holds the times as given, not the corrected ones. The enabled flag is also read first: a
// block that changes it does not alter its own completion time.
void View::animateWithDuration(double duration, double delay, unsigned options, const std::function<void()>& animations,
                               std::function<void(bool finished)> completion) {
  base::assertMainThread();
  bool animated = areAnimationsEnabled();
  AnimationLog::record({AnimationLog::Kind::animation, duration, delay, options, animated, {}, {}});
  if (animations) { animations(); }
  finishLater(animated ? sane(delay) + sane(duration) : 0, options, std::move(completion));
}

// Damping and velocity have no effect on the end state or the timing, and are not logged.
void View::animateWithDuration(double duration, double delay, double dampingRatio, double velocity, unsigned options,
                               const std::function<void()>& animations, std::function<void(bool finished)> completion) {
  (void)dampingRatio;
  (void)velocity;
  animateWithDuration(duration, delay, options, animations, std::move(completion));
}

void View::transitionWithView(const std::shared_ptr<View>& view, double duration, unsigned options,
                              const std::function<void()>& animations, std::function<void(bool finished)> completion) {
  base::assertMainThread();
  bool animated = areAnimationsEnabled();
  AnimationLog::record({AnimationLog::Kind::transition, duration, 0, options, animated, {}, view});
  if (animations) { animations(); }
  finishLater(animated ? sane(duration) : 0, options, std::move(completion));
}

// Without a superview or a new view nothing is swapped, yet the transition is still logged and the
// completion still scheduled.
void View::transitionFromView(const std::shared_ptr<View>& from, const std::shared_ptr<View>& to, double duration,
                              unsigned options, std::function<void(bool finished)> completion) {
  auto super = from ? from->superview() : nullptr;
  transitionWithView(
      super ? super : from, duration, options,
      [&] {
        if (!super || !to) { return; }
        auto& siblings = super->subviews();
        // The new view goes in at the old one's index before the old one leaves: [a, from, b]
        // becomes [a, to, from, b], then [a, to, b].
        size_t index = static_cast<size_t>(std::find(siblings.begin(), siblings.end(), from) - siblings.begin());
        super->insertSubview(to, index);
        from->removeFromSuperview();
      },
      std::move(completion));
}

void View::setAnimationsEnabled(bool enabled) {
  enabledFlag() = enabled;
}

bool View::areAnimationsEnabled() {
  return enabledFlag();
}

// Puts back the earlier value instead of true, so nested calls stay disabled until the outermost
// one ends.
void View::performWithoutAnimation(const std::function<void()>& actions) {
  bool was = areAnimationsEnabled();
  setAnimationsEnabled(false);
  if (actions) { actions(); }
  setAnimationsEnabled(was);
}

}  // namespace ui
