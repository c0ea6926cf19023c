#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/NotificationCenter.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/ui/TableView.hpp"
#include "Platform/ui/TextField.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
}

/// The brand and need chooser: four round need buttons over a brand list grouped by the
/// pinyin initial of the brand name, with a side index and a search field in the title.
/// Tapping a brand hands the need shown as selected and the brand's record to the
/// caller's block once, then pops. With notAllBrand the local any-brand entry
/// ("不限品牌", id "0") and its index title are left out. Main thread only.
class RVBrandAndNeedSelectCtr : public BaseController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  // Needs: 0 buy a car, 1 insurance, 2 maintenance, 3 any. On this screen button 0 is
  // "any" and button i (1 to 3) need i - 1.
  static constexpr unsigned long kNeedAny = 3;
  static constexpr double kPanelHeight = 130;
  static constexpr double kRowHeight = 44;

  using SelectBlock = std::function<void(unsigned long need, const base::Value& brand)>;

  // initWithReqType:andBrandId:andBlock:
  static std::shared_ptr<RVBrandAndNeedSelectCtr> create(unsigned long reqType, base::Value brandId, SelectBlock block);
  ~RVBrandAndNeedSelectCtr() override;

  static constexpr base::ClassInfo kClass{"RVBrandAndNeedSelectCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  static long indexOfNeed(unsigned long need) { return need == kNeedAny ? 0 : static_cast<long>(need) + 1; }
  static unsigned long needOfIndex(long index) { return index == 0 ? kNeedAny : static_cast<unsigned long>(index - 1); }
  // The local any-brand record.
  static base::Value anyBrand();

  // Before the view loads.
  void setNotAllBrand(bool notAllBrand) { notAllBrand_ = notAllBrand; }
  bool notAllBrand() const { return notAllBrand_; }

  void viewDidLoad() override;
  void UIInit();
  void loadData();
  // The sections of a brand list; fills headTitle.
  base::Value handleArray(const base::Value& brands);
  void clickType(const std::shared_ptr<ui::Button>& sender);
  void textFieldChange();
  void searchCancel();
  void rightItemClick(const std::shared_ptr<base::Object>& sender) override;
  void back();
  void popToParentCtr();

  unsigned long reqType() const { return reqType_; }
  const base::Value& brandId() const { return brandId_; }
  const base::Value& dataArr() const { return dataArr_; }
  const std::vector<std::string>& headTitle() const { return headTitle_; }
  const std::vector<std::string>& nameIndex() const { return nameIndex_; }
  const base::Value& resultDataArr() const { return resultDataArr_; }
  const std::vector<std::shared_ptr<ui::Button>>& typeBtArr() const { return typeBtArr_; }
  const std::shared_ptr<ui::TableView>& table() const { return table_; }
  const std::shared_ptr<ui::TableView>& resultTable() const { return resultTable_; }
  const std::shared_ptr<ui::TextField>& searchTF() const { return searchTF_; }
  const std::shared_ptr<ui::Button>& searchBgView() const { return searchBgView_; }

  int numberOfSectionsInTableView(ui::TableView& tableView) override;
  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  std::vector<std::string> sectionIndexTitlesForTableView(ui::TableView& tableView) override;
  int sectionForSectionIndexTitle(ui::TableView& tableView, const std::string& title, int index) override;
  bool answersHeightForRowAtIndexPath() const override { return true; }
  double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  bool answersHeightForHeaderInSection() const override { return true; }
  double heightForHeaderInSection(ui::TableView& tableView, int section) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  std::string titleForHeaderInSection(ui::TableView& tableView, int section) override;

  bool textFieldShouldBeginEditing(ui::TextField& field) override;
  void textFieldDidBeginEditing(ui::TextField& field) override;

 protected:
  RVBrandAndNeedSelectCtr(unsigned long reqType, base::Value brandId, SelectBlock block);

 private:
  void applyBrands(const base::Value& reply);
  void markType(long index);
  base::Value recordAt(ui::TableView& tableView, const ui::IndexPath& indexPath) const;

  unsigned long reqType_;
  base::Value brandId_;
  SelectBlock selectBlock_;
  bool notAllBrand_ = false;
  std::vector<std::shared_ptr<ui::Button>> typeBtArr_;
  std::shared_ptr<ui::TableView> table_;
  std::shared_ptr<ui::TableView> resultTable_;
  base::Value dataArr_ = base::Value::array();
  std::vector<std::string> headTitle_;
  std::vector<std::string> nameIndex_;
  base::Value resultDataArr_ = base::Value::array();
  std::shared_ptr<ui::TextField> searchTF_;
  std::shared_ptr<ui::Button> searchBgView_;
  base::Subscription textChange_;
};
