#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/base/RunLoop.hpp"
#include "Platform/base/Value.hpp"

namespace base {

/// Messages by name: a class declares the names it answers ("clickNearMate:") and
/// their handlers; others ask answers(name) and perform(name, value).
class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;
  bool answers(std::string_view name) const;
  // Does nothing when the name is not answered.
  void perform(std::string_view name, const Value& argument = {});
  // Performs later on the main run loop unless the object is gone or the perform cancelled.
  void performAfterDelay(std::string name, Value argument, double seconds);
  void cancelPerforms(std::string_view name);
  virtual std::string className() const { return "Object"; }

 protected:
  Object() = default;
  using Handler = std::function<void(const Value&)>;
  // Handlers are owned by the object, so capturing `this` in them is safe.
  void answer(std::string name, Handler handler);

 private:
  std::map<std::string, Handler, std::less<>> handlers_;
  std::multimap<std::string, CancelHandle, std::less<>> delayed_;
};

// A weak pointer to `self` as its own type, for blocks that may outlive it.
template <class T>
std::weak_ptr<T> weakSelf(T* self) {
  return std::static_pointer_cast<T>(self->shared_from_this());
}

}  // namespace base
