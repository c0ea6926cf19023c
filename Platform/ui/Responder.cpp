/*
 * Sends focus changes to Keyboard and passes touches and action lookups up the nextResponder
 * chain. No focus state is kept here; isFirstResponder compares against what Keyboard reports.
 */
#include "Platform/ui/Responder.hpp"

#include "Platform/ui/Keyboard.hpp"

namespace ui {

bool Responder::becomeFirstResponder() {
  return Keyboard::moveFocus(this, /*forced=*/false);
}

// Moving the focus to null would take it from whoever holds it, so an object that is not first
// returns early.
bool Responder::resignFirstResponder() {
  if (!isFirstResponder()) { return true; }
  return Keyboard::moveFocus(nullptr, /*forced=*/false);
}

bool Responder::isFirstResponder() const {
  return Keyboard::firstResponder().get() == this;
}

void Responder::touchesBegan(const std::vector<Touch>& touches, const Event& event) {
  if (auto next = nextResponder()) { next->touchesBegan(touches, event); }
}

void Responder::touchesMoved(const std::vector<Touch>& touches, const Event& event) {
  if (auto next = nextResponder()) { next->touchesMoved(touches, event); }
}

void Responder::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
  if (auto next = nextResponder()) { next->touchesEnded(touches, event); }
}

void Responder::touchesCancelled(const std::vector<Touch>& touches, const Event& event) {
  if (auto next = nextResponder()) { next->touchesCancelled(touches, event); }
}

// The search starts with this object itself; the shared pointer keeps each responder alive while
// it is asked.
std::shared_ptr<Responder> Responder::targetForAction(std::string_view action) {
  auto responder = base::weakSelf(this).lock();
  while (responder) {
    if (responder->answers(action)) { return responder; }
    responder = responder->nextResponder();
  }
  return nullptr;
}

}  // namespace ui
