#pragma once

#include "Platform/ui/View.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Button;
class Label;

/// What alerts and action sheets share: a title, buttons by index, showing (registered
/// on the application, so tests find it, and laid out in screen coordinates above the
/// key window) and pressing a button: the delegate hears clicked, then will-dismiss;
/// the panel leaves the screen; did-dismiss follows on the run loop. The buttons are
/// real Button subviews, made when the panel shows (before will-present), so a delegate
/// can restyle them; tapping one presses it.
class ModalAlert : public View {
 public:
  static constexpr long kNoButton = -1;

  static constexpr base::ClassInfo kClass{"ModalAlert", &View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  // Appends; answers the new button's index.
  long addButtonWithTitle(std::string title);
  long numberOfButtons() const { return static_cast<long>(buttonTitles_.size()); }
  // "" for an index out of range.
  std::string buttonTitleAtIndex(long index) const;
  const std::vector<std::string>& buttonTitles() const { return buttonTitles_; }
  // The first button with that title, or kNoButton.
  long indexOfButtonWithTitle(std::string_view title) const;
  long cancelButtonIndex() const { return cancelIndex_; }
  void setCancelButtonIndex(long index) { cancelIndex_ = index; }
  bool isVisible() const { return visible_; }

  // What a tap on button `index` does; ignored while not visible, out of range or when
  // the button is disabled.
  void pressButtonAtIndex(long index);
  // Dismissal from code: no clicked call; will- and did-dismiss with the index.
  void dismissWithClickedButtonIndex(long index, bool animated);
  // The button views, by index (empty until shown).
  const std::vector<std::shared_ptr<Button>>& buttonViews() const { return buttonViews_; }

  // Shows a dimming layer under the panel when rendered.
  virtual bool dimsBackground() const { return true; }
  // A modal panel takes every touch while it is up; another (a menu) lets a touch
  // outside it through, after touchedOutside().
  virtual bool isModal() const { return true; }
  virtual void touchedOutside() {}

 protected:
  ModalAlert();
  // Subclasses tell their delegates.
  virtual void notifyClicked(long index) { (void)index; }
  virtual void notifyWillPresent() {}
  virtual void notifyDidPresent() {}
  virtual void notifyWillDismiss(long index) { (void)index; }
  virtual void notifyDidDismiss(long index) { (void)index; }
  // Builds the panel's subviews and frame for showing.
  virtual void buildPanel() = 0;
  // Registers, builds, will-present; did-present follows on the run loop.
  void present();
  // Makes a button view that presses `index` when tapped.
  std::shared_ptr<Button> makeButton(long index);
  std::vector<std::shared_ptr<Button>>& mutableButtonViews() { return buttonViews_; }
  virtual void willHide() {}

 private:
  void hide(long index, bool clicked);

  std::string title_;
  std::vector<std::string> buttonTitles_;
  long cancelIndex_ = kNoButton;
  bool visible_ = false;
  std::vector<std::shared_ptr<Button>> buttonViews_;
};

}  // namespace ui
