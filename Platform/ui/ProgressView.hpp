#pragma once

#include "Platform/ui/View.hpp"

namespace ui {

enum class ProgressViewStyle { defaultStyle = 0, bar = 1 };

/// A thin bar filled to the progress (0 to 1, clamped) from the left.
class ProgressView : public View {
 public:
  static std::shared_ptr<ProgressView> create(ProgressViewStyle style = ProgressViewStyle::defaultStyle);

  static constexpr base::ClassInfo kClass{"ProgressView", &View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  ProgressViewStyle style() const { return style_; }
  void setStyle(ProgressViewStyle style) { style_ = style; }
  double progress() const { return progress_; }
  void setProgress(double progress, bool animated = false);
  // The filled part: the tint colour unless set; the rest light grey (clear for the
  // bar style) unless set.
  const std::optional<Color>& progressTintColor() const { return progressTint_; }
  void setProgressTintColor(std::optional<Color> color) { progressTint_ = std::move(color); }
  const std::optional<Color>& trackTintColor() const { return trackTint_; }
  void setTrackTintColor(std::optional<Color> color) { trackTint_ = std::move(color); }
  void setProgressImage(ImagePtr image) { progressImage_ = std::move(image); }
  void setTrackImage(ImagePtr image) { trackImage_ = std::move(image); }

  // The width stays; 2 points high.
  Size sizeThatFits(Size size) const override;
  void renderContent(ImageContext& context) const override;

 protected:
  explicit ProgressView(ProgressViewStyle style);

 private:
  ProgressViewStyle style_;
  double progress_ = 0;
  std::optional<Color> progressTint_;
  std::optional<Color> trackTint_;
  ImagePtr progressImage_;
  ImagePtr trackImage_;
};

}  // namespace ui
