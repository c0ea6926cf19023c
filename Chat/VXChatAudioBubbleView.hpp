#pragma once

#include "Chat/VXChatBaseBubbleView.hpp"
#include "Platform/ui/Image.hpp"

#include <memory>
#include <vector>

namespace ui {
class Label;
}  // namespace ui

/// The bubble of a voice message, 81 × 41 whatever the length: a speaker animation, the
/// length as 12', and on received voices a red dot until the voice has been played. The
/// animation runs while the model is playing (set each time the model is set); a tap
/// raises kRouterEventAudioBubbleTapEventName.
class VXChatAudioBubbleView : public VXChatBaseBubbleView {
 public:
  static constexpr double kBubbleWidth = 81;
  static constexpr double kBubbleHeight = 41;
  static constexpr double kAnimationSide = 25;
  static constexpr double kAnimationDuration = 1;
  static constexpr double kTimeLabelWidth = 30;
  static constexpr double kTimeLabelHeight = 15;
  static constexpr double kDotSide = 10;

  static std::shared_ptr<VXChatAudioBubbleView> create(const ui::Rect& frame = {});

  static constexpr base::ClassInfo kClass{"VXChatAudioBubbleView", &VXChatBaseBubbleView::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::shared_ptr<ui::ImageView>& animationImageView() const { return animationImageView_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  // The red "not played yet" dot.
  const std::shared_ptr<ui::View>& isReadView() const { return isReadView_; }

  void setModel(std::shared_ptr<MessageModel> model) override;
  void startAudioAnimation();
  void stopAudioAnimation();
  void bubbleViewPressed(const std::shared_ptr<ui::TapGestureRecognizer>& recognizer) override;
  static double heightForBubbleWithObject(const MessageModel& model);  // 41
  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;

 protected:
  explicit VXChatAudioBubbleView(const ui::Rect& frame);
  void setupSubviews() override;

 private:
  std::shared_ptr<ui::ImageView> animationImageView_;
  std::shared_ptr<ui::Label> timeLabel_;
  std::shared_ptr<ui::View> isReadView_;
  std::vector<ui::ImagePtr> senderAnimationImages_;
  std::vector<ui::ImagePtr> receiverAnimationImages_;
};
