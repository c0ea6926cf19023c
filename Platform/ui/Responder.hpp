#pragma once

#include "Platform/base/Object.hpp"
#include "Platform/ui/Touch.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

/// Something that can take part in event handling: it has a next responder (a view's
/// controller or superview, a window's application), may hold the input focus (the
/// first responder, one for the whole process) and gets the touches that no one below
/// it handled. Views, controllers, windows and the application derive from it.
class Responder : public base::Object {
 public:
  static constexpr base::ClassInfo kClass{"Responder", &base::Object::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // The next object up the chain, or null at its end.
  virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

  // Focus. becomeFirstResponder asks canBecomeFirstResponder, then the current first
  // responder's canResignFirstResponder; false when either refuses. Asking again while
  // first gives true and changes nothing. resignFirstResponder on an object that is not
  // first gives true. Focus moves post the keyboard notifications (see Keyboard).
  virtual bool canBecomeFirstResponder() { return false; }
  virtual bool canResignFirstResponder() { return true; }
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  // Whether holding the focus brings up the keyboard (text fields and text views).
  virtual bool showsKeyboard() const { return false; }

  // Touches. Unhandled touches travel up the chain: the default passes them on to the
  // next responder.
  virtual void touchesBegan(const std::vector<Touch>& touches, const Event& event);
  virtual void touchesMoved(const std::vector<Touch>& touches, const Event& event);
  virtual void touchesEnded(const std::vector<Touch>& touches, const Event& event);
  virtual void touchesCancelled(const std::vector<Touch>& touches, const Event& event);

  // The first object from this one up the chain that answers `action` by name, or null.
  std::shared_ptr<Responder> targetForAction(std::string_view action);

  // Called on a controller around the layout pass of its root view (see
  // View::setViewController): before and after the view's layoutSubviews.
  virtual void viewWillLayoutSubviewsHook() {}
  virtual void viewDidLayoutSubviewsHook() {}

 protected:
  Responder() = default;

  // Called by the focus machinery after the focus arrived or left; `forced` is set
  // when the focus was taken away without asking (endEditing(true), removal from the
  // tree). Text fields report editing begin and end here.
  virtual void didBecomeFirstResponder() {}
  virtual void didResignFirstResponder(bool forced) { (void)forced; }

  friend class Keyboard;
};

}  // namespace ui
