#pragma once

#include "Platform/ui/AttributedString.hpp"
#include "Platform/ui/Control.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
}  // namespace ui

/// A control showing an image and a one-line text side by side (the cart's select-all
/// control and its dealer group headers): the image at its natural size, 3 points from
/// the left edge and centred vertically, and the text from 10 points after the image to
/// 10 points before the right edge, over the whole height. The caller adds its own
/// target-actions. Main thread only.
class WQButton : public ui::Control {
 public:
  static std::shared_ptr<WQButton> create(const ui::Rect& frame, ui::ImagePtr image, std::string str,
                                          const ui::Color& color, const ui::Font& font, ui::TextAlignment textType);

  static constexpr base::ClassInfo kClass{"WQButton", &ui::Control::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // New image and text; the frames follow only when the control lays out again (it is
  // not marked for layout here).
  void resetContent(ui::ImagePtr image, std::string str);
  void layoutSubviews() override;

  const std::shared_ptr<ui::ImageView>& imgView() const { return imgView_; }
  void setImgView(std::shared_ptr<ui::ImageView> imgView) { imgView_ = std::move(imgView); }
  const std::shared_ptr<ui::Label>& lblText() const { return lblText_; }
  void setLblText(std::shared_ptr<ui::Label> lblText) { lblText_ = std::move(lblText); }

 private:
  explicit WQButton(const ui::Rect& frame) : ui::Control(frame) {}

  std::shared_ptr<ui::ImageView> imgView_;
  std::shared_ptr<ui::Label> lblText_;
};
