#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TableViewCell.hpp"

#include <memory>
#include <string>

/// A selectable chooser row for one car brand, insurance type or maintenance type
/// (a SellTypeRecord: "type" 0, 1 or 2 with that type's name and icon keys, and
/// "seleted"): the icon, the name, a red frame around the name and a check mark while
/// chosen. The choosers keep the selection in the records themselves.
class RVSellTypeNameCell : public ui::TableViewCell {
 public:
  static std::shared_ptr<RVSellTypeNameCell> create(ui::TableViewCellStyle style = ui::TableViewCellStyle::defaultStyle,
                                                    std::string reuseIdentifier = {});

  static constexpr base::ClassInfo kClass{"RVSellTypeNameCell", &ui::TableViewCell::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Shows the record. Types 0 to 2 set the name and icon; another type keeps those of
  // the record shown before. Whatever the type, a record holding "brandurl" (even an
  // empty one) shows the icon with the name at x 58, one without hides it with the name
  // at x 15; the frame and check mark follow "seleted".
  void setData(const base::Value& record);

  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::Label>& line() const { return line_; }
  const std::shared_ptr<ui::ImageView>& flagImg() const { return flagImg_; }
  const std::shared_ptr<ui::ImageView>& typeImg() const { return typeImg_; }

 protected:
  RVSellTypeNameCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

 private:
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::Label> line_;
  std::shared_ptr<ui::ImageView> flagImg_;
  std::shared_ptr<ui::ImageView> typeImg_;
};
