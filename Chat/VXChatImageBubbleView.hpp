#pragma once

#include "Chat/VXChatBaseBubbleView.hpp"

#include <memory>
#include <optional>
#include <string>

/// The bubble of an image message: the picture scaled so that its longer side is 120
/// points; a tap raises kRouterEventImageBubbleTapEventName.
class VXChatImageBubbleView : public VXChatBaseBubbleView {
 public:
  static constexpr double kMaxImageSide = 120;
  static constexpr const char* kImageDownloadFailName = "imageDownloadFail.png";

  static std::shared_ptr<VXChatImageBubbleView> create(const ui::Rect& frame = {});

  static constexpr base::ClassInfo kClass{"VXChatImageBubbleView", &VXChatBaseBubbleView::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }

  // Sent: the model's image; received: its thumbnail; then the image, then
  // "imageDownloadFail.png" (also when the file does not decode). The picture is decoded
  // for the bubble's size, the first time off the main thread: it shows a turn later.
  void setModel(std::shared_ptr<MessageModel> model) override;
  void bubbleViewPressed(const std::shared_ptr<ui::TapGestureRecognizer>& recognizer) override;
  // Landscape (w > h): h × 120 / w + 16; otherwise (and for a zero size) 136.
  static double heightForBubbleWithObject(const MessageModel& model);
  // Landscape: (141, h × 120 / w + 16); otherwise (w × 120 / h + 21, 136); a zero side
  // counts as 120 × 120.
  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;

 protected:
  explicit VXChatImageBubbleView(const ui::Rect& frame);
  void setupSubviews() override;

  std::shared_ptr<ui::ImageView> imageView_;

 private:
  // The file shown (or on its way), for the size and scale it was decoded for.
  struct ShownPicture {
    std::string path;
    ui::Size size;
    double scale = 0;
    bool operator==(const ShownPicture&) const = default;
  };
  std::optional<ShownPicture> shownPicture_;
};
