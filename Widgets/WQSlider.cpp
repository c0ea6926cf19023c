/*
 * Reports the value under a finger before the base slider handles the touch, so a value the
 * delegate sets is in place when tracking begins.
 */
#include "Widgets/WQSlider.hpp"

#include "Platform/ui/Touch.hpp"

namespace {

// The thumb's half-width the track's ends are kept in from, as the app has always used.
constexpr double kEndInset = 4;

}  // namespace

std::shared_ptr<WQSlider> WQSlider::create(const ui::Rect& frame) {
  return std::shared_ptr<WQSlider>(new WQSlider(frame));
}

double WQSlider::touchedValue(double x) const {
  const ui::Rect track = trackRectForBounds(bounds());
  const float span = static_cast<float>(maximumValue()) - static_cast<float>(minimumValue());
  // With a range of 0 to 100 and a track 208 wide at 2, x 56 gives 50 × 100 / 200 = 25.
  const double value = minimumValue() + (x - track.x() - kEndInset) * span / (track.width() - 2 * kEndInset);
  return static_cast<float>(value);
}

void WQSlider::touchesBegan(const std::vector<ui::Touch>& touches, const ui::Event& event) {
  if (!touches.empty()) {
    if (auto d = delegate()) { d->wqSliderSetValue(touchedValue(touches.front().locationInView(this).x)); }
  }
  ui::Slider::touchesBegan(touches, event);
}
