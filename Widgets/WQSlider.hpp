#pragma once

#include "Platform/ui/Slider.hpp"

#include <memory>
#include <string>
#include <vector>

/// What the slider tells its delegate (name spelt as the app has always had it).
class WQSliserDelegate {
 public:
  virtual ~WQSliserDelegate() = default;
  // The value under a finger that just came down, before the slider tracks it.
  virtual void wqSliderSetValue(double /*value*/) {}
};

/// A slider that reports the value under the finger to its delegate when the finger
/// comes down, then tracks as a plain slider. It does not move its own thumb there: a
/// delegate that wants the thumb to jump sets the value in the callback.
///
/// The value is minimumValue + (x − track.x − 4) × (max − min) / (track.width − 8), with
/// x the touch's position and track the slider's track rectangle; the span is taken in
/// single precision and the result rounded to single precision, and nothing is clamped:
/// a touch near either end may report a little beyond the range. Main thread only.
class WQSlider : public ui::Slider {
 public:
  static std::shared_ptr<WQSlider> create(const ui::Rect& frame = {});

  static constexpr base::ClassInfo kClass{"WQSlider", &ui::Slider::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  std::shared_ptr<WQSliserDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<WQSliserDelegate> delegate) { delegate_ = std::move(delegate); }

  // The value the formula gives for an x position of the bounds.
  double touchedValue(double x) const;

  void touchesBegan(const std::vector<ui::Touch>& touches, const ui::Event& event) override;

 private:
  explicit WQSlider(const ui::Rect& frame) : ui::Slider(frame) {}

  std::weak_ptr<WQSliserDelegate> delegate_;
};
