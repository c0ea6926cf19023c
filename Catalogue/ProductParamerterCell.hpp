#pragma once

#include "Platform/ui/Label.hpp"
#include "Platform/ui/TableViewCell.hpp"

#include <memory>
#include <string>

/// One configuration parameter of the "配置参数" list: its name on the left, its value
/// on the right. The two columns share the row's width by their texts' widths, so that a
/// long name ("综合油耗(L/100km)") is not cut while the value's column stands empty.
class ProductParamerterCell : public ui::TableViewCell {
 public:
  static std::shared_ptr<ProductParamerterCell> create(ui::TableViewCellStyle style, const std::string& identifier);

  static constexpr base::ClassInfo kClass{"ProductParamerterCell", &ui::TableViewCell::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::shared_ptr<ui::Label>& title() const { return title_; }
  const std::shared_ptr<ui::Label>& detail() const { return detail_; }

  void layoutSubviews() override;

 protected:
  ProductParamerterCell(ui::TableViewCellStyle style, const std::string& identifier);

 private:
  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<ui::Label> detail_;
};
