#pragma once

#include "Platform/ui/GestureRecognizer.hpp"
#include "Platform/ui/TableView.hpp"
#include "Platform/ui/View.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

/// A choice list over a dimmed view: the texts slide up from the bottom edge, one
/// 44-point row each with a 10-point grey gap between; a row hands its text to the
/// block, a tap on the dimmed area hands "", each after the list has slid away (0.3 s).
/// The view does not remove itself: the block gets it and its owner takes it away.
class WQTabView : public ui::View,
                  public ui::TableViewDataSource,
                  public ui::TableViewDelegate,
                  public ui::GestureRecognizerDelegate {
 public:
  using Block = std::function<void(const std::string& text, const std::shared_ptr<WQTabView>& view)>;
  static constexpr double kRowHeight = 44;
  static constexpr double kGap = 10;
  static constexpr double kSlideSeconds = 0.3;

  // The caller adds the view to its screen; the block must be given.
  static std::shared_ptr<WQTabView> create(const ui::Rect& frame, std::vector<std::string> arr, Block block);

  static constexpr base::ClassInfo kClass{"WQTabView", &View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const Block& block() const { return block_; }
  void setBlock(Block block) { block_ = std::move(block); }
  const std::vector<std::string>& arrData() const { return arrData_; }
  void setArrData(std::vector<std::string> arrData) { arrData_ = std::move(arrData); }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

  void cancelAction(const std::shared_ptr<ui::GestureRecognizer>& recognizer);

  int numberOfSectionsInTableView(ui::TableView& tableView) override;
  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  bool answersHeightForFooterInSection() const override { return true; }
  double heightForFooterInSection(ui::TableView& tableView, int section) override;
  bool answersViewForFooterInSection() const override { return true; }
  std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView& tableView, int section) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  // Touches on the list are the list's: the dimmed area alone cancels.
  bool shouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;

 protected:
  WQTabView(const ui::Rect& frame, std::vector<std::string> arr, Block block);

 private:
  void build();
  void slideAwayThenHand(std::string text);

  std::vector<std::string> arrData_;
  Block block_;
  std::shared_ptr<ui::TableView> tableView_;
};
