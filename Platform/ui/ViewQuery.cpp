/*
 * Walks a view tree by recursion and keeps no state between calls. Each finder passes a predicate
 * to findAll, which visits the whole tree, and preferShown then picks one of the matches. Two
 * descriptions use the same kind of descent: dump writes indented text, while sourceOf nests the
 * values that describe makes. The two treat frames differently: dump prints view.frame() as it
 * stands, and describe converts through frameInRoot so that the nodes of one tree share one
 * coordinate space.
 */
#include "Platform/ui/ViewQuery.hpp"

#include "Platform/ui/ActivityIndicator.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Control.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/ProgressView.hpp"
#include "Platform/ui/Slider.hpp"
#include "Platform/ui/TextField.hpp"
#include "Platform/ui/TextView.hpp"
#include "Platform/ui/View.hpp"

#include <fmt/format.h>

namespace ui {

namespace {

// Appends a view before its descendants, which gives the tree order that preferShown relies on. A
// match does not end the descent, so a matching view inside another matching view is reported too.
void collect(const std::shared_ptr<View>& view, const std::function<bool(const View&)>& match,
             std::vector<std::shared_ptr<View>>& out) {
  if (match(*view)) { out.push_back(view); }
  for (auto& subview : view->subviews()) { collect(subview, match, out); }
}

// The g format keeps six significant digits and drops trailing zeros: 20.0 prints as 20, 0.5 as
// 0.5 and 1234567 as 1.23457e+06.
std::string number(double v) {
  return fmt::format("{:g}", v);
}

std::string frameText(const Rect& r) {
  return fmt::format("({}, {}, {}, {})", number(r.x()), number(r.y()), number(r.width()), number(r.height()));
}

// Writes the view's line, then recurses one level deeper for its subviews. Depth starts at 0, so a
// grandchild of the root is indented by four spaces.
void dump(const View& view, int depth, std::string& out) {
  std::string line(static_cast<size_t>(depth) * 2, ' ');
  line += view.className() + " " + frameText(view.frame());
  // The first cast that succeeds ends the chain, so a line carries the details of one type at
  // most. When adding a type that derives from one tested here, put it before its base.
  if (auto* label = dynamic_cast<const Label*>(&view)) {
    line += fmt::format(" text=\"{}\"", label->text());
  } else if (auto* button = dynamic_cast<const Button*>(&view)) {
    line += fmt::format(" title=\"{}\"", button->currentTitle());
    if (button->isSelected()) { line += " selected"; }
    if (!button->isEnabled()) { line += " disabled"; }
  } else if (auto* field = dynamic_cast<const TextField*>(&view)) {
    // Three stars stand in for secure text whatever its length, even when the field is empty.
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
  // From here on a state is written only when it departs from the plain case (tag 0, alpha 1, not
  // hidden), which keeps most lines short.
  if (view.tag() != 0) { line += fmt::format(" tag={}", view.tag()); }
  if (!view.accessibilityIdentifier().empty()) { line += fmt::format(" id=\"{}\"", view.accessibilityIdentifier()); }
  if (view.isHidden()) { line += " hidden"; }
  if (view.alpha() < 1) { line += " alpha=" + number(view.alpha()); }
  if (view.isFirstResponder()) { line += " focused"; }
  if (!view.gestureRecognizers().empty()) { line += fmt::format(" gestures={}", view.gestureRecognizers().size()); }
  out += line + "\n";
  for (auto& subview : view.subviews()) { dump(*subview, depth + 1, out); }
}

base::Value sourceOf(const View& view, const View* root) {
  base::Value node = ViewQuery::describe(view, root);
  base::Value children = base::Value::array();
  // The same root goes down unchanged, so a deep node's frame is measured from the top and not
  // from its parent. A leaf still gets a "children" entry, an empty array.
  for (auto& subview : view.subviews()) { children.append(sourceOf(*subview, root)); }
  node.set("children", children);
  return node;
}

}  // namespace

std::string ViewQuery::textOf(const View& view) {
  if (auto* label = dynamic_cast<const Label*>(&view)) { return label->text(); }
  if (auto* button = dynamic_cast<const Button*>(&view)) { return button->currentTitle(); }
  if (auto* field = dynamic_cast<const TextField*>(&view)) {
    // The fallback lets findByText reach an empty field by its placeholder. Secure text is
    // returned unmasked here; describe does its own masking before it stores the text.
    return field->text().empty() ? field->placeholder() : field->text();
  }
  if (auto* textView = dynamic_cast<const TextView*>(&view)) { return textView->text(); }
  return {};
}

bool ViewQuery::isShown(const View& view) {
  if (view.isHidden()) { return false; }
  // Only the hidden flags count in this climb. Size and alpha are left to isVisible, so a
  // transparent view still passes as shown.
  for (auto v = view.superview(); v; v = v->superview()) {
    if (v->isHidden()) { return false; }
  }
  return true;
}

bool ViewQuery::isVisible(const View& view) {
  if (!isShown(view) || view.frame().width() <= 0 || view.frame().height() <= 0) { return false; }
  // Alphas are tested one by one and not multiplied, so a view at 0.1 inside a parent at 0.1 still
  // counts as visible. The size test above looks at the view alone, not at its ancestors.
  for (const View* v = &view; v; v = v->superview().get()) {
    if (v->alpha() <= 0) { return false; }
  }
  return true;
}

bool ViewQuery::isEnabled(const View& view) {
  // A view that is not a Control counts as enabled, and a disabled ancestor makes no difference.
  auto* control = dynamic_cast<const Control*>(&view);
  return !control || control->isEnabled();
}

std::vector<std::shared_ptr<View>> ViewQuery::findAll(const std::shared_ptr<View>& root,
                                                      const std::function<bool(const View&)>& match) {
  std::vector<std::shared_ptr<View>> found;
  // A null root gives an empty list, which preferShown turns into null, so the finders need no
  // check of their own.
  if (root) { collect(root, match, found); }
  return found;
}

std::shared_ptr<View> ViewQuery::preferShown(const std::vector<std::shared_ptr<View>>& found) {
  // For hidden A, shown B, shown C the answer is B; for hidden A, hidden D it is A.
  for (auto& view : found) {
    if (isShown(*view)) { return view; }
  }
  return found.empty() ? nullptr : found.front();
}

std::shared_ptr<View> ViewQuery::findByText(const std::shared_ptr<View>& root, std::string_view text) {
  // Without this guard an empty text would equal what textOf returns for every view that has no
  // text, such as a plain container.
  if (text.empty()) { return nullptr; }
  return preferShown(findAll(root, [&](const View& view) { return textOf(view) == text; }));
}

std::shared_ptr<View> ViewQuery::findByAccessibilityId(const std::shared_ptr<View>& root, std::string_view id) {
  // Views with no identifier would otherwise all match an empty id.
  if (id.empty()) { return nullptr; }
  return preferShown(findAll(root, [&](const View& view) { return view.accessibilityIdentifier() == id; }));
}

std::shared_ptr<View> ViewQuery::findByTag(const std::shared_ptr<View>& root, int tag) {
  // There is no guard here: searching for tag 0 matches each view whose tag is 0.
  return preferShown(findAll(root, [&](const View& view) { return view.tag() == tag; }));
}

std::shared_ptr<View> ViewQuery::findByClass(const std::shared_ptr<View>& root, std::string_view className) {
  return preferShown(findAllByClass(root, className));
}

std::vector<std::shared_ptr<View>> ViewQuery::findAllByClass(const std::shared_ptr<View>& root,
                                                             std::string_view className) {
  return findAll(root, [&](const View& view) { return view.isKindOfClass(className); });
}

Rect ViewQuery::frameInRoot(const View& view, const View* root) {
  // Only the corner is converted; the size is taken from the bounds. Starting from the bounds'
  // minimum and not from (0, 0) keeps the corner right when the bounds' origin is shifted.
  Rect b = view.bounds();
  Point origin = view.convertPointToView(Point{b.minX(), b.minY()}, root);
  return Rect(origin.x, origin.y, b.width(), b.height());
}

Point ViewQuery::screenOrigin(const View& top) {
  return top.isWindow() ? Point{0, 0} : top.frame().origin;
}

Rect ViewQuery::frameOnScreen(const View& view) {
  std::shared_ptr<View> top = view.superview();
  while (top && top->superview()) { top = top->superview(); }
  // A view without a superview is its own top.
  const View& root = top ? *top : view;
  const Point origin = screenOrigin(root);
  // The frame is first taken relative to the top view and then moved by where that view starts. A
  // button at (10, 50) in an alert at (25, 200) ends up at (35, 250).
  return frameInRoot(view, &root).offsetBy(origin.x, origin.y);
}

std::string ViewQuery::dumpTree(const View& root) {
  std::string out;
  dump(root, 0, out);
  return out;
}

base::Value ViewQuery::describe(const View& view, const View* root) {
  base::Value node = base::Value::dictionary();
  node.set("class", view.className());
  if (!view.accessibilityIdentifier().empty()) { node.set("id", view.accessibilityIdentifier()); }
  auto* field = dynamic_cast<const TextField*>(&view);
  // Only a non-empty secure text is masked. An empty secure field goes through textOf and shows
  // its placeholder, so "***" tells a reader that something has been typed.
  std::string text = field && field->isSecureTextEntry() && !field->text().empty() ? "***" : textOf(view);
  if (!text.empty()) { node.set("text", text); }
  if (!view.accessibilityLabel().empty()) { node.set("label", view.accessibilityLabel()); }
  Rect f = frameInRoot(view, root);
  node.set("frame", base::Value::array({f.x(), f.y(), f.width(), f.height()}));
  node.set("enabled", isEnabled(view));
  // On screen: shown, not transparent, and at least partly inside the root (or window).
  const View* frameOf = root ? root : view.window().get();
  // With neither a root nor a window there is nothing to test against, and the view counts as
  // inside. Otherwise f is compared with bounds, which are in the same coordinates: a frame at y
  // 600 misses bounds 568 high.
  bool inside = !frameOf || f.intersects(frameOf->bounds());
  node.set("visible", isVisible(view) && inside);
  // How far a text view is scrolled, so a script can tell that long text moved.
  if (auto* textView = dynamic_cast<const TextView*>(&view)) { node.set("contentOffsetY", textView->contentOffsetY()); }
  return node;
}

base::Value ViewQuery::source(const View& root) {
  // The root is also the origin of the coordinates, so frames do not depend on where it sits in a
  // larger tree.
  return sourceOf(root, &root);
}

}  // namespace ui
