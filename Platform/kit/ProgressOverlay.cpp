/*
 * Shows a spinner and a label in a dark rounded box laid over another view. Changes to the mode,
 * text, font or spacing mark the layout as stale; layoutSubviews then measures both parts and
 * works out the box that renderContent paints. Showing and hiding share a generation number and
 * one delayed-hide handle, so a newer change overrules a waiting hide or a fade-out still under
 * way. Objects come from create, which runs build after construction, because the setters and the
 * layout need the label and spinner to exist.
 */
#include "Platform/kit/ProgressOverlay.hpp"

#include "Platform/ui/ActivityIndicator.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/Label.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr double kSpinnerGap = 4;  // between the spinner and the label
constexpr double kCornerRadius = 10;

}  // namespace

std::shared_ptr<ProgressOverlay> ProgressOverlay::create(const std::shared_ptr<View>& view) {
  // A null view gives a default rect; showAddedTo then shows an overlay that has no superview.
  Rect frame = view ? view->bounds() : Rect();
  auto overlay = std::shared_ptr<ProgressOverlay>(new ProgressOverlay(frame));
  overlay->build();
  return overlay;
}

std::shared_ptr<ProgressOverlay> ProgressOverlay::showAddedTo(const std::shared_ptr<View>& view, bool animated) {
  base::assertMainThread();
  auto overlay = create(view);
  if (view) { view->addSubview(overlay); }
  overlay->show(animated);
  return overlay;
}

size_t ProgressOverlay::hideAllForView(const std::shared_ptr<View>& view, bool animated) {
  base::assertMainThread();
  if (!view) { return 0; }
  // The list holds its own references: a hide without animation takes the overlay out of the view
  // at once, which would disturb a walk over the live subviews.
  auto overlays = allForView(*view);
  for (auto& overlay : overlays) {
    // Has to come before hide, which without animation reads the flag within the same call.
    overlay->setRemoveFromSuperViewOnHide(true);
    overlay->hide(animated);
  }
  return overlays.size();
}

std::vector<std::shared_ptr<ProgressOverlay>> ProgressOverlay::allForView(const View& view) {
  std::vector<std::shared_ptr<ProgressOverlay>> found;
  for (auto& subview : view.subviews()) {
    // Looks at direct subviews only; an overlay deeper in the tree is not found.
    if (auto overlay = std::dynamic_pointer_cast<ProgressOverlay>(subview)) { found.push_back(overlay); }
  }
  return found;
}

std::shared_ptr<ProgressOverlay> ProgressOverlay::forView(const View& view) {
  auto all = allForView(view);
  return all.empty() ? nullptr : all.back();
}

ProgressOverlay::ProgressOverlay(const Rect& frame) : View(frame) {
  setOpaque(false);
  setAlpha(0);  // nothing shows until show()
  setAutoresizingMask(Autoresizing::kFlexibleWidth | Autoresizing::kFlexibleHeight);
}

void ProgressOverlay::build() {
  indicator_ = ActivityIndicator::create(ActivityIndicatorStyle::whiteLarge);
  indicator_->startAnimating();
  addSubview(indicator_);
  label_ = Label::create();
  label_->setFont(Font::boldSystem(16));
  label_->setTextColor(Color::white());
  label_->setTextAlignment(TextAlignment::center);
  label_->setNumberOfLines(0);
  label_->setOpaque(false);
  addSubview(label_);
}

void ProgressOverlay::setMode(ProgressOverlayMode mode) {
  mode_ = mode;
  // The spinner is hidden but neither stopped nor removed, so switching back only has to unhide
  // it.
  indicator_->setHidden(mode != ProgressOverlayMode::indeterminate);
  setNeedsLayout();
}

const std::string& ProgressOverlay::labelText() const {
  return label_->text();
}

void ProgressOverlay::setLabelText(std::string text) {
  label_->setText(std::move(text));
  setNeedsLayout();
}

const Font& ProgressOverlay::labelFont() const {
  return label_->font();
}

void ProgressOverlay::setLabelFont(const Font& font) {
  label_->setFont(font);
  setNeedsLayout();
}

void ProgressOverlay::setMargin(double margin) {
  // A negative margin would make the box smaller than its content.
  margin_ = std::max(0.0, margin);
  setNeedsLayout();
}

void ProgressOverlay::setYOffset(double offset) {
  yOffset_ = offset;
  setNeedsLayout();
}

void ProgressOverlay::show(bool animated) {
  base::assertMainThread();
  delayedHide_.cancel();
  lastAnimated_ = animated;
  // Outdates a fade-out still under way, so its completion can no longer hide or remove the
  // overlay.
  ++generation_;
  showing_ = true;
  setHidden(false);
  // Brings the box and the frames up to date before the alpha rises.
  layoutIfNeeded();
  if (animated) {
    std::weak_ptr<ProgressOverlay> weak = std::static_pointer_cast<ProgressOverlay>(self());
    View::animateWithDuration(kAnimationDuration, [weak] {
      if (auto overlay = weak.lock()) { overlay->setAlpha(1); }
    });
  } else {
    setAlpha(1);
  }
}

void ProgressOverlay::hide(bool animated) {
  base::assertMainThread();
  delayedHide_.cancel();
  lastAnimated_ = animated;
  // The completion keeps this number. If hide makes it 2 and a show makes it 3 before the fade
  // ends, finishHide(2) returns without effect.
  unsigned generation = ++generation_;
  showing_ = false;
  if (!animated) {
    setAlpha(0);
    finishHide(generation);
    return;
  }
  std::weak_ptr<ProgressOverlay> weak = std::static_pointer_cast<ProgressOverlay>(self());
  View::animateWithDuration(
      kAnimationDuration,
      [weak] {
        if (auto overlay = weak.lock()) { overlay->setAlpha(0); }
      },
      [weak, generation](bool) {
        if (auto overlay = weak.lock()) { overlay->finishHide(generation); }
      });
}

void ProgressOverlay::hide(bool animated, double delay) {
  base::assertMainThread();
  delayedHide_.cancel();
  std::weak_ptr<ProgressOverlay> weak = std::static_pointer_cast<ProgressOverlay>(self());
  // Until the timer fires, showing_ and generation_ stay as they are, so the overlay still counts
  // as showing during the delay.
  delayedHide_ = base::RunLoop::main().postDelayed(std::max(0.0, delay), [weak, animated] {
    if (auto overlay = weak.lock()) { overlay->hide(animated); }
  });
}

void ProgressOverlay::finishHide(unsigned generation) {
  if (generation != generation_) { return; }  // shown or hidden again meanwhile
  setHidden(true);
  if (removeOnHide_) {
    auto keep = self();  // the superview may hold the last reference
    removeFromSuperview();
  }
}

void ProgressOverlay::layoutSubviews() {
  Rect b = bounds();
  // Allows for two margins on each side, one inside the box and one outside it. With a width of
  // 320 and a margin of 20 the label gets at most 240 and a box around it 280.
  double maxWidth = std::max(0.0, b.width() - 4 * margin_);
  bool spinner = mode_ == ProgressOverlayMode::indeterminate;
  Size spinnerSize = spinner ? indicator_->sizeThatFits({}) : Size{};
  Size labelSize;
  if (!label_->text().empty()) {
    labelSize = label_->sizeThatFits({maxWidth, 0});
    labelSize.width = std::min(labelSize.width, maxWidth);
  }
  // The gap counts only when both parts show: a spinner 36 high and a label 20 high make 60, the
  // label alone 20.
  double gap = spinner && labelSize.height > 0 ? kSpinnerGap : 0;
  double contentWidth = std::max(spinnerSize.width, labelSize.width);
  double contentHeight = spinnerSize.height + gap + labelSize.height;
  double boxWidth = contentWidth + 2 * margin_;
  double boxHeight = contentHeight + 2 * margin_;
  // yOffset_ shifts the box after centring, and only the origin is rounded, so the size still fits
  // the content exactly.
  box_ = Rect(std::round(b.minX() + (b.width() - boxWidth) / 2),
              std::round(b.minY() + (b.height() - boxHeight) / 2 + yOffset_), boxWidth, boxHeight);
  double y = box_.minY() + margin_;
  // In text mode the spinner keeps its old frame, which does not show because setMode has hidden
  // it.
  if (spinner) {
    indicator_->setFrame(
        Rect(std::round(box_.midX() - spinnerSize.width / 2), y, spinnerSize.width, spinnerSize.height));
    y += spinnerSize.height + gap;
  }
  label_->setFrame(Rect(std::round(box_.midX() - labelSize.width / 2), y, labelSize.width, labelSize.height));
}

void ProgressOverlay::renderContent(ImageContext& context) const {
  context.fillRoundedRect(box_, kCornerRadius, Color::fromWhite(0, 0.8));
}

}  // namespace ui
