/*
 * Keeps a table of handlers by name and runs them now or later on the main run loop. Delayed
 * performs look the name up when they fire, so a handler replaced in the meantime is the one
 * called.
 */
#include "Platform/base/Object.hpp"

namespace base {

void Object::answer(std::string name, Handler handler) {
  handlers_[std::move(name)] = std::move(handler);
}

bool Object::answers(std::string_view name) const {
  return handlers_.find(name) != handlers_.end();
}

void Object::perform(std::string_view name, const Value& argument) {
  auto it = handlers_.find(name);
  if (it == handlers_.end()) { return; }
  auto keep = weak_from_this().lock();  // the handler may drop the last owner
  // Called through a copy, since the handler may replace its own table entry by calling answer.
  auto handler = it->second;
  handler(argument);
}

void Object::performAfterDelay(std::string name, Value argument, double seconds) {
  std::erase_if(delayed_, [](const auto& entry) { return entry.second.isCancelled(); });
  // A weak pointer keeps a pending perform from prolonging the object's life.
  std::weak_ptr<Object> weak = weak_from_this();
  auto handle = RunLoop::main().postDelayed(seconds, [weak, name, argument] {
    if (auto self = weak.lock()) { self->perform(name, argument); }
  });
  delayed_.emplace(std::move(name), handle);
}

void Object::cancelPerforms(std::string_view name) {
  auto [begin, end] = delayed_.equal_range(name);
  for (auto it = begin; it != end; ++it) { it->second.cancel(); }
  delayed_.erase(begin, end);
}

}  // namespace base
