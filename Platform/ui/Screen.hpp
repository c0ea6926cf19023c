#pragma once

#include "Platform/ui/Geometry.hpp"

#include <memory>

namespace ui {

/// The phone's screen: 320 × 568 points at scale 2 (an iPhone 5) unless a test chooses
/// another size or scale. Setting them also sets what the keyboard and the drawn
/// contents of views follow (Keyboard::screenSize, View::contentScale). Main thread only.
class Screen {
 public:
  static constexpr double kStatusBarHeight = 20;

  static std::shared_ptr<Screen> mainScreen();

  // (0, 0, width, height) in points.
  Rect bounds() const { return Rect(0, 0, size_.width, size_.height); }
  double scale() const { return scale_; }
  // The bounds less the status bar strip at the top.
  Rect applicationFrame() const;
  // The current display mode in pixels (640 × 1136 by default).
  Size currentModeSize() const { return {size_.width * scale_, size_.height * scale_}; }

  // Sizes of zero or less and scales of zero or less are ignored.
  void setSize(Size size);
  void setScale(double scale);

  // Back to 320 × 568 at scale 2.
  static void resetForTesting();

 private:
  Screen() = default;
  Size size_{320, 568};
  double scale_ = 2;
};

}  // namespace ui
