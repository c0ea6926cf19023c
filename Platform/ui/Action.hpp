#pragma once

#include "Platform/base/Object.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

/// One registered target-action of a control or gesture recogniser: the target (held
/// weakly: once it is gone the pair does nothing), the action's name as the original
/// spelt its selector ("clickBtn:") so tests can read what is wired, and the call. With
/// no target the action travels the responder chain by name (see sendTargetAction).
struct TargetAction {
  std::weak_ptr<const void> target;
  const void* targetIdentity = nullptr;  // for lookups after the target is gone
  std::string action;
  // Empty for the by-name forms, which perform `action` on the target (or the chain).
  std::function<void(const std::shared_ptr<base::Object>& sender)> call;
  std::weak_ptr<base::Object> byName;  // the target of a by-name pair
  bool hasTarget = false;

  bool targetIs(const void* target) const { return hasTarget && targetIdentity == target; }
};

// A member function of the target that takes the sender, called on the target while it
// lives: `makeTargetAction(screen, "clickBtn:", &Screen::clickBtn)` with
// `void Screen::clickBtn(const std::shared_ptr<ui::Button>& sender)`. A sender of
// another class arrives as null.
template <class T, class Sender>
TargetAction makeTargetAction(const std::shared_ptr<T>& target, std::string action,
                              void (T::*method)(const std::shared_ptr<Sender>&)) {
  std::weak_ptr<T> weak = target;
  TargetAction pair;
  pair.target = weak;
  pair.targetIdentity = target.get();
  pair.hasTarget = target != nullptr;
  pair.action = std::move(action);
  pair.call = [weak, method](const std::shared_ptr<base::Object>& sender) {
    auto self = weak.lock();
    if (!self) { return; }
    ((*self).*method)(std::dynamic_pointer_cast<Sender>(sender));
  };
  return pair;
}

// A member function without arguments.
template <class T>
TargetAction makeTargetAction(const std::shared_ptr<T>& target, std::string action, void (T::*method)()) {
  std::weak_ptr<T> weak = target;
  TargetAction pair;
  pair.target = weak;
  pair.targetIdentity = target.get();
  pair.hasTarget = target != nullptr;
  pair.action = std::move(action);
  pair.call = [weak, method](const std::shared_ptr<base::Object>&) {
    if (auto self = weak.lock()) { ((*self).*method)(); }
  };
  return pair;
}

// A block standing for the target's method; `target` is only identity (and liveness).
TargetAction makeTargetAction(const std::shared_ptr<const void>& target, std::string action,
                              std::function<void(const std::shared_ptr<base::Object>& sender)> call);
// By name: the target answers `action` through base::Object (a null target: the
// first responder's chain, else the sender's chain, whoever answers first).
TargetAction makeTargetAction(const std::shared_ptr<base::Object>& target, std::string action);

// Runs one pair for `sender`.
void sendTargetAction(const TargetAction& pair, const std::shared_ptr<base::Object>& sender);

}  // namespace ui
