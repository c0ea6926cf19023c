#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/ui/TableView.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

/// The type chooser: the server's brands (or insurance brands, or maintenance types, by
/// "type" "0", "1", "2") in sections by the initial of their pinyin, with an A–Z and "#"
/// index. A tap toggles the row's "seleted" and hands every chosen id, in list order,
/// with the tapped row's "brandname" to the block, then pops. Main thread only.
class RVSellProductTypeCtr : public BaseController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kCellIdentifier = "cellIdentifier";
  static constexpr double kHeaderHeight = 20;

  // The chosen ids (texts as the server gave them) and the tapped row's "brandname".
  using SelectBlock = std::function<void(const base::Value& ids, const base::Value& name)>;

  // initWithInfor:andBlock: `information` holds "type".
  static std::shared_ptr<RVSellProductTypeCtr> create(base::Value information, SelectBlock block);

  static constexpr base::ClassInfo kClass{"RVSellProductTypeCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void viewDidLoad() override;
  void UIInit();
  void loadData();
  void getData();
  // The sections of the records: rows keyed by their pinyin (ZHANG read as CHANG), letter
  // sections in order, then one "#" section for keys that do not start with a letter.
  // Records of another type and records without a name are left out. Fills headTitle.
  base::Value handleArray(const base::Value& records);
  // Never called: the broadcast form of a selection went back three screens.
  void popToParentCtr();

  const base::Value& information() const { return information_; }
  bool isNormal() const { return isNormal_; }
  void setIsNormal(bool isNormal) { isNormal_ = isNormal; }
  const base::Value& dataArr() const { return dataArr_; }
  const std::vector<std::string>& nameIndex() const { return nameIndex_; }
  const std::vector<std::string>& headTitle() const { return headTitle_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

  int numberOfSectionsInTableView(ui::TableView& tableView) override;
  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  std::string titleForHeaderInSection(ui::TableView& tableView, int section) override;
  std::vector<std::string> sectionIndexTitlesForTableView(ui::TableView& tableView) override;
  // -1 (stay where it is) for a letter that heads no section.
  int sectionForSectionIndexTitle(ui::TableView& tableView, const std::string& title, int index) override;
  bool answersHeightForHeaderInSection() const override { return true; }
  double heightForHeaderInSection(ui::TableView& tableView, int section) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 protected:
  RVSellProductTypeCtr(base::Value information, SelectBlock block);

 private:
  void applyBrands(const base::Value& reply);
  std::int64_t type() const { return information_["type"].integerValue(); }

  base::Value information_;
  SelectBlock selectBlock_;
  bool isNormal_ = false;
  std::shared_ptr<ui::TableView> tableView_;
  base::Value dataArr_ = base::Value::array();
  std::vector<std::string> nameIndex_;
  std::vector<std::string> headTitle_;
  std::string startid_;
};
