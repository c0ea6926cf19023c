#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/Geometry.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class View;

/// Finds views in a tree by what they show or are called, and describes a tree, for
/// whatever drives the app from outside (screen tests, the automation channel, the
/// window host). Searches go depth first from the root in front-to-back order of
/// subviews; a match that is shown (no hidden ancestor) is preferred over a hidden one.
class ViewQuery {
 public:
  ViewQuery() = delete;

  // What a view shows as text: a label's text, a button's current title, a text field's
  // or text view's text (a field's placeholder when it is empty); "" otherwise.
  static std::string textOf(const View& view);
  // True when the view and all its ancestors are shown.
  static bool isShown(const View& view);
  // True when the view is shown and not fully transparent, with a non-empty frame.
  static bool isVisible(const View& view);
  // Enabled unless it is a disabled control.
  static bool isEnabled(const View& view);

  static std::vector<std::shared_ptr<View>> findAll(const std::shared_ptr<View>& root,
                                                    const std::function<bool(const View&)>& match);
  // Shown matches first, then hidden ones, each in tree order; null when none.
  static std::shared_ptr<View> preferShown(const std::vector<std::shared_ptr<View>>& found);

  // Empty text / id match nothing. Class names match subclasses ("Button" finds every button).
  static std::shared_ptr<View> findByText(const std::shared_ptr<View>& root, std::string_view text);
  static std::shared_ptr<View> findByAccessibilityId(const std::shared_ptr<View>& root, std::string_view id);
  static std::shared_ptr<View> findByTag(const std::shared_ptr<View>& root, int tag);
  static std::shared_ptr<View> findByClass(const std::shared_ptr<View>& root, std::string_view className);
  static std::vector<std::shared_ptr<View>> findAllByClass(const std::shared_ptr<View>& root,
                                                           std::string_view className);

  // The view's frame in the coordinates of `root` (its window when root is null).
  static Rect frameInRoot(const View& view, const View* root);
  // Where the coordinates of a tree's top view start on the screen: at the screen's origin
  // for a window, at its frame's origin for an alert or sheet (laid out in screen points
  // above the key window).
  static Point screenOrigin(const View& top);
  // The view's frame in screen points.
  static Rect frameOnScreen(const View& view);

  // The tree as indented text, one view per line: class, frame and what it shows.
  static std::string dumpTree(const View& root);
  // The tree as a value: {"class", "id", "text", "label", "frame": [x, y, w, h] in the
  // root's coordinates, "enabled", "visible", "children": [...]}; "id", "text" and
  // "label" (the accessibility label) only when set.
  static base::Value source(const View& root);
  // One view as source() describes it, without children.
  static base::Value describe(const View& view, const View* root);
};

}  // namespace ui
