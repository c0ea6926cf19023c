#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/TableViewCell.hpp"

#include <array>
#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
}  // namespace ui
class VerticallyAlignedLabel;

/// One row of the nearby dealer list (100 points high): the brand image, the shop's
/// name with its VIP mark, five stars and the score, the paying customers, the address
/// and the distance.
class RVNearSellerCell : public ui::TableViewCell {
 public:
  static constexpr double kRowHeight = 100;
  static constexpr const char* kIdentifier = "nearSellercellidentifier";

  static std::shared_ptr<RVNearSellerCell> create(ui::TableViewCellStyle style, std::string reuseIdentifier);

  static constexpr base::ClassInfo kClass{"RVNearSellerCell", &ui::TableViewCell::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void setData(const base::Value& row);
  // Lights the first n of the five stars for n in 0..5; any other n leaves them as they are.
  void startWithRate(long long n);

  const std::shared_ptr<ui::ImageView>& vipFlag() const { return vipFlag_; }
  const std::shared_ptr<ui::ImageView>& brandImg() const { return brandImg_; }
  const std::shared_ptr<ui::Label>& distrName() const { return distrName_; }
  const std::array<std::shared_ptr<ui::ImageView>, 5>& stars() const { return stars_; }
  const std::shared_ptr<ui::Label>& starPoint() const { return starPoint_; }
  const std::shared_ptr<ui::Label>& payNum() const { return payNum_; }
  const std::shared_ptr<VerticallyAlignedLabel>& address() const { return address_; }
  const std::shared_ptr<ui::Label>& distant() const { return distant_; }

 private:
  RVNearSellerCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  void build();

  std::shared_ptr<ui::ImageView> vipFlag_;
  std::shared_ptr<ui::ImageView> brandImg_;
  std::shared_ptr<ui::Label> distrName_;
  std::array<std::shared_ptr<ui::ImageView>, 5> stars_;
  std::shared_ptr<ui::Label> starPoint_;
  std::shared_ptr<ui::Label> payNum_;
  std::shared_ptr<VerticallyAlignedLabel> address_;
  std::shared_ptr<ui::Label> distant_;
};
