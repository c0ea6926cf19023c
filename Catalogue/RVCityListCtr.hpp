#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/ui/SearchDisplayController.hpp"
#include "Platform/ui/TableView.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Button;
}

/// The city chooser: the hot cities under the current city's name, then every city in
/// sections by the initial of its pinyin, with a letter index and a search field.
/// Select type 1 binds the user's registration city (confirmed, sent to the server,
/// stored, then the main screen); any other type hands the picked city's name and id,
/// as the server sent them, to the block and pops. Main thread only.
class RVCityListCtr : public BaseController,
                      public ui::TableViewDataSource,
                      public ui::TableViewDelegate,
                      public ui::SearchBarDelegate,
                      public ui::SearchDisplayDelegate {
 public:
  static constexpr std::int64_t kBindRegistrationCity = 1;
  static constexpr std::int64_t kReturnCity = 2;
  static constexpr double kHotRowHeight = 150;
  static constexpr double kCityRowHeight = 38;
  static constexpr int kMaxHotButtons = 6;

  using CityBlock = std::function<void(const base::Value& cityName, const base::Value& cityId)>;

  // initWithCitySelectType:initWithCityName:
  static std::shared_ptr<RVCityListCtr> create(std::int64_t selectType, base::Value cityName);

  static constexpr base::ClassInfo kClass{"RVCityListCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // The upper-case toneless pinyin of a name with every "ZHANG" read as "CHANG" (the
  // choosers' sort and section key); none for a name without pinyin.
  static std::optional<std::string> sortKeyForName(const base::Value& name);

  std::int64_t selectType() const { return selectType_; }
  const base::Value& cityName() const { return nowCity_; }
  void setBlock(CityBlock block) { cityBlock_ = std::move(block); }

  void viewDidLoad() override;
  void viewDidDisappear(bool animated) override;
  void UIInit();
  void loadData();
  // The letter sections of the all-city list; fills headTitle.
  base::Value handleArray(const base::Value& cities);
  void selectHotCity(const std::shared_ptr<ui::Button>& sender);
  void clickCancle();

  const base::Value& dataArr() const { return dataArr_; }
  const std::vector<std::string>& headTitle() const { return headTitle_; }
  const std::vector<std::string>& nameIndex() const { return nameIndex_; }
  const base::Value& hotCityDataArr() const { return hotCityDataArr_; }
  const base::Value& resultDataArr() const { return resultDataArr_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ui::SearchBar>& searchBar() const { return searchBar_; }
  const std::shared_ptr<ui::SearchDisplayController>& searchDisController() const { return searchDisController_; }

  // Table data source and delegate, for the main table and the results table.
  int numberOfSectionsInTableView(ui::TableView& tableView) override;
  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  std::vector<std::string> sectionIndexTitlesForTableView(ui::TableView& tableView) override;
  int sectionForSectionIndexTitle(ui::TableView& tableView, const std::string& title, int index) override;
  bool answersHeightForRowAtIndexPath() const override { return true; }
  double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  bool answersHeightForHeaderInSection() const override { return true; }
  double heightForHeaderInSection(ui::TableView& tableView, int section) override;
  bool answersViewForHeaderInSection() const override { return true; }
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  // Search bar and search display.
  bool searchBarShouldBeginEditing(ui::SearchBar& bar) override;
  void searchBarTextDidEndEditing(ui::SearchBar& bar) override;
  bool shouldReloadTableForSearchString(ui::SearchDisplayController& controller, const std::string& text) override;
  // While searching the main table shows no letter index: "热门" peeked out beside the
  // results otherwise.
  void searchDisplayControllerWillBeginSearch(ui::SearchDisplayController& controller) override;
  void searchDisplayControllerDidEndSearch(ui::SearchDisplayController& controller) override;

 protected:
  RVCityListCtr(std::int64_t selectType, base::Value cityName);

 private:
  void applyCities(const base::Value& reply);
  bool isResults(const ui::TableView& tableView) const;
  void pick(const base::Value& city);
  void bindCity(const base::Value& city);

  std::int64_t selectType_;
  base::Value nowCity_;
  CityBlock cityBlock_;
  base::Value dataArr_ = base::Value::array();
  std::vector<std::string> headTitle_;
  std::vector<std::string> nameIndex_;
  base::Value hotCityDataArr_ = base::Value::array();
  base::Value resultDataArr_ = base::Value::array();
  bool needHandle_ = false;
  bool searching_ = false;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::SearchBar> searchBar_;
  std::shared_ptr<ui::SearchDisplayController> searchDisController_;
};
