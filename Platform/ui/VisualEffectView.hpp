#pragma once

#include "Platform/ui/Color.hpp"
#include "Platform/ui/View.hpp"

#include <memory>

namespace ui {

enum class BlurEffectStyle { extraLight = 0, light = 1, dark = 2 };

/// A view that shows what lies beneath it blurred and tinted by its style, as the
/// phone's blur effect view does. It samples what has been drawn under it when it is
/// drawn (its own subviews come on top); an ancestor drawn into a transparency group
/// (alpha below 1, shadow, mask) is not yet on the page then, so it is not seen.
class VisualEffectView : public View {
 public:
  // The sigma of the blur, in points.
  static constexpr double kBlurRadius = 10;

  static std::shared_ptr<VisualEffectView> create(BlurEffectStyle style, const Rect& frame = {});

  static constexpr base::ClassInfo kClass{"VisualEffectView", &View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  BlurEffectStyle style() const { return style_; }
  // The wash laid over the blur: white for the light styles, dark grey for dark.
  Color tintColor() const;

  void renderContent(ImageContext& context) const override;

 protected:
  VisualEffectView(BlurEffectStyle style, const Rect& frame);

 private:
  BlurEffectStyle style_;
};

}  // namespace ui
