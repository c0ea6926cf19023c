#include "Platform/ui/Layer.hpp"

#include "Platform/ui/AnimationLog.hpp"
#include "Platform/ui/View.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

Layer::~Layer() {
  // The view is going away: pending ends must not touch this layer any more. The stop
  // callbacks are not called from a destructor.
  for (auto& [key, running] : animations_) { running.end.cancel(); }
}

AffineTransform Layer::transform() const {
  return view_.transform();
}

void Layer::setTransform(const AffineTransform& transform) {
  view_.setTransform(transform);
}

double Layer::opacity() const {
  return view_.alpha();
}

void Layer::setOpacity(double opacity) {
  view_.setAlpha(opacity);
}

void Layer::addAnimation(LayerAnimation animation, std::string key) {
  if (key.empty()) { key = "animation-" + std::to_string(++unnamed_); }
  removeAnimationForKey(key);
  auto owner = base::weakSelf(&view_).lock();  // null while the view is being made
  AnimationLog::record({AnimationLog::Kind::layer, animation.duration, 0, 0, true, key, owner});
  bool endless = !std::isfinite(animation.repeatCount) || animation.repeatCount >= 1e6;
  double total = std::max(0.0, animation.duration) * std::max(1.0, animation.repeatCount);
  Running running{std::move(animation), {}};
  if (!endless) {
    // The layer cancels this task when it goes away, so `this` is alive when it runs.
    running.end = base::RunLoop::main().postDelayed(total, [this, key] { finish(key, true); });
  }
  animations_[key] = std::move(running);
}

void Layer::finish(const std::string& key, bool finished) {
  auto it = animations_.find(key);
  if (it == animations_.end()) { return; }
  it->second.end.cancel();
  auto didStop = std::move(it->second.animation.didStop);
  if (finished && !it->second.animation.removedOnCompletion) {
    it->second.animation.didStop = nullptr;
  } else {
    animations_.erase(it);
  }
  if (didStop) { didStop(finished); }
}

const LayerAnimation* Layer::animationForKey(std::string_view key) const {
  auto it = animations_.find(key);
  return it == animations_.end() ? nullptr : &it->second.animation;
}

std::vector<std::string> Layer::animationKeys() const {
  std::vector<std::string> keys;
  for (auto& [key, running] : animations_) { keys.push_back(key); }
  return keys;
}

void Layer::removeAnimationForKey(std::string_view key) {
  auto it = animations_.find(key);
  if (it == animations_.end()) { return; }
  std::string name = it->first;  // finish() erases the entry that holds the key
  finish(name, false);
}

void Layer::removeAllAnimations() {
  for (auto& key : animationKeys()) { finish(key, false); }
}

}  // namespace ui
