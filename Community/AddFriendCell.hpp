/*
 * Declares a contact row that owns one extra label, made in the constructor and centred again on
 * each layout pass; the constructor is protected, so outside code goes through create, which also
 * installs the long press.
 */
#pragma once

#include "Platform/ui/Label.hpp"
#include "Widgets/BaseTableViewCell.hpp"

#include <memory>
#include <string>

/// A result row of the add-friend search: the contact row with an "add" badge at the right.
class AddFriendCell : public BaseTableViewCell {
 public:
  static constexpr double kBadgeWidth = 50;
  // Used twice: as the label's height and in the vertical centring.
  static constexpr double kBadgeHeight = 30;

  static std::shared_ptr<AddFriendCell> create(ui::TableViewCellStyle style = ui::TableViewCellStyle::defaultStyle,
                                               std::string reuseIdentifier = {});

  static constexpr base::ClassInfo kClass{"AddFriendCell", &BaseTableViewCell::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::shared_ptr<ui::Label>& addLabel() const { return addLabel_; }

  void layoutSubviews() override;

 protected:
  AddFriendCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

 private:
  std::shared_ptr<ui::Label> addLabel_;
};
