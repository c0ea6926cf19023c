#pragma once

#include "Platform/base/RunLoop.hpp"
#include "Platform/base/Value.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace base {

/// A class's name and its base class, written once per class as
///   static constexpr base::ClassInfo kClass{"View", &Responder::kClass};
///   const base::ClassInfo& classInfo() const override { return kClass; }
/// so that className() and isKindOfClass() cannot disagree.
struct ClassInfo {
  std::string_view name;
  const ClassInfo* base = nullptr;

  // True for this class and each of its bases.
  constexpr bool isKindOf(std::string_view other) const {
    for (const ClassInfo* c = this; c; c = c->base) {
      if (c->name == other) { return true; }
    }
    return false;
  }
};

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
  static constexpr ClassInfo kClass{"Object"};
  // The most derived class's entry; every subclass overrides it (see ClassInfo).
  virtual const ClassInfo& classInfo() const { return kClass; }
  std::string className() const { return std::string(classInfo().name); }
  // True when this object is of the class named or derives from it ("View" for a Button).
  bool isKindOfClass(std::string_view name) const { return classInfo().isKindOf(name); }

 protected:
  Object() = default;
  using Handler = std::function<void(const Value&)>;
  // Handlers are owned by the object, so capturing `this` in them is safe.
  void answer(std::string name, Handler handler);

 private:
  std::map<std::string, Handler, std::less<>> handlers_;
  std::multimap<std::string, CancelHandle, std::less<>> delayed_;
};

// A weak pointer to `self` as its own type, for blocks that may outlive it; the one way
// to reach self as a pointer (`weakSelf(this).lock()` keeps it alive for a call). Empty
// while the object is still being made.
template <class T>  // T's root class derives from std::enable_shared_from_this
std::weak_ptr<T> weakSelf(T* self) {
  return std::static_pointer_cast<T>(self->weak_from_this().lock());
}

}  // namespace base
