#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/ui/TableView.hpp"

#include <memory>
#include <vector>

namespace ui {
class Label;
class TableViewCell;
}  // namespace ui

/// Account and security (the scene "Main"/"accountAndSafe"): a fixed list of the
/// nickname (opens EditItemVC), the bound phone (opens the phone binding while none is
/// bound), the city (shown only) and the password row (opens ModifyPwd). The labels and
/// the password row, hidden while no user name is stored, are read again on every
/// appearance.
class RVAccountAndSafeCtr : public BaseController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  // The rows in order; the password row is last, so hiding it leaves no gap.
  enum Row { kNickNameRow = 0, kPhoneRow, kCityRow, kPasswordRow, kRowCount };

  static std::shared_ptr<RVAccountAndSafeCtr> create();

  static constexpr base::ClassInfo kClass{"RVAccountAndSafeCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // ---- actions (the sender is ignored)
  void clickChangePwd(const std::shared_ptr<base::Object>& sender);
  void clickChangeName(const std::shared_ptr<base::Object>& sender);
  void bindingPhone(const std::shared_ptr<base::Object>& sender);

  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  bool answersHeightForRowAtIndexPath() const override { return true; }
  double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  // ---- outlets
  const std::shared_ptr<ui::TableView>& table() const { return table_; }
  const std::shared_ptr<ui::Label>& nickName() const { return nickName_; }
  const std::shared_ptr<ui::Label>& phoneNum() const { return phoneNum_; }
  const std::shared_ptr<ui::Label>& city() const { return city_; }
  const std::shared_ptr<ui::TableViewCell>& modifyCell() const { return cells_[kPasswordRow]; }

 protected:
  RVAccountAndSafeCtr();

 private:
  std::shared_ptr<ui::TableView> table_;
  std::shared_ptr<ui::Label> nickName_;
  std::shared_ptr<ui::Label> phoneNum_;
  std::shared_ptr<ui::Label> city_;
  std::vector<std::shared_ptr<ui::TableViewCell>> cells_;
};
