#pragma once

#include "Chat/VXChatViewBaseCell.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace ui {
class ActivityIndicator;
class Button;
}  // namespace ui

// Raised by the resend button of a failed sent message; the user info holds the cell
// (std::shared_ptr<VXChatViewCell>) under kShouldResendCell.
inline constexpr const char* kResendButtonTapEventName = "kResendButtonTapEventName";
inline constexpr const char* kShouldResendCell = "kShouldResendCell";

/// A chat message row as the chat screen shows it: the base row plus, beside sent
/// messages, the delivery state left of the bubble (a spinner while sending, a resend
/// button when it failed or is still pending, "已读" once the peer read it). Answers the
/// row height of a model without making a cell.
class VXChatViewCell : public VXChatViewBaseCell {
 public:
  static constexpr double kStatusSide = 20;
  static constexpr const char* kRetryImageName = "messageSendFail.png";
  static constexpr const char* kHasReadText = "已读";

  // initWithMessageModel:reuseIdentifier:
  static std::shared_ptr<VXChatViewCell> create(std::shared_ptr<MessageModel> model, std::string reuseIdentifier);

  static constexpr base::ClassInfo kClass{"VXChatViewCell", &VXChatViewBaseCell::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Only cells of sent messages have these (null otherwise).
  const std::shared_ptr<ui::View>& activityView() const { return activityView_; }
  const std::shared_ptr<ui::Button>& retryButton() const { return retryButton_; }
  const std::shared_ptr<ui::ActivityIndicator>& activtiy() const { return activtiy_; }
  const std::shared_ptr<ui::Label>& hasRead() const { return hasRead_; }

  // The resend button's action: raises kResendButtonTapEventName with this cell.
  void retryButtonPressed(const std::shared_ptr<ui::Button>& sender);
  // So the chat screen can show its copy and delete menu on a long press.
  bool canBecomeFirstResponder() override { return true; }

  // max(50, or 70 for received group and room rows; bubble height + 25) + 8, the bubble
  // height truncated to whole points (40 for a kind without bubble); kept in the model.
  static double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath,
                                        const std::shared_ptr<MessageModel>& model);
  // Rows measured so far (not answered from a model's kept height), for the list's tests.
  static std::uint64_t measuredRowCount();
  // The class height of the bubble for the model's kind (40 for another kind).
  static double bubbleViewHeightForMessageModel(const MessageModel& model);

  void layoutSubviews() override;

 protected:
  VXChatViewCell(std::shared_ptr<MessageModel> model, std::string reuseIdentifier);
  void setupSubviewsForMessageModel(const MessageModel& model) override;

 private:
  std::shared_ptr<ui::View> activityView_;
  std::shared_ptr<ui::Button> retryButton_;
  std::shared_ptr<ui::ActivityIndicator> activtiy_;
  std::shared_ptr<ui::Label> hasRead_;

  static std::uint64_t& measuredRows();
};
