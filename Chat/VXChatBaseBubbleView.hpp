#pragma once

#include "Chat/UIResponder+Router.hpp"
#include "Platform/ui/View.hpp"

#include <memory>
#include <string>

class MessageModel;

namespace ui {
class ImageView;
class ProgressView;
class TapGestureRecognizer;
}  // namespace ui

// Router events raised by the bubbles of chat rows; the user info holds the row's model
// under kRouterEventMessageKey (and the link under kRouterEventURLKey).
inline constexpr const char* kRouterEventTextURLTapEventName = "kRouterEventTextURLTapEventName";
inline constexpr const char* kRouterEventTextFullTapEventName = "kRouterEventTextFullTapEventName";
inline constexpr const char* kRouterEventImageBubbleTapEventName = "kRouterEventImageBubbleTapEventName";
inline constexpr const char* kRouterEventChatCellVideoTapEventName = "kRouterEventChatCellVideoTapEventName";
inline constexpr const char* kRouterEventLocationBubbleTapEventName = "kRouterEventLocationBubbleTapEventName";
inline constexpr const char* kRouterEventAudioBubbleTapEventName = "kRouterEventAudioBubbleTapEventName";
inline constexpr const char* kRouterEventChatCellBubbleTapEventName = "kRouterEventChatCellBubbleTapEventName";
// User info keys: std::shared_ptr<MessageModel>, std::string.
inline constexpr const char* kRouterEventMessageKey = "message";
inline constexpr const char* kRouterEventURLKey = "url";

/// The view inside a chat row that shows one message: a stretchable speech-bubble
/// background under the content of the message's kind, its own fitted size, the height
/// rows are measured by, and the tap it reports as a router event. Subclasses add the
/// content of each kind. Made with a zero frame; the cell sizes it after setModel.
class VXChatBaseBubbleView : public ui::View {
 public:
  // Room for the speech arrow on the avatar's side, and the inset on every side.
  static constexpr double kBubbleArrowWidth = 5;
  static constexpr double kBubbleViewPadding = 8;
  // Content views sit at x 8 (sent) or 13 (received), y 8, bubble size − (21, 16).
  static constexpr double kBubbleContentInsetWidth = kBubbleArrowWidth + 2 * kBubbleViewPadding;
  static constexpr double kBubbleContentInsetHeight = 2 * kBubbleViewPadding;

  // initWithFrame:
  static std::shared_ptr<VXChatBaseBubbleView> create(const ui::Rect& frame = {});

  static constexpr base::ClassInfo kClass{"VXChatBaseBubbleView", &ui::View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::shared_ptr<MessageModel>& model() const { return model_; }
  // Stores the model and sets the background of its side; subclasses then fill their
  // content. A null model keeps the current background.
  virtual void setModel(std::shared_ptr<MessageModel> model);

  const std::shared_ptr<ui::ImageView>& backImageView() const { return backImageView_; }
  // Null: no bubble makes a progress bar.
  const std::shared_ptr<ui::ProgressView>& progressView() const { return progressView_; }
  // Sets the progress bar's value, animated; nothing without a bar.
  void progress(double progress);

  // The tap on the bubble (its recogniser's action).
  virtual void bubbleViewPressed(const std::shared_ptr<ui::TapGestureRecognizer>& recognizer);
  // The bubble's height for a model, without making a bubble (row heights).
  static double heightForBubbleWithObject(const MessageModel& model);

  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;

 protected:
  explicit VXChatBaseBubbleView(const ui::Rect& frame);
  // Adds the background and the tap; create() calls it once the bubble is owned.
  virtual void setupSubviews();
  // Raises a router event from this bubble with the model under "message" (and `extra`).
  void raiseRouterEvent(const std::string& name, RouterUserInfo extra = {});
  // The content frame: (8 sent / 13 received, 8, width − 21, height − 16).
  ui::Rect contentFrame() const;
  bool isSenderModel() const;

  std::shared_ptr<MessageModel> model_;
  std::shared_ptr<ui::ImageView> backImageView_;
  std::shared_ptr<ui::ProgressView> progressView_;
};
