#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "Platform/ui/TableViewCell.hpp"

#include <memory>
#include <string>
#include <vector>

/// A row showing a horizontal strip of brand logos with their names
/// ({"iurl", "brandname"} records), 80 points a brand.
class RVDealerDetailTableViewCell : public ui::TableViewCell {
 public:
  static constexpr double kBrandWidth = 80;

  // The cell of its interface file: the strip laid out, then awakeFromNib.
  static std::shared_ptr<RVDealerDetailTableViewCell> loadFromInterfaceFile(std::string reuseIdentifier = {});

  static constexpr base::ClassInfo kClass{"RVDealerDetailTableViewCell", &ui::TableViewCell::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // A clear strip without a horizontal indicator.
  void awakeFromNib() override;
  // Lays out the brands; the views of an earlier call go first.
  void setData(const base::Value& brands);

  std::shared_ptr<ui::ScrollView> bgScrollView() const { return bgScrollView_.lock(); }

 protected:
  explicit RVDealerDetailTableViewCell(std::string reuseIdentifier);

 private:
  std::weak_ptr<ui::ScrollView> bgScrollView_;
  std::vector<std::shared_ptr<ui::View>> brandViews_;  // what setData added to the strip
};
