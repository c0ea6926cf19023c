#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/View.hpp"

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

/// Hears a tap on the content of a map call-out.
class RVMapCellDelegate {
 public:
  virtual ~RVMapCellDelegate() = default;
  virtual void clickMapCellContent(const base::Value& row) { (void)row; }
};

/// The content of a map call-out (280 × 85): the row's avatar, name, brand and distance,
/// and for a VIP dealer the VIP mark. The whole content is one tappable area.
class RVMapCell : public ui::View {
 public:
  static constexpr double kWidth = 280;
  static constexpr double kHeight = 85;

  static std::shared_ptr<RVMapCell> create();

  static constexpr base::ClassInfo kClass{"RVMapCell", &ui::View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // A "usertype" 1 row shows as a car mate, any other as a dealer.
  void setData(const base::Value& row);
  const base::Value& dict() const { return dict_; }
  void setDelegate(std::weak_ptr<RVMapCellDelegate> delegate) { delegate_ = std::move(delegate); }
  // Sends the row to the delegate.
  void clickContent();

  const std::shared_ptr<ui::ImageView>& avatar() const { return avatar_; }
  const std::shared_ptr<ui::Label>& name() const { return name_; }
  const std::shared_ptr<ui::Label>& brandName() const { return brandName_; }
  const std::shared_ptr<ui::Label>& distance() const { return distance_; }
  const std::shared_ptr<ui::ImageView>& vipFlg() const { return vipFlg_; }
  const std::shared_ptr<ui::Button>& contentButton() const { return contentButton_; }

 private:
  RVMapCell();
  void build();

  base::Value dict_;
  std::weak_ptr<RVMapCellDelegate> delegate_;
  std::shared_ptr<ui::ImageView> avatar_;
  std::shared_ptr<ui::Label> name_;
  std::shared_ptr<ui::Label> brandName_;
  std::shared_ptr<ui::Label> distance_;
  std::shared_ptr<ui::ImageView> vipFlg_;
  std::shared_ptr<ui::Button> contentButton_;
};
