#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TableViewCell.hpp"

#include <memory>
#include <string>

namespace ui {
class GestureRecognizer;
}  // namespace ui

/// What a cart line reports to its dealer group's cell.
class WQShopItemDelegate {
 public:
  virtual ~WQShopItemDelegate() = default;
  // A line's flag or quantity changed; `statuses` is the cart's status dictionary.
  virtual void shopItemCallBack(base::Value statuses) = 0;
  // The line's delete picture was tapped.
  virtual void productDeleteCallBack(const base::Value& group, const base::Value& line) = 0;
};

/// One line of the cart: selection picture, product picture, name, up to four parameter
/// rows, the deposit and, in its group's edit mode, a quantity stepper and a delete
/// picture. Flags and quantities live in the cart's statuses, which it changes in place.
class WQShopItemTableViewCell : public ui::TableViewCell {
 public:
  static std::shared_ptr<WQShopItemTableViewCell> create(const std::string& reuseIdentifier,
                                                         std::weak_ptr<WQShopItemDelegate> delegate);

  static constexpr base::ClassInfo kClass{"WQShopItemTableViewCell", &ui::TableViewCell::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // 4 lines of the 12-pt font + 65 + the stepper picture's height; the same for every line.
  static double cellHeight(const base::Value& line);

  // `line`: a copy of the ShopItemRecord; `group`: its ShopGroupRecord; `statuses`: the
  // cart's status dictionary. Nothing for a missing line.
  void loadCellData(base::Value line, base::Value group, base::Value statuses);

  // "-" or "+", within 1 to 99: at a limit the quantity stays and a toast in the cart
  // says why. Reports the change even when the quantity stays.
  void numAction(const std::shared_ptr<ui::Button>& sender);
  // A tap on the selection picture flips the line's flag; on the delete picture asks
  // for the line's deletion.
  void deleteShop(const std::shared_ptr<ui::GestureRecognizer>& sender);

  // The line's flag, "" when no status matches it; the group's edit mode.
  std::string strShopSel() const;
  std::string strShopEdit() const;
  // Writes the flag into a copy of the group's status, which replaces it.
  void resetGoodSelStatus(const std::string& flag);

  void layoutSubviews() override;

  const base::Value& dicData() const { return dicData_; }
  const std::shared_ptr<ui::ImageView>& imgSel() const { return imgSel_; }
  const std::shared_ptr<ui::ImageView>& imgShop() const { return imgShop_; }
  const std::shared_ptr<ui::ImageView>& imgDelete() const { return imgDelete_; }
  const std::shared_ptr<ui::Label>& lblName() const { return lblName_; }
  const std::shared_ptr<ui::View>& contentV() const { return contentV_; }
  const std::shared_ptr<ui::Label>& lblMoney() const { return lblMoney_; }
  const std::shared_ptr<ui::ImageView>& imgNum() const { return imgNum_; }
  const std::shared_ptr<ui::Button>& btnLeft() const { return btnLeft_; }
  const std::shared_ptr<ui::Label>& lblNum() const { return lblNum_; }
  const std::shared_ptr<ui::Button>& btnRight() const { return btnRight_; }

 protected:
  explicit WQShopItemTableViewCell(const std::string& reuseIdentifier);

 private:
  void build();
  base::Value groupStatus() const;
  void layoutParams();
  // The view of the screen the row lies in (the cart's), for its toasts.
  std::shared_ptr<ui::View> screenView() const;

  base::Value dicData_;
  base::Value dicShop_;
  base::Value dicStatus_;
  std::weak_ptr<WQShopItemDelegate> delegate_;
  std::shared_ptr<ui::ImageView> imgSel_;
  std::shared_ptr<ui::ImageView> imgShop_;
  std::shared_ptr<ui::ImageView> imgDelete_;
  std::shared_ptr<ui::Label> lblName_;
  std::shared_ptr<ui::View> contentV_;
  std::shared_ptr<ui::Label> lblMoney_;
  std::shared_ptr<ui::ImageView> imgNum_;
  std::shared_ptr<ui::Button> btnLeft_;
  std::shared_ptr<ui::Label> lblNum_;
  std::shared_ptr<ui::Button> btnRight_;
};
