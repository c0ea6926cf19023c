#pragma once

#include "Platform/ui/Control.hpp"

#include <map>

namespace ui {

/// A value between a minimum and a maximum chosen by dragging the thumb along a track.
/// A finger that goes down on the slider tracks it: each move sets the value under the
/// finger (value-changed while continuous, else once when the finger lifts). Touching
/// the track does not make the thumb jump. Setting the value from code clamps it and
/// sends nothing.
class Slider : public Control {
 public:
  static constexpr double kThumbSize = 28;

  static std::shared_ptr<Slider> create(const Rect& frame = {});

  static constexpr base::ClassInfo kClass{"Slider", &Control::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  double value() const { return value_; }
  void setValue(double value, bool animated = false);
  double minimumValue() const { return minimum_; }
  void setMinimumValue(double value);
  double maximumValue() const { return maximum_; }
  void setMaximumValue(double value);
  bool isContinuous() const { return continuous_; }
  void setContinuous(bool continuous) { continuous_ = continuous; }

  const std::optional<Color>& minimumTrackTintColor() const { return minimumTrackTint_; }
  void setMinimumTrackTintColor(std::optional<Color> color) { minimumTrackTint_ = std::move(color); }
  const std::optional<Color>& maximumTrackTintColor() const { return maximumTrackTint_; }
  void setMaximumTrackTintColor(std::optional<Color> color) { maximumTrackTint_ = std::move(color); }
  const std::optional<Color>& thumbTintColor() const { return thumbTint_; }
  void setThumbTintColor(std::optional<Color> color) { thumbTint_ = std::move(color); }
  void setThumbImage(ImagePtr image, unsigned state = ControlState::kNormal);
  ImagePtr thumbImageForState(unsigned state) const;
  ImagePtr currentThumbImage() const;
  void setMinimumTrackImage(ImagePtr image) { minimumTrackImage_ = std::move(image); }
  void setMaximumTrackImage(ImagePtr image) { maximumTrackImage_ = std::move(image); }

  // Where the track and the thumb are drawn.
  virtual Rect trackRectForBounds(const Rect& bounds) const;
  virtual Rect thumbRectForBounds(const Rect& bounds, const Rect& trackRect, double value) const;
  // The value under an x position of the bounds, clamped.
  double valueAtX(double x) const;

  bool beginTrackingWithTouch(const Touch& touch, const Event& event) override;
  bool continueTrackingWithTouch(const Touch& touch, const Event& event) override;
  void endTrackingWithTouch(const Touch& touch, const Event& event) override;

  Size sizeThatFits(Size size) const override;
  void renderContent(ImageContext& context) const override;

 protected:
  explicit Slider(const Rect& frame);

 private:
  double value_ = 0;
  double minimum_ = 0;
  double maximum_ = 1;
  bool continuous_ = true;
  bool changedWhileTracking_ = false;
  std::optional<Color> minimumTrackTint_;
  std::optional<Color> maximumTrackTint_;
  std::optional<Color> thumbTint_;
  std::map<unsigned, ImagePtr> thumbImages_;
  ImagePtr minimumTrackImage_;
  ImagePtr maximumTrackImage_;
};

}  // namespace ui
