#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TableViewCell.hpp"

#include <memory>
#include <string>

class WQConfirmShopItemTableViewCell;

/// What a confirmation line tells its delegate; all optional. Nothing on the confirmation
/// sends these yet (its lines have no book, confirm or comment control).
class RVConfirmShopItemTableViewCellDelegate {
 public:
  virtual ~RVConfirmShopItemTableViewCellDelegate() = default;
  virtual void clickShopItemBook(const base::Value& line, const base::Value& shop) {
    (void)line;
    (void)shop;
  }
  virtual void clickShopItemConfrim(const base::Value& line, const base::Value& shop) {
    (void)line;
    (void)shop;
  }
  virtual void clickShopItemComment(const base::Value& line, const base::Value& shop) {
    (void)line;
    (void)shop;
  }
};

/// One line of the order confirmation: the product's picture, name, up to four
/// parameter rows ("producttype" 2: three, the second over up to two lines), the deposit
/// "意向金:¥" and the count "x N".
class WQConfirmShopItemTableViewCell : public ui::TableViewCell {
 public:
  static constexpr double kPictureWidth = 115;
  static constexpr double kPictureHeight = 70;
  static constexpr double kParamRowHeight = 14;
  static constexpr double kParamWidth = 140;

  static std::shared_ptr<WQConfirmShopItemTableViewCell> create(
      ui::TableViewCellStyle style, std::string reuseIdentifier,
      std::weak_ptr<RVConfirmShopItemTableViewCellDelegate> delegate);

  static constexpr base::ClassInfo kClass{"WQConfirmShopItemTableViewCell", &ui::TableViewCell::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Shows the line (the cell keeps a copy of it) of the group; a null line does nothing.
  void loadCellData(const base::Value& line, const base::Value& shop, const base::Value& status);
  // Four 12-point lines, 40 points and the quantity picture: the same for every line.
  static double cellHeight(const base::Value& line);

  // The delegate hears these only when it is set.
  void clickBook();
  void clickConfirm();
  void clickComment();

  void layoutSubviews() override;

  const base::Value& dicData() const { return dicData_; }
  const base::Value& dicShop() const { return dicShop_; }
  const std::shared_ptr<ui::ImageView>& imgShop() const { return imgShop_; }
  const std::shared_ptr<ui::Label>& lblName() const { return lblName_; }
  const std::shared_ptr<ui::View>& contentV() const { return contentV_; }
  const std::shared_ptr<ui::Label>& lblMoney() const { return lblMoney_; }
  const std::shared_ptr<ui::ImageView>& imgNum() const { return imgNum_; }
  const std::shared_ptr<ui::Label>& lblNum() const { return lblNum_; }
  const std::shared_ptr<ui::Button>& btnLeft() const { return btnLeft_; }
  const std::shared_ptr<ui::Button>& btnRight() const { return btnRight_; }
  const std::shared_ptr<ui::Button>& optionBt() const { return optionBt_; }

 protected:
  WQConfirmShopItemTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier,
                                 std::weak_ptr<RVConfirmShopItemTableViewCellDelegate> delegate);

 private:
  void layoutParams();

  base::Value dicData_;
  base::Value dicShop_;
  base::Value dicStatus_;
  std::weak_ptr<RVConfirmShopItemTableViewCellDelegate> delegate_;
  std::shared_ptr<ui::ImageView> imgShop_;
  std::shared_ptr<ui::Label> lblName_;
  std::shared_ptr<ui::View> contentV_;
  std::shared_ptr<ui::Label> lblMoney_;
  std::shared_ptr<ui::ImageView> imgNum_;
  std::shared_ptr<ui::Button> btnLeft_;
  std::shared_ptr<ui::Button> btnRight_;
  std::shared_ptr<ui::Label> lblNum_;
  std::shared_ptr<ui::Button> optionBt_;
};
