#pragma once

#include "Chat/VXChatImageBubbleView.hpp"

#include <memory>

namespace ui {
class Button;
}  // namespace ui

/// The bubble of a video message: the thumbnail as the image bubble shows a picture, with
/// a 50-point play button in the middle; the button raises
/// kRouterEventChatCellVideoTapEventName, a tap elsewhere the image event.
class VXChatVideoBubbleView : public VXChatImageBubbleView {
 public:
  static constexpr double kPlayButtonSide = 50;

  static std::shared_ptr<VXChatVideoBubbleView> create(const ui::Rect& frame = {});

  static constexpr base::ClassInfo kClass{"VXChatVideoBubbleView", &VXChatImageBubbleView::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::shared_ptr<ui::Button>& videoPlayButton() const { return videoPlayButton_; }
  // The play button's action.
  void videoPlayButtonPressed();
  void layoutSubviews() override;

 protected:
  explicit VXChatVideoBubbleView(const ui::Rect& frame);
  void setupSubviews() override;

 private:
  std::shared_ptr<ui::Button> videoPlayButton_;
};
