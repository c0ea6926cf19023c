#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/TableViewCell.hpp"

#include <memory>
#include <string>

/// A row of the mine tab's menu: an icon and a title on white.
class MineTableViewCell : public ui::TableViewCell {
 public:
  static std::shared_ptr<MineTableViewCell> create(ui::TableViewCellStyle style, std::string reuseIdentifier);

  static constexpr base::ClassInfo kClass{"MineTableViewCell", &ui::TableViewCell::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  static double cellHegiht() { return 44; }

  // Shows the row's "img" (an image name) and "text"; a nil row changes nothing.
  void loadData(const base::Value& row);
  void layoutSubviews() override;

  const std::shared_ptr<ui::Label>& lblName() const { return lblName_; }
  const std::shared_ptr<ui::ImageView>& imgLeft() const { return imgLeft_; }
  const base::Value& dicData() const { return dicData_; }

 protected:
  MineTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

 private:
  std::shared_ptr<ui::Label> lblName_;
  std::shared_ptr<ui::ImageView> imgLeft_;
  base::Value dicData_;
};
