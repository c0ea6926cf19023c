/*
 * Lets a screen test search a view tree and act on it, with outcomes GoogleTest can assert on.
 * Searches hand root_ to ViewQuery, while gestures and keystrokes go to driver_, built on the same
 * root, so a view found by the one can be passed to the other. The Status that driver_ returns
 * goes through asAssertion, which carries its error text into the test's output.
 */
#include "tests/support/UiDriver.hpp"

#include "Platform/ui/ViewQuery.hpp"

namespace ui::test {

namespace {

::testing::AssertionResult asAssertion(const base::Status& status) {
  if (status.ok()) { return ::testing::AssertionSuccess(); }
  // The error is read only once ok() has ruled out success.
  return ::testing::AssertionFailure() << status.error().text;
}

}  // namespace

// root_ is declared before driver_, so it takes its copy before the parameter is moved from; with
// the members swapped, root_ could end up null.
UiDriver::UiDriver(std::shared_ptr<View> root) : root_(root), driver_(std::move(root)) {}

std::vector<std::shared_ptr<View>> UiDriver::findAll(const std::function<bool(const View&)>& match) const {
  return ViewQuery::findAll(root_, match);
}

std::shared_ptr<View> UiDriver::findByText(std::string_view text) const {
  return ViewQuery::findByText(root_, text);
}

std::shared_ptr<View> UiDriver::findByAccessibilityId(std::string_view id) const {
  return ViewQuery::findByAccessibilityId(root_, id);
}

std::shared_ptr<View> UiDriver::findByTag(int tag) const {
  return ViewQuery::findByTag(root_, tag);
}

std::shared_ptr<View> UiDriver::findByClass(std::string_view className) const {
  return ViewQuery::findByClass(root_, className);
}

std::vector<std::shared_ptr<View>> UiDriver::findAllByClass(std::string_view className) const {
  return ViewQuery::findAllByClass(root_, className);
}

std::string UiDriver::textOf(const View& view) {
  return ViewQuery::textOf(view);
}

bool UiDriver::isShown(const View& view) {
  return ViewQuery::isShown(view);
}

::testing::AssertionResult UiDriver::tap(const std::shared_ptr<View>& view) {
  return asAssertion(driver_.tap(view));
}

::testing::AssertionResult UiDriver::tapText(std::string_view text) {
  auto view = findByText(text);
  // A missing text ends here with its own message, so no null view reaches driver_.
  if (!view) { return ::testing::AssertionFailure() << "nothing shows \"" << text << "\""; }
  return tap(view);
}

::testing::AssertionResult UiDriver::tapAt(Point point) {
  return asAssertion(driver_.tapAt(point));
}

::testing::AssertionResult UiDriver::longPress(const std::shared_ptr<View>& view, double seconds) {
  return asAssertion(driver_.longPress(view, seconds));
}

::testing::AssertionResult UiDriver::swipe(const std::shared_ptr<View>& view, unsigned direction, double distance) {
  return asAssertion(driver_.swipe(view, direction, distance));
}

::testing::AssertionResult UiDriver::drag(const std::shared_ptr<View>& view, Point from, Point to, int steps) {
  return asAssertion(driver_.drag(view, from, to, steps));
}

::testing::AssertionResult UiDriver::type(std::string_view text) {
  return asAssertion(driver_.type(text));
}

::testing::AssertionResult UiDriver::pressReturn() {
  // Shares type's path, so it fails under the same focus conditions as typed text.
  return type("\n");
}

::testing::AssertionResult UiDriver::deleteBackward(int count) {
  return asAssertion(driver_.deleteBackward(count));
}

std::string UiDriver::dumpTree() const {
  // A null root gives an empty dump instead of being dereferenced.
  return root_ ? ViewQuery::dumpTree(*root_) : std::string();
}

}  // namespace ui::test
