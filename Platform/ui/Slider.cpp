/*
 * Holds a number within a range and lets a finger drag it. A drag goes from begin to continue to
 * end: each move turns the touch's x into a value through valueAtX, while drawing goes the other
 * way and turns the value into a thumb position through thumbRectForBounds. Both measure along the
 * same track rectangle, so a change to one formula needs the matching change in the other. The
 * limit setters re-clamp the value through setValue, which notifies nobody.
 */
#include "Platform/ui/Slider.hpp"

#include "Platform/ui/ImageContext.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace ui {

std::shared_ptr<Slider> Slider::create(const Rect& frame) {
  return std::shared_ptr<Slider>(new Slider(frame));
}

Slider::Slider(const Rect& frame) : Control(frame) {
  setOpaque(false);
}

void Slider::setValue(double value, bool animated) {
  (void)animated;
  if (!std::isfinite(value)) { return; }
  // std::clamp needs its upper bound not below its lower one, hence the inner max. Infinite and
  // NaN values were turned away above.
  value_ = std::clamp(value, minimum_, std::max(minimum_, maximum_));
}

void Slider::setMinimumValue(double value) {
  minimum_ = value;
  // The limit set last wins and drags the other along: with a range of 0 to 1, a minimum of 5
  // makes the maximum 5 and the value 5.
  if (maximum_ < minimum_) { maximum_ = minimum_; }
  setValue(value_);
}

void Slider::setMaximumValue(double value) {
  maximum_ = value;
  if (minimum_ > maximum_) { minimum_ = maximum_; }
  setValue(value_);
}

void Slider::setThumbImage(ImagePtr image, unsigned state) {
  if (image) {
    thumbImages_[state] = std::move(image);
  } else {
    thumbImages_.erase(state);
  }
}

ImagePtr Slider::thumbImageForState(unsigned state) const {
  auto it = thumbImages_.find(state);
  return it == thumbImages_.end() ? nullptr : it->second;
}

ImagePtr Slider::currentThumbImage() const {
  if (auto image = thumbImageForState(state())) { return image; }
  return thumbImageForState(ControlState::kNormal);
}

Rect Slider::trackRectForBounds(const Rect& bounds) const {
  return Rect(bounds.minX() + 2, bounds.midY() - 1, std::max(0.0, bounds.width() - 4), 2);
}

Rect Slider::thumbRectForBounds(const Rect& bounds, const Rect& trackRect, double value) const {
  (void)bounds;
  Size size{kThumbSize, kThumbSize};
  if (auto image = currentThumbImage()) { size = image->size(); }
  double span = maximum_ - minimum_;
  // An empty range puts the thumb at the left end instead of dividing by zero.
  double fraction = span > 0 ? (value - minimum_) / span : 0;
  double x = trackRect.minX() - 2 + fraction * (trackRect.width() + 4 - size.width);
  return Rect(x, trackRect.midY() - size.height / 2, size.width, size.height);
}

double Slider::valueAtX(double x) const {
  Rect track = trackRectForBounds(bounds());
  double usable = track.width() + 4 - kThumbSize;
  // Maps the thumb's centre, not its edge. In bounds 200 wide, 172 points are usable, so x = 100
  // gives (100 - 14) / 172 = 0.5, and x up to 14 gives the minimum.
  double fraction = usable > 0 ? (x - (track.minX() - 2 + kThumbSize / 2)) / usable : 0;
  fraction = std::clamp(fraction, 0.0, 1.0);
  return minimum_ + fraction * (maximum_ - minimum_);
}

bool Slider::beginTrackingWithTouch(const Touch& touch, const Event& event) {
  (void)touch;
  (void)event;
  changedWhileTracking_ = false;
  return true;
}

bool Slider::continueTrackingWithTouch(const Touch& touch, const Event& event) {
  (void)event;
  double value = valueAtX(touch.locationInView(this).x);
  if (value != value_) {
    // Stored before the actions are sent, so a handler that reads value() gets the new one.
    value_ = value;
    changedWhileTracking_ = true;
    if (continuous_) { sendActionsForControlEvents(ControlEvent::kValueChanged); }
  }
  return true;
}

void Slider::endTrackingWithTouch(const Touch& touch, const Event& event) {
  (void)touch;
  (void)event;
  // A drag that changed nothing sends nothing here.
  if (changedWhileTracking_ && !continuous_) { sendActionsForControlEvents(ControlEvent::kValueChanged); }
  changedWhileTracking_ = false;
}

Size Slider::sizeThatFits(Size size) const {
  return {size.width, kThumbSize + 3};
}

void Slider::renderContent(ImageContext& context) const {
  cairo_t* cr = context.cairo();
  Rect track = trackRectForBounds(bounds());
  Rect thumb = thumbRectForBounds(bounds(), track, value_);
  // The two track parts meet under the thumb's centre, and the thumb is drawn last to cover the
  // join.
  Rect minPart(track.minX(), track.minY(), std::max(0.0, thumb.midX() - track.minX()), track.height());
  Rect maxPart(thumb.midX(), track.minY(), std::max(0.0, track.maxX() - thumb.midX()), track.height());
  if (minimumTrackImage_) {
    context.drawImage(minimumTrackImage_, minPart);
  } else {
    context.fillRect(minPart, minimumTrackTint_.value_or(tintColor()));
  }
  if (maximumTrackImage_) {
    context.drawImage(maximumTrackImage_, maxPart);
  } else {
    context.fillRect(maxPart, maximumTrackTint_.value_or(Color::fromRGB(183, 183, 183)));
  }
  if (auto image = currentThumbImage()) {
    context.drawImage(image, thumb);
    return;
  }
  cairo_save(cr);
  cairo_arc(cr, thumb.midX(), thumb.midY(), thumb.width() / 2 - 1, 0, 2 * M_PI);
  thumbTint_.value_or(Color::white()).setSource(cr);
  // Keeps the circle's path so that the stroke below can outline it.
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.2);
  cairo_set_line_width(cr, 0.5);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace ui
