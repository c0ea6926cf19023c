#pragma once

#include "Chat/UIResponder+Router.hpp"
#include "Platform/ui/IndexPath.hpp"
#include "Platform/ui/TableViewCell.hpp"

#include <memory>
#include <string>

class MessageModel;
class VXChatBaseBubbleView;

namespace ui {
class TableView;
class TapGestureRecognizer;
}  // namespace ui

// Raised by a row's avatar; the user info holds the row's model under "message".
inline constexpr const char* kRouterEventChatHeadImageTapEventName = "kRouterEventChatHeadImageTapEventName";

/// The common part of a chat message row: the sender's avatar on the message's side,
/// the sender's nickname above received group messages and the bubble of the message's
/// kind beside the avatar. The model given at creation fixes the side and the bubble
/// class for the life of the cell (the reuse identifier guarantees later models match).
/// Router events of its subviews pass through it unchanged.
class VXChatViewBaseCell : public ui::TableViewCell, public Router::EventHandler {
 public:
  static constexpr double kHeadImageSize = 40;
  static constexpr double kHeadPadding = 5;
  static constexpr double kCellPadding = 8;  // the avatar's top, the space below a row
  static constexpr double kNameLabelWidth = 180;
  static constexpr double kReceivedBubbleX = 50;
  static constexpr double kGroupReceivedBubbleY = 25;  // below the name line
  static constexpr const char* kDefaultHeadImageName = "chatListCellHead";

  // initWithMessageModel:reuseIdentifier:
  static std::shared_ptr<VXChatViewBaseCell> create(std::shared_ptr<MessageModel> model, std::string reuseIdentifier);

  static constexpr base::ClassInfo kClass{"VXChatViewBaseCell", &ui::TableViewCell::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::shared_ptr<MessageModel>& messageModel() const { return messageModel_; }
  // Shows a model of the same side and kind: avatar, name line, the bubble's content and
  // size. Null does nothing.
  virtual void setMessageModel(std::shared_ptr<MessageModel> model);

  const std::shared_ptr<ui::ImageView>& headImageView() const { return headImageView_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  // Null for a kind without bubble.
  const std::shared_ptr<VXChatBaseBubbleView>& bubbleView() const { return bubbleView_; }

  // The avatar's tap: raises kRouterEventChatHeadImageTapEventName.
  void headImagePressed(const std::shared_ptr<ui::TapGestureRecognizer>& recognizer);
  // Passes every event on unchanged.
  void routerEventWithName(const std::string& name, const RouterUserInfo& userInfo) override;

  // "MessageCell" + "Sender"/"Receiver" + "Text"/"Image"/"Video"/"Location"/"Audio" by
  // kind (nothing for another kind).
  static std::string cellIdentifierForMessageModel(const MessageModel& model);
  // 48: the plain row; chat rows use VXChatViewCell's.
  static double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath,
                                        const std::shared_ptr<MessageModel>& model);
  // The bubble for the model's kind, with a zero frame; null for another kind.
  static std::shared_ptr<VXChatBaseBubbleView> bubbleViewForMessageModel(const MessageModel& model);

  using ui::TableViewCell::setSelected;
  void setSelected(bool selected, bool animated) override;
  void layoutSubviews() override;

 protected:
  VXChatViewBaseCell(std::shared_ptr<MessageModel> model, std::string reuseIdentifier);
  // Builds the subviews once the cell is owned; create() calls it.
  virtual void setupSubviews();
  // The avatar frame, the side's extra views and the bubble.
  virtual void setupSubviewsForMessageModel(const MessageModel& model);
  // Raises `name` from this cell to its next responder.
  void raiseRouterEvent(const std::string& name, const RouterUserInfo& userInfo);
  bool isSender() const { return isSender_; }

  std::shared_ptr<MessageModel> messageModel_;
  std::shared_ptr<ui::ImageView> headImageView_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<VXChatBaseBubbleView> bubbleView_;
  bool isSender_ = false;  // fixed by the model given at creation
};
