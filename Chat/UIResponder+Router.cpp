#include "Chat/UIResponder+Router.hpp"
#include "Platform/ui/Responder.hpp"

namespace Router {

void EventHandler::routerEventWithName(const std::string& name, const RouterUserInfo& userInfo) {
  // Only responders take part in the chain; a handler that is not one ends the event.
  if (auto* responder = dynamic_cast<ui::Responder*>(this)) { passToNextResponder(*responder, name, userInfo); }
}

void routerEventWithName(ui::Responder& responder, const std::string& name, const RouterUserInfo& userInfo) {
  if (auto* handler = dynamic_cast<EventHandler*>(&responder)) {
    handler->routerEventWithName(name, userInfo);
    return;
  }
  passToNextResponder(responder, name, userInfo);
}

void passToNextResponder(const ui::Responder& responder, const std::string& name, const RouterUserInfo& userInfo) {
  // Walks up without recursion: a long chain of plain views is common (bubble, content
  // view, cell, table, controller's view ...).
  std::shared_ptr<ui::Responder> next = responder.nextResponder();
  while (next) {
    if (auto* handler = dynamic_cast<EventHandler*>(next.get())) {
      handler->routerEventWithName(name, userInfo);
      return;
    }
    next = next->nextResponder();
  }
}

}  // namespace Router
