#pragma once

#include "Platform/ui/IndexPath.hpp"
#include "Platform/ui/TableViewCell.hpp"

#include <memory>
#include <string>

namespace ui {
class Button;
class ImageView;
class Label;
class View;
}  // namespace ui

/// What a request row asks of the request screen.
class ApplyFriendCellDelegate {
 public:
  virtual ~ApplyFriendCellDelegate() = default;
  virtual void applyCellAddFriendAtIndexPath(const ui::IndexPath& indexPath) = 0;
  virtual void applyCellRefuseFriendAtIndexPath(const ui::IndexPath& indexPath) = 0;
};

/// One pending request: picture, title, reason, and the accept and reject buttons, which
/// report the row to the delegate.
class ApplyFriendCell : public ui::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "ApplyFriendCell";

  static std::shared_ptr<ApplyFriendCell> create(ui::TableViewCellStyle style, std::string reuseIdentifier);

  static constexpr base::ClassInfo kClass{"ApplyFriendCell", &ui::TableViewCell::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // The row height for a reason: 60 for none or an empty one; else its height in system
  // font 14 within 140 points (wrapped at any character) + 40 when above 20, else 60.
  static double heightWithContent(const std::string& content);

  const std::shared_ptr<ui::ImageView>& headerImageView() const { return headerImageView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
  const std::shared_ptr<ui::Button>& addButton() const { return addButton_; }
  const std::shared_ptr<ui::Button>& refuseButton() const { return refuseButton_; }
  const std::shared_ptr<ui::View>& bottomLineView() const { return bottomLineView_; }

  const ui::IndexPath& indexPath() const { return indexPath_; }
  void setIndexPath(const ui::IndexPath& indexPath) { indexPath_ = indexPath; }
  // Held weakly: the request screen lives for the whole run anyway, and a strong
  // reference from its own rows would keep it alive in a cycle.
  std::shared_ptr<ApplyFriendCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ApplyFriendCellDelegate> delegate) { delegate_ = std::move(delegate); }

  void layoutSubviews() override;
  void addFriend();
  void refuseFriend();

 private:
  ApplyFriendCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  void build();

  std::shared_ptr<ui::ImageView> headerImageView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> contentLabel_;
  std::shared_ptr<ui::Button> addButton_;
  std::shared_ptr<ui::Button> refuseButton_;
  std::shared_ptr<ui::View> bottomLineView_;
  ui::IndexPath indexPath_;
  std::weak_ptr<ApplyFriendCellDelegate> delegate_;
};
