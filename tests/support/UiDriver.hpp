#pragma once

#include "Platform/ui/Driver.hpp"
#include "Platform/ui/Geometry.hpp"
#include "Platform/ui/View.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui::test {

/// ui::ViewQuery and ui::Driver in the words of GoogleTest, for screen tests: finds views
/// by what they show or are called, taps them with a finger, long-presses (the mock clock
/// moves on), swipes and drags, and types into whatever holds the focus one keystroke at
/// a time. After each action the main run loop runs what is due now. The root is the
/// window (or any root view).
class UiDriver {
 public:
  explicit UiDriver(std::shared_ptr<View> root);

  const std::shared_ptr<View>& root() const { return root_; }

  // Finding, depth first from the root in front-to-back order of subviews. A match
  // that is shown (no hidden ancestor) is preferred over a hidden one; null when none.
  // The text of a view is textOf(view); an empty text matches nothing.
  std::shared_ptr<View> findByText(std::string_view text) const;
  std::shared_ptr<View> findByAccessibilityId(std::string_view id) const;
  std::shared_ptr<View> findByTag(int tag) const;
  // By class name, subclasses included ("Button" finds every button).
  std::shared_ptr<View> findByClass(std::string_view className) const;
  std::vector<std::shared_ptr<View>> findAllByClass(std::string_view className) const;
  std::vector<std::shared_ptr<View>> findAll(const std::function<bool(const View&)>& match) const;
  template <class T>
  std::vector<std::shared_ptr<T>> findAllOf() const {
    std::vector<std::shared_ptr<T>> found;
    for (auto& v : findAll([](const View& view) { return dynamic_cast<const T*>(&view) != nullptr; })) {
      found.push_back(std::dynamic_pointer_cast<T>(v));
    }
    return found;
  }
  template <class T>
  std::shared_ptr<T> findByTextAs(std::string_view text) const {
    return std::dynamic_pointer_cast<T>(findByText(text));
  }

  // What a view shows as text: a label's text, a button's current title, a text field's
  // or text view's text (a field's placeholder when it is empty); "" otherwise.
  static std::string textOf(const View& view);
  // True when the view and all its ancestors are shown.
  static bool isShown(const View& view);

  // Gestures. Each fails (and says why) when the view is not in the tree, not shown, or
  // the centre does not hit it (or something inside it); the touch is still delivered to
  // whatever the finger lands on, as it would be. A view that takes no touches (a label,
  // or anything under a container with interaction off) counts as hit when the finger
  // lands on the ancestor that holds it, since that is where its touches go.
  ::testing::AssertionResult tap(const std::shared_ptr<View>& view);
  ::testing::AssertionResult tapText(std::string_view text);
  // A tap at a point of the root's coordinates; fails when nothing takes it.
  ::testing::AssertionResult tapAt(Point point);
  // Holds the finger down while the mock clock moves on by `seconds`.
  ::testing::AssertionResult longPress(const std::shared_ptr<View>& view, double seconds = 0.6);
  // Moves the finger from the centre by `distance` points in a SwipeGestureRecognizer
  // direction, in five steps.
  ::testing::AssertionResult swipe(const std::shared_ptr<View>& view, unsigned direction, double distance = 120);
  // Down at `from`, moves in `steps` equal steps to `to`, up; points in the view's
  // coordinates.
  ::testing::AssertionResult drag(const std::shared_ptr<View>& view, Point from, Point to, int steps = 5);

  // Typing into the focus holder (a text field or text view): one keystroke per
  // character, "\n" being the return key. Fails when nothing editable has the focus.
  ::testing::AssertionResult type(std::string_view text);
  ::testing::AssertionResult pressReturn();
  ::testing::AssertionResult deleteBackward(int count = 1);

  // The tree as indented text, one view per line: class, frame and what it shows.
  std::string dumpTree() const;

 private:
  std::shared_ptr<View> root_;
  Driver driver_;
};

}  // namespace ui::test
