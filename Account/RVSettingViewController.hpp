#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/TableView.hpp"

#include <memory>

namespace ui {
class Button;
class Label;
}  // namespace ui

/// Settings of the signed-in user: account and security, the image cache's size with
/// a tap that empties it, and the logout button.
class RVSettingViewController : public BaseController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  // The first size shows this long after the screen is built; until then the row shows none.
  static constexpr double kFirstSizeDelay = 2;
  static constexpr double kClearSpinnerSeconds = 10;

  static std::shared_ptr<RVSettingViewController> create();

  static constexpr base::ClassInfo kClass{"RVSettingViewController", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void viewDidLoad() override;

  // Shows "%.2fM" of the shared image cache's size.
  void readCacheImg();
  // Empties the shared image cache's files (not its memory) under "清除缓存中", then
  // shows the size again.
  void clearCache();
  // The user's logout.
  void quitLogin(const std::shared_ptr<ui::Button>& sender);
  void gotoRootViewCtr();

  int numberOfSectionsInTableView(ui::TableView& tableView) override {
    (void)tableView;
    return 2;
  }
  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  // Identifiers "RVSettingViewController<row><section>".
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  bool answersHeightForRowAtIndexPath() const override { return true; }
  double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  bool answersHeightForHeaderInSection() const override { return true; }
  double heightForHeaderInSection(ui::TableView& tableView, int section) override;
  bool answersViewForHeaderInSection() const override { return true; }
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  const std::shared_ptr<ui::TableView>& setTab() const { return setTab_; }
  // Made with the cache row's cell; null before.
  const std::shared_ptr<ui::Label>& sizeLabel() const { return sizeLabel_; }

 protected:
  RVSettingViewController();

 private:
  void initUI();

  std::shared_ptr<ui::TableView> setTab_;
  std::shared_ptr<ui::Label> sizeLabel_;
};
