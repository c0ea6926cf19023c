#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/TableView.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Widgets/IndexedCollation.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
}  // namespace ui

class VXChooseViewController;

/// Supplies a chooser's records and hears the choice; both optional.
class VXChooseViewDelegate {
 public:
  virtual ~VXChooseViewDelegate() = default;
  // Whether viewControllerLoadDataSource is implemented: the chooser asks only then.
  virtual bool answersLoadDataSource() const { return false; }
  // The records to choose from, a list.
  virtual base::Value viewControllerLoadDataSource(VXChooseViewController& controller);
  virtual bool answersDidFinishSelectedSources() const { return false; }
  // The records chosen, in the order they were selected.
  virtual void viewControllerDidFinishSelectedSources(VXChooseViewController& controller, const base::Value& sources);
};

/// An indexed chooser for one or several records: the records are grouped into the
/// sections of the device's collation by a text the owner supplies, sorted within a
/// section by the owner's ordering, and shown with a side index. Single choice reports
/// the tapped record to a block; multiple choice (the bar button "choose", or
/// defaultEditing) collects the selected rows and hands them to the delegate on "down",
/// then closes the screen. Main thread only.
class VXChooseViewController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr double kRowHeight = 50;
  static constexpr double kHeaderHeight = 22;
  static constexpr const char* kCellIdentifier = "Cell";

  using ComparisonStringBlock = std::function<std::string(const base::Value& record)>;
  // True when `a` goes before `b`.
  using ComparisonBlock = std::function<bool(const base::Value& a, const base::Value& b)>;
  using ControllerBlock = std::function<void(VXChooseViewController& controller)>;
  using CellBlock =
      std::function<std::shared_ptr<ui::TableViewCell>(ui::TableView& tableView, const ui::IndexPath& indexPath)>;
  using HeightBlock = std::function<double(const base::Value& record)>;
  using RecordBlock = std::function<void(const base::Value& record)>;

  // initWithNibName:bundle:
  static std::shared_ptr<VXChooseViewController> create();

  static constexpr base::ClassInfo kClass{"VXChooseViewController", &ui::ViewController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  std::shared_ptr<VXChooseViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<VXChooseViewDelegate> delegate) { delegate_ = std::move(delegate); }
  // Made on first use.
  const std::shared_ptr<ui::TableView>& tableView();
  // One list of records per section.
  const base::Value& dataSource() const { return dataSource_; }
  const std::vector<std::string>& sectionTitles() const { return sectionTitles_; }
  const std::vector<ui::IndexPath>& selectedIndexPaths() const { return selectedIndexPaths_; }
  // Null until the view loads.
  const IndexedCollation* indexCollation() const { return indexCollation_; }
  const std::shared_ptr<ui::Button>& chooseButton() const { return chooseButton_; }

  // Stored only.
  bool mulChoice() const { return mulChoice_; }
  void setMulChoice(bool mulChoice) { mulChoice_ = mulChoice; }
  // Before the view loads: start in multiple choice, the bar button finishing at once.
  bool defaultEditing() const { return defaultEditing_; }
  void setDefaultEditing(bool defaultEditing) { defaultEditing_ = defaultEditing; }
  // Every section title in the index and every section header, empty or not.
  bool showAllIndex() const { return showAllIndex_; }
  void setShowAllIndex(bool showAllIndex) { showAllIndex_ = showAllIndex; }

  void setObjectComparisonStringBlock(ComparisonStringBlock block) { objectComparisonStringBlock_ = std::move(block); }
  void setComparisonObjectSelector(ComparisonBlock block) { comparisonObjectSelector_ = std::move(block); }
  void setViewDidLoadBlock(ControllerBlock block) { viewDidLoadBlock_ = std::move(block); }
  // Stored only.
  void setLoadDataSourceBlock(std::function<void()> block) { loadDataSourceBlock_ = std::move(block); }
  void setCellForRowAtIndexPath(CellBlock block) { cellForRowAtIndexPath_ = std::move(block); }
  void setHeightForRowAtIndexPathCompletion(HeightBlock block) {
    heightForRowAtIndexPathCompletion_ = std::move(block);
  }
  void setDidSelectRowAtIndexPathCompletion(RecordBlock block) {
    didSelectRowAtIndexPathCompletion_ = std::move(block);
  }

  void viewDidLoad() override;
  // Asks a delegate that answers for the records and appends their sections.
  void loadDataSource();
  // The records in one list per section title of the collation (sectionTitles is set
  // to them). Without a comparison text no record is placed.
  base::Value sortRecords(const base::Value& records);
  // The collation's section of the text; -1 for an empty text.
  int sectionForString(const std::string& text) const;
  void chooseAction(const std::shared_ptr<ui::Button>& sender);
  void doneAction(const std::shared_ptr<ui::Button>& sender);

  int numberOfSectionsInTableView(ui::TableView& tableView) override;
  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  bool canEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  bool answersCommitEditingStyle() const override { return true; }
  void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                          const ui::IndexPath& indexPath) override;
  std::vector<std::string> sectionIndexTitlesForTableView(ui::TableView& tableView) override;
  int sectionForSectionIndexTitle(ui::TableView& tableView, const std::string& title, int index) override;
  bool answersHeightForRowAtIndexPath() const override { return true; }
  double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  bool answersHeightForHeaderInSection() const override { return true; }
  double heightForHeaderInSection(ui::TableView& tableView, int section) override;
  bool answersViewForHeaderInSection() const override { return true; }
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
  ui::TableViewCellEditingStyle editingStyleForRowAtIndexPath(ui::TableView& tableView,
                                                              const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void didDeselectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 protected:
  VXChooseViewController();

 private:
  base::Value recordAt(const ui::IndexPath& indexPath) const;
  bool sectionHasRecords(int section) const;

  std::weak_ptr<VXChooseViewDelegate> delegate_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::Button> chooseButton_;
  base::Value dataSource_ = base::Value::array();
  std::vector<std::string> sectionTitles_;
  std::vector<ui::IndexPath> selectedIndexPaths_;
  const IndexedCollation* indexCollation_ = nullptr;
  bool mulChoice_ = false;
  bool defaultEditing_ = false;
  bool showAllIndex_ = false;
  ComparisonStringBlock objectComparisonStringBlock_;
  ComparisonBlock comparisonObjectSelector_;
  ControllerBlock viewDidLoadBlock_;
  std::function<void()> loadDataSourceBlock_;
  CellBlock cellForRowAtIndexPath_;
  HeightBlock heightForRowAtIndexPathCompletion_;
  RecordBlock didSelectRowAtIndexPathCompletion_;
};
