/*
 * Builds target-action pairs and delivers them to a callable, a named target or the responder
 * chain. The target is held weakly, so a pair does not keep it alive.
 */
#include "Platform/ui/Action.hpp"

#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/Responder.hpp"

namespace ui {

TargetAction makeTargetAction(const std::shared_ptr<const void>& target, std::string action,
                              std::function<void(const std::shared_ptr<base::Object>& sender)> call) {
  TargetAction pair;
  pair.target = target;
  pair.targetIdentity = target.get();
  // Kept apart because a weak pointer looks expired both for a null target and for one that has
  // died; sendTargetAction drops only the latter.
  pair.hasTarget = target != nullptr;
  pair.action = std::move(action);
  pair.call = std::move(call);
  return pair;
}

TargetAction makeTargetAction(const std::shared_ptr<base::Object>& target, std::string action) {
  TargetAction pair;
  pair.target = target;
  pair.targetIdentity = target.get();
  pair.hasTarget = target != nullptr;
  pair.byName = target;
  pair.action = std::move(action);
  return pair;
}

void sendTargetAction(const TargetAction& pair, const std::shared_ptr<base::Object>& sender) {
  if (pair.hasTarget && pair.target.expired()) { return; }
  if (pair.call) {
    pair.call(sender);
    return;
  }
  if (pair.hasTarget) {
    if (auto target = pair.byName.lock()) { target->perform(pair.action); }
    return;
  }
  std::shared_ptr<Responder> handler;
  // The first responder's chain goes first; the sender's chain is tried only when that yields no
  // handler.
  if (auto first = Keyboard::firstResponder()) { handler = first->targetForAction(pair.action); }
  if (!handler) {
    if (auto responder = std::dynamic_pointer_cast<Responder>(sender)) {
      handler = responder->targetForAction(pair.action);
    }
  }
  if (handler) { handler->perform(pair.action); }
}

}  // namespace ui
