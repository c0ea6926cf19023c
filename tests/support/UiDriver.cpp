#include "tests/support/UiDriver.hpp"

#include <fmt/format.h>

#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/ActivityIndicator.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/ProgressView.hpp"
#include "Platform/ui/Slider.hpp"
#include "Platform/ui/SwipeGestureRecognizer.hpp"
#include "Platform/ui/TextField.hpp"
#include "Platform/ui/TextInput.hpp"
#include "Platform/ui/TextView.hpp"

namespace ui::test {

namespace {

void collect(const std::shared_ptr<View>& view, const std::function<bool(const View&)>& match,
             std::vector<std::shared_ptr<View>>& out) {
  if (match(*view)) { out.push_back(view); }
  for (auto& subview : view->subviews()) { collect(subview, match, out); }
}

std::string number(double v) { return fmt::format("{:g}", v); }

std::string frameText(const Rect& r) {
  return fmt::format("({}, {}, {}, {})", number(r.x()), number(r.y()), number(r.width()), number(r.height()));
}

void dump(const View& view, int depth, std::string& out) {
  std::string line(static_cast<size_t>(depth) * 2, ' ');
  line += view.className() + " " + frameText(view.frame());
  if (auto* label = dynamic_cast<const Label*>(&view)) {
    line += fmt::format(" text=\"{}\"", label->text());
  } else if (auto* button = dynamic_cast<const Button*>(&view)) {
    line += fmt::format(" title=\"{}\"", button->currentTitle());
    if (button->isSelected()) { line += " selected"; }
    if (!button->isEnabled()) { line += " disabled"; }
  } else if (auto* field = dynamic_cast<const TextField*>(&view)) {
    line += fmt::format(" text=\"{}\" placeholder=\"{}\"", field->isSecureTextEntry() ? "***" : field->text(),
                        field->placeholder());
  } else if (auto* textView = dynamic_cast<const TextView*>(&view)) {
    line += fmt::format(" text=\"{}\"", textView->text());
  } else if (auto* imageView = dynamic_cast<const ImageView*>(&view)) {
    if (auto image = imageView->displayedImage()) {
      line += fmt::format(" image={}x{}", number(image->size().width), number(image->size().height));
    }
  } else if (auto* spinner = dynamic_cast<const ActivityIndicator*>(&view)) {
    if (spinner->isAnimating()) { line += " animating"; }
  } else if (auto* progress = dynamic_cast<const ProgressView*>(&view)) {
    line += " progress=" + number(progress->progress());
  } else if (auto* slider = dynamic_cast<const Slider*>(&view)) {
    line += " value=" + number(slider->value());
  }
  if (view.tag() != 0) { line += fmt::format(" tag={}", view.tag()); }
  if (!view.accessibilityIdentifier().empty()) { line += fmt::format(" id=\"{}\"", view.accessibilityIdentifier()); }
  if (view.isHidden()) { line += " hidden"; }
  if (view.alpha() < 1) { line += " alpha=" + number(view.alpha()); }
  if (view.isFirstResponder()) { line += " focused"; }
  if (!view.gestureRecognizers().empty()) { line += fmt::format(" gestures={}", view.gestureRecognizers().size()); }
  out += line + "\n";
  for (auto& subview : view.subviews()) { dump(*subview, depth + 1, out); }
}

}  // namespace

UiDriver::UiDriver(std::shared_ptr<View> root) : root_(std::move(root)), dispatcher_(root_) {}

std::vector<std::shared_ptr<View>> UiDriver::findAll(const std::function<bool(const View&)>& match) const {
  std::vector<std::shared_ptr<View>> found;
  if (root_) { collect(root_, match, found); }
  return found;
}

namespace {

std::shared_ptr<View> preferShown(const std::vector<std::shared_ptr<View>>& found) {
  for (auto& view : found) {
    if (UiDriver::isShown(*view)) { return view; }
  }
  return found.empty() ? nullptr : found.front();
}

}  // namespace

std::shared_ptr<View> UiDriver::findByText(std::string_view text) const {
  if (text.empty()) { return nullptr; }
  return preferShown(findAll([&](const View& view) { return textOf(view) == text; }));
}

std::shared_ptr<View> UiDriver::findByAccessibilityId(std::string_view id) const {
  if (id.empty()) { return nullptr; }
  return preferShown(findAll([&](const View& view) { return view.accessibilityIdentifier() == id; }));
}

std::shared_ptr<View> UiDriver::findByTag(int tag) const {
  return preferShown(findAll([&](const View& view) { return view.tag() == tag; }));
}

std::shared_ptr<View> UiDriver::findByClass(std::string_view className) const {
  return preferShown(findAllByClass(className));
}

std::vector<std::shared_ptr<View>> UiDriver::findAllByClass(std::string_view className) const {
  return findAll([&](const View& view) { return view.isKindOfClass(className); });
}

std::string UiDriver::textOf(const View& view) {
  if (auto* label = dynamic_cast<const Label*>(&view)) { return label->text(); }
  if (auto* button = dynamic_cast<const Button*>(&view)) { return button->currentTitle(); }
  if (auto* field = dynamic_cast<const TextField*>(&view)) {
    return field->text().empty() ? field->placeholder() : field->text();
  }
  if (auto* textView = dynamic_cast<const TextView*>(&view)) { return textView->text(); }
  return {};
}

bool UiDriver::isShown(const View& view) {
  if (view.isHidden()) { return false; }
  for (auto v = view.superview(); v; v = v->superview()) {
    if (v->isHidden()) { return false; }
  }
  return true;
}

void UiDriver::settle() { base::RunLoop::main().runUntilIdle(); }

::testing::AssertionResult UiDriver::press(const std::shared_ptr<View>& view,
                                           const std::function<void(Point)>& gesture) {
  if (!view) { return ::testing::AssertionFailure() << "no view to touch"; }
  if (!root_ || (view != root_ && !view->isDescendantOfView(root_.get()))) {
    return ::testing::AssertionFailure() << view->className() << " is not in the driver's tree";
  }
  root_->layoutIfNeeded();
  Rect b = view->bounds();
  Point centre = view->convertPointToView(Point{b.midX(), b.midY()}, root_.get());
  Event probe;
  auto hit = root_->hitTest(centre, &probe);
  if (!hit) {
    return ::testing::AssertionFailure() << view->className() << " at " << frameText(view->frame())
                                         << " takes no touch at its centre (hidden, disabled, outside its parent "
                                            "or not interactive)";
  }
  if (!isShown(*view)) {
    return ::testing::AssertionFailure() << view->className() << " at " << frameText(view->frame()) << " is hidden";
  }
  gesture(centre);
  settle();
  // A view that takes no touches itself (a label in a cell) is tapped by touching what
  // holds it, as a finger on it would.
  bool fallsThrough = false;
  if (view->isDescendantOfView(hit.get())) {
    for (auto v = view; v && v != hit; v = v->superview()) {
      if (!v->isUserInteractionEnabled()) { fallsThrough = true; }
    }
  }
  if (!fallsThrough && hit != view && !hit->isDescendantOfView(view.get())) {
    return ::testing::AssertionFailure() << "the finger landed on " << hit->className() << " "
                                         << frameText(hit->frame()) << ", which covers " << view->className();
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult UiDriver::tap(const std::shared_ptr<View>& view) {
  return press(view, [this](Point p) {
    if (dispatcher_.touchDown(p)) { dispatcher_.touchUp(p); }
  });
}

::testing::AssertionResult UiDriver::tapText(std::string_view text) {
  auto view = findByText(text);
  if (!view) { return ::testing::AssertionFailure() << "nothing shows \"" << text << "\""; }
  return tap(view);
}

::testing::AssertionResult UiDriver::tapAt(Point point) {
  if (!dispatcher_.touchDown(point)) {
    return ::testing::AssertionFailure() << "nothing takes a touch at (" << point.x << ", " << point.y << ")";
  }
  dispatcher_.touchUp(point);
  settle();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult UiDriver::longPress(const std::shared_ptr<View>& view, double seconds) {
  return press(view, [this, seconds](Point p) {
    if (!dispatcher_.touchDown(p)) { return; }
    base::RunLoop::main().fastForwardBy(seconds);
    dispatcher_.touchUp(p);
  });
}

::testing::AssertionResult UiDriver::swipe(const std::shared_ptr<View>& view, unsigned direction, double distance) {
  return press(view, [this, direction, distance](Point p) {
    double dx = 0, dy = 0;
    if (direction & SwipeGestureRecognizer::kDirectionRight) { dx = distance; }
    if (direction & SwipeGestureRecognizer::kDirectionLeft) { dx = -distance; }
    if (direction & SwipeGestureRecognizer::kDirectionDown) { dy = distance; }
    if (direction & SwipeGestureRecognizer::kDirectionUp) { dy = -distance; }
    if (!dispatcher_.touchDown(p)) { return; }
    constexpr int kSteps = 5;
    for (int i = 1; i <= kSteps; ++i) { dispatcher_.touchMove(Point{p.x + dx * i / kSteps, p.y + dy * i / kSteps}); }
    dispatcher_.touchUp(Point{p.x + dx, p.y + dy});
  });
}

::testing::AssertionResult UiDriver::drag(const std::shared_ptr<View>& view, Point from, Point to, int steps) {
  if (!view || !root_) { return ::testing::AssertionFailure() << "no view to drag"; }
  Point start = view->convertPointToView(from, root_.get());
  Point end = view->convertPointToView(to, root_.get());
  if (!dispatcher_.touchDown(start)) {
    return ::testing::AssertionFailure() << "nothing takes a touch at (" << start.x << ", " << start.y << ")";
  }
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    dispatcher_.touchMove(Point{start.x + (end.x - start.x) * i / steps, start.y + (end.y - start.y) * i / steps});
  }
  dispatcher_.touchUp(end);
  settle();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult UiDriver::type(std::string_view text) {
  auto focus = Keyboard::firstResponder();
  auto field = std::dynamic_pointer_cast<TextField>(focus);
  auto textView = std::dynamic_pointer_cast<TextView>(focus);
  if (!field && !textView) { return ::testing::AssertionFailure() << "no text field or text view has the focus"; }
  for (const auto& key : keystrokes(text)) {
    if (field) {
      field->insertText(key);
    } else {
      textView->insertText(key);
    }
    settle();
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult UiDriver::pressReturn() { return type("\n"); }

::testing::AssertionResult UiDriver::deleteBackward(int count) {
  auto focus = Keyboard::firstResponder();
  auto field = std::dynamic_pointer_cast<TextField>(focus);
  auto textView = std::dynamic_pointer_cast<TextView>(focus);
  if (!field && !textView) { return ::testing::AssertionFailure() << "no text field or text view has the focus"; }
  for (int i = 0; i < count; ++i) {
    if (field) {
      field->deleteBackward();
    } else {
      textView->deleteBackward();
    }
    settle();
  }
  return ::testing::AssertionSuccess();
}

std::string UiDriver::dumpTree() const {
  std::string out;
  if (root_) { dump(*root_, 0, out); }
  return out;
}

}  // namespace ui::test
