#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/TableViewCell.hpp"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
}  // namespace ui

/// One nearby car mate in a near-mates list (64 points high): the round avatar, the
/// nickname, the brand the mate is interested in and the distance.
///
/// The row is a NearMateRow: a dictionary of texts "userid", "usertype" (1), "avator",
/// "nickname", "reqbrandname", "latitude" and "longtitude" (spelt as the server sends it).
class RVNearMateCell : public ui::TableViewCell {
 public:
  static constexpr double kRowHeight = 64;
  static constexpr const char* kIdentifier = "nearmatecellidentifier";

  static std::shared_ptr<RVNearMateCell> create(ui::TableViewCellStyle style, std::string reuseIdentifier);

  static constexpr base::ClassInfo kClass{"RVNearMateCell", &ui::TableViewCell::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Fills the row for type 1 (a mate); any other type leaves it as it is.
  void setData(const base::Value& row, int type);

  const std::shared_ptr<ui::ImageView>& headImage() const { return headImage_; }
  const std::shared_ptr<ui::Label>& name() const { return name_; }
  const std::shared_ptr<ui::Label>& carStyle() const { return carStyle_; }
  const std::shared_ptr<ui::Label>& distance() const { return distance_; }

 private:
  RVNearMateCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  void build();

  std::shared_ptr<ui::ImageView> headImage_;
  std::shared_ptr<ui::Label> name_;
  std::shared_ptr<ui::Label> carStyle_;
  std::shared_ptr<ui::Label> distance_;
};
