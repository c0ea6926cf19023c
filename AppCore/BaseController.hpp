#pragma once

#include "Platform/ui/Color.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/TextField.hpp"
#include "Platform/ui/ViewController.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The base of the app's screens: the theme's background and colours, a light status
/// bar over an opaque navigation bar, and the behaviour every form shares: the view
/// slides up so the field being edited stays above the keyboard, the Next return key
/// moves to the field tagged one higher, a tap outside the fields closes the keyboard.
///
/// Screens make themselves the delegate of their fields (`field->setDelegate(
/// base::weakSelf(this))`) and override the hooks they need; every hook is virtual.
class BaseController : public ui::ViewController,
                       public ui::TextFieldDelegate,
                       public ui::NavigationControllerDelegate {
 public:
  static std::shared_ptr<BaseController> create();

  static constexpr base::ClassInfo kClass{"BaseController", &ui::ViewController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // The theme's colours as they were when the view loaded; nothing where the theme has
  // none.
  const std::optional<ui::Color>& themeColor() const { return themeColor_; }
  const std::optional<ui::Color>& themeBtnColor() const { return themeBtnColor_; }
  const std::optional<ui::Color>& themeBorderColor() const { return themeBorderColor_; }
  double themeBorderWidth() const { return themeBorderWidth_; }
  // From the keyboard's did-show until its will-hide, while the screen is about to
  // appear or shown. Forms that move their own views read it.
  bool keyboardIsVisible() const { return keyboardIsVisible_; }
  // The last field that began editing, or null.
  const std::shared_ptr<ui::TextField>& oldTextField() const { return oldTextField_; }

  void viewDidLoad() override;
  // The view's background and the colours above, from the current theme.
  virtual void initTheme();
  ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::lightContent; }
  // Kept for screens that call them; they do nothing.
  static void hideNav() {}
  static void showNav() {}

  // Keyboard notifications are followed only between these two, so a screen in the
  // background does not move with someone else's keyboard. Disappearing also closes
  // the keyboard of the last edited field.
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  virtual void keyboardDidShow();
  virtual void keyboardDidHide();

  // Slides the view up so the field clears the keyboard (see the .cpp for the numbers).
  void textFieldDidBeginEditing(ui::TextField& field) override;
  // A field with the Next return key moves on (textFieldNext); any other closes the
  // keyboard after textFieldReturn. Always true.
  bool textFieldShouldReturn(ui::TextField& field) override;
  // Focuses the text field tagged one higher in the field's superview; closes the
  // keyboard when there is none (the form's last field).
  virtual void textFieldNext(ui::TextField& field);
  // The done key of a field without Next; does nothing here.
  virtual void textFieldReturn(ui::TextField& field);
  bool shouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                     const std::string& replacement) override;
  // Puts the view back at its resting place once the keyboard has gone; while focus
  // moves between fields the keyboard stays and so does the view.
  void textFieldDidEndEditing(ui::TextField& field) override;
  // The view's resting top: 64 under a shown navigation bar, else 0.
  virtual double getToOffset() const;

  // A tap that reaches the screen (outside the fields) closes the keyboard.
  void touchesBegan(const std::vector<ui::Touch>& touches, const ui::Event& event) override;

  // The view 49 points shorter / taller (the tab bar's height).
  void hideTabbar();
  void showTabbar();

  // Hooks screens override; each does nothing here unless said otherwise.
  // Page hooks of the segment container: build the page's views inside `frame` (the
  // page's bounds, called once when the pages are laid out), and load or refresh the
  // page's data whenever it becomes the current page.
  virtual void UIInitWithFrame(const ui::Rect& frame);
  virtual void subReloadData();
  // Called while the screen is on screen, from its will-appear step to its
  // will-disappear step (Widgets/UIViewController+WQFramework.hpp registers them).
  virtual void appWillEnterForegroundNotification();
  virtual void appDidEnterBackgroundNotification();
  // The actions of the bar buttons made by Widgets/UIViewController+NavigationItem.hpp.
  // leftItemClick pops this screen, animated, when its navigation controller holds more
  // than one; on the bottom screen (or outside a navigation controller) it does nothing.
  virtual void leftItemClick(const std::shared_ptr<base::Object>& sender);
  virtual void rightItemClick(const std::shared_ptr<base::Object>& sender);

 protected:
  BaseController();

 private:
  void stopObservingKeyboard();

  std::optional<ui::Color> themeColor_;
  std::optional<ui::Color> themeBtnColor_;
  std::optional<ui::Color> themeBorderColor_;
  double themeBorderWidth_ = 1.0;
  bool keyboardIsVisible_ = false;
  std::shared_ptr<ui::TextField> oldTextField_;
};
