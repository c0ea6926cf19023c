#pragma once

#include "Platform/ui/View.hpp"

namespace ui {

enum class ActivityIndicatorStyle { whiteLarge = 0, white = 1, gray = 2 };

/// A spinner: twelve spokes, 37 points across for the large style, 20 otherwise. With
/// hidesWhenStopped (the default) it is hidden while it does not animate.
class ActivityIndicator : public View {
 public:
  static std::shared_ptr<ActivityIndicator> create(ActivityIndicatorStyle style = ActivityIndicatorStyle::white);

  static constexpr base::ClassInfo kClass{"ActivityIndicator", &View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  ActivityIndicatorStyle style() const { return style_; }
  // Resizes to the style's size around the same centre.
  void setStyle(ActivityIndicatorStyle style);
  // The spokes' colour: white, or grey for the grey style, unless set.
  Color color() const;
  void setColor(std::optional<Color> color) { color_ = std::move(color); }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool hides);
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }

  Size sizeThatFits(Size size) const override;
  void renderContent(ImageContext& context) const override;

 protected:
  explicit ActivityIndicator(ActivityIndicatorStyle style);

 private:
  ActivityIndicatorStyle style_;
  std::optional<Color> color_;
  bool hidesWhenStopped_ = true;
  bool animating_ = false;
};

}  // namespace ui
