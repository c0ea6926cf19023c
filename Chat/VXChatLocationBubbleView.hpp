#pragma once

#include "Chat/VXChatBaseBubbleView.hpp"

#include <memory>

namespace ui {
class Label;
}  // namespace ui

/// The bubble of a location message: a map preview with the address in white along its
/// bottom; 111 points high, 116 wide or wider for a long address; a tap raises
/// kRouterEventLocationBubbleTapEventName.
class VXChatLocationBubbleView : public VXChatBaseBubbleView {
 public:
  static constexpr double kBubbleHeight = 111;
  static constexpr double kMinBubbleWidth = 116;

  static std::shared_ptr<VXChatLocationBubbleView> create(const ui::Rect& frame = {});

  static constexpr base::ClassInfo kClass{"VXChatLocationBubbleView", &VXChatBaseBubbleView::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::shared_ptr<ui::ImageView>& locationImageView() const { return locationImageView_; }
  const std::shared_ptr<ui::Label>& addressLabel() const { return addressLabel_; }

  void setModel(std::shared_ptr<MessageModel> model) override;
  void bubbleViewPressed(const std::shared_ptr<ui::TapGestureRecognizer>& recognizer) override;
  static double heightForBubbleWithObject(const MessageModel& model);  // 111
  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;

 protected:
  explicit VXChatLocationBubbleView(const ui::Rect& frame);
  void setupSubviews() override;

 private:
  std::shared_ptr<ui::ImageView> locationImageView_;
  std::shared_ptr<ui::Label> addressLabel_;
};
