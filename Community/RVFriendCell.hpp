#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/TableViewCell.hpp"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
}  // namespace ui

/// A friend row: avatar and nickname, shifted right behind a selection mark while the
/// message tab chooses friends for a group chat.
class RVFriendCell : public ui::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "friendCellIdentifier";

  static std::shared_ptr<RVFriendCell> create(ui::TableViewCellStyle style, std::string reuseIdentifier);

  static constexpr base::ClassInfo kClass{"RVFriendCell", &ui::TableViewCell::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Shows the FriendRecord; with canEdit the mark shows "friend_selected" for a row whose
  // "select" is 1, else "friend_select".
  void setData(const base::Value& row, bool canEdit);

  const std::shared_ptr<ui::ImageView>& avatarImgView() const { return avatarImgView_; }
  const std::shared_ptr<ui::Label>& name() const { return name_; }
  const std::shared_ptr<ui::ImageView>& selectedImgView() const { return selectedImgView_; }

 private:
  RVFriendCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  void build();

  std::shared_ptr<ui::ImageView> avatarImgView_;
  std::shared_ptr<ui::Label> name_;
  std::shared_ptr<ui::ImageView> selectedImgView_;
};
