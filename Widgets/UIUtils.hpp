#pragma once

#include "Platform/ui/Geometry.hpp"
#include "Platform/ui/Image.hpp"

#include <memory>
#include <string_view>

namespace ui {
class NavigationController;
class TextField;
class ViewController;
}  // namespace ui

/// Navigation for places that hold no navigation controller of their own (list pages,
/// cells, handler blocks), the return-key chain of text fields, and two images.
/// Class methods only; main thread only.
class UIUtils {
 public:
  UIUtils() = delete;

  // The selected tab's navigation controller of the application delegate's main tab bar
  // controller; null before there is one or when the selected tab is not a navigation
  // controller.
  static std::shared_ptr<ui::NavigationController> currentNavCtr();
  // The top controller while the key window's root is a navigation controller (the
  // login screen's, the city list's); null otherwise, so null while the main tab bar is
  // the root.
  static std::shared_ptr<ui::ViewController> currentViewController();

  // Pops the key window's root navigation controller, animated, to the lowest
  // controller of that class (subclasses included). Nothing happens when none is, or
  // the root is not a navigation controller.
  static void popToViewContorllerWithClass(std::string_view className);
  // Pops `count` screens off the key window's root navigation controller, animated.
  // Nothing happens unless 0 <= count < the number of screens, or when the root is not
  // a navigation controller.
  static void popToViewContorllerWithCount(int count);

  // Return-key chain: pressing return in `field` gives the focus to the next field. The
  // first form links to the text field tagged one higher in the same superview (nothing
  // when there is none); linking a field again replaces its link. Fields are held
  // weakly: a link to a field that is gone does nothing.
  static void nextBecomeFirstResponderWithCurrentTextField(const std::shared_ptr<ui::TextField>& field);
  static void nextBecomeFirstResponderWithCurrentTextField(const std::shared_ptr<ui::TextField>& field,
                                                           const std::shared_ptr<ui::TextField>& nextField);

  // The image with the middle between the cap insets stretched; null for null.
  static ui::ImagePtr stretchImage(const ui::ImagePtr& image, ui::EdgeInsets capInsets);
  // A placeholder picture of the rect's size at scale 1: the stretched
  // "default_picture_bg.png" drawn into the rect, "default_picture_crossbeam.png"
  // (98 × 76) in the middle.
  static ui::ImagePtr getDefaultImageWithFrame(const ui::Rect& rect);
};
