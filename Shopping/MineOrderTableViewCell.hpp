#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TableViewCell.hpp"

#include <memory>
#include <string>

/// What the card row below tells its list; a request goes only to a delegate that answers it.
class MineOrderTableViewDelegate {
 public:
  enum class Request { kSelectOrder, kActionMine };

  virtual ~MineOrderTableViewDelegate() = default;
  virtual bool answersRequest(Request request) const = 0;
  virtual void selectOrderCallBack() {}
  virtual void actionMineCallBack() {}
};

/// An earlier order row in a white bordered card (picture, title, status, car details,
/// deposit, total and a "预约" button), kept for lists that show booked orders; no screen
/// makes it today.
class MineOrderTableViewCell : public ui::TableViewCell {
 public:
  static constexpr double kCellHeight = 200;

  static std::shared_ptr<MineOrderTableViewCell> create(ui::TableViewCellStyle style, std::string reuseIdentifier,
                                                        std::weak_ptr<MineOrderTableViewDelegate> delegate);

  static constexpr base::ClassInfo kClass{"MineOrderTableViewCell", &ui::TableViewCell::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  static double cellHeight() { return kCellHeight; }

  // Fills the card from "title", "status", "url", "name", "color", "type", "num", "aotu",
  // "money", "total" and "producttype".
  void loadCellData(const base::Value& record);
  // Places the car's detail lines only for a car purchase (product type 0).
  void layoutSubviews() override;
  void clickCard();
  void clickAction();

  const std::shared_ptr<ui::View>& card() const { return card_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return title_; }
  const std::shared_ptr<ui::Label>& statusLabel() const { return status_; }
  const std::shared_ptr<ui::Label>& colorLabel() const { return color_; }
  const std::shared_ptr<ui::Label>& depositLabel() const { return money_; }
  const std::shared_ptr<ui::Label>& totalLabel() const { return total_; }
  const std::shared_ptr<ui::Button>& actionButton() const { return action_; }

 protected:
  MineOrderTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

 private:
  void build();
  void send(MineOrderTableViewDelegate::Request request);

  std::weak_ptr<MineOrderTableViewDelegate> delegate_;
  base::Value record_;
  std::shared_ptr<ui::View> card_;
  std::shared_ptr<ui::ImageView> picture_;
  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<ui::Label> status_;
  std::shared_ptr<ui::Label> name_;
  std::shared_ptr<ui::Label> color_;
  std::shared_ptr<ui::Label> type_;
  std::shared_ptr<ui::Label> displacement_;
  std::shared_ptr<ui::Label> gear_;
  std::shared_ptr<ui::Label> money_;
  std::shared_ptr<ui::Label> total_;
  std::shared_ptr<ui::Button> action_;
};
