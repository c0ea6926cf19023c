#pragma once

#include "Platform/ui/Image.hpp"
#include "Platform/ui/TableViewCell.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class Label;
}  // namespace ui

/// One row of the conversation list: avatar, name, last-message summary, time text and
/// a red unread badge. The list sets every value before the row shows; layoutSubviews
/// draws them, so a reused cell never keeps another conversation's values.
class ChatListCell : public ui::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "chatListCell";
  static constexpr double kRowHeight = 60;

  // initWithStyle:reuseIdentifier: (the list uses the value-1 style).
  static std::shared_ptr<ChatListCell> create(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
  // Every row is 60 points high.
  static double heightForRow() { return kRowHeight; }

  static constexpr base::ClassInfo kClass{"ChatListCell", &ui::TableViewCell::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // The avatar's address; none shows the placeholder alone.
  const std::optional<std::string>& imageURL() const { return imageURL_; }
  void setImageURL(std::optional<std::string> url) { imageURL_ = std::move(url); }
  const ui::ImagePtr& placeholderImage() const { return placeholderImage_; }
  void setPlaceholderImage(ui::ImagePtr image) { placeholderImage_ = std::move(image); }
  const std::string& name() const { return name_; }
  // Also sets the text label at once.
  void setName(std::string name);
  const std::string& detailMsg() const { return detailMsg_; }
  void setDetailMsg(std::string text) { detailMsg_ = std::move(text); }
  const std::string& time() const { return time_; }
  void setTime(std::string text) { time_ = std::move(text); }
  std::int64_t unreadCount() const { return unreadCount_; }
  // Below 1 hides the badge.
  void setUnreadCount(std::int64_t count) { unreadCount_ = count; }

  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<ui::Label>& unreadLabel() const { return unreadLabel_; }
  const std::shared_ptr<ui::Label>& detailLabel() const { return detailLabel_; }
  const std::shared_ptr<ui::View>& lineView() const { return lineView_; }

  void layoutSubviews() override;
  // The platform's selection styling clears label backgrounds: the badge stays red.
  void setSelected(bool selected, bool animated) override;
  void setHighlighted(bool highlighted, bool animated) override;

 protected:
  ChatListCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

 private:
  void makeSubviews();

  std::optional<std::string> imageURL_;
  ui::ImagePtr placeholderImage_;
  std::string name_;
  std::string detailMsg_;
  std::string time_;
  std::int64_t unreadCount_ = 0;
  std::shared_ptr<ui::Label> timeLabel_;
  std::shared_ptr<ui::Label> unreadLabel_;
  std::shared_ptr<ui::Label> detailLabel_;
  std::shared_ptr<ui::View> lineView_;
};
