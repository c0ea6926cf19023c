#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TableViewCell.hpp"

#include <memory>
#include <string>

/// One product of a dealer's list (115 points high): the car picture, the name, the
/// deposit and up to four of its parameters beside the picture (three for a maintenance
/// package, whose second value may take two lines).
class RVProductListCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "productlistcellidentifier";
  static constexpr double kRowHeight = 115;

  // The cell of the interface file "RVProductListCell": its outlets laid out, then
  // awakeFromNib.
  static std::shared_ptr<RVProductListCell> loadFromInterfaceFile(std::string reuseIdentifier = kReuseIdentifier);

  static constexpr base::ClassInfo kClass{"RVProductListCell", &ui::TableViewCell::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Adds the parameter area beside the picture.
  void awakeFromNib() override;
  // Shows a ProductRecord; the parameter rows of an earlier record go first.
  void setData(const base::Value& product);

  const std::shared_ptr<ui::ImageView>& carPic() const { return carPic_; }
  const std::shared_ptr<ui::Label>& title() const { return title_; }
  const std::shared_ptr<ui::Label>& price() const { return price_; }
  const std::shared_ptr<ui::View>& contentV() const { return contentV_; }

 protected:
  explicit RVProductListCell(std::string reuseIdentifier);

 private:
  std::shared_ptr<ui::ImageView> carPic_;
  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<ui::Label> price_;
  std::shared_ptr<ui::View> contentV_;
};
