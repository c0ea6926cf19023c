#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/ui/TableView.hpp"

#include <functional>
#include <memory>

namespace ui {
class Label;
class TableViewCell;
}  // namespace ui

/// The business-content picker of the merchant form (segue "contentSegue"): the brand row
/// opens the type chooser; the insurance and maintenance rows switch those offers on
/// (for the chosen brands) and off. It edits a copy of what the form handed in, and only
/// "完成" gives the edited content back, so leaving with the back button changes nothing.
class RVNewProductContentCtr : public BaseController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kBrandPrompt = "汽车品牌选择";
  static constexpr double kFooterHeight = 10;

  using Block = std::function<void(const base::Value& content)>;

  static std::shared_ptr<RVNewProductContentCtr> create();

  static constexpr base::ClassInfo kClass{"RVNewProductContentCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Set by the form before the picker shows: an empty dictionary or the form's content.
  const base::Value& mutD() const { return mutD_; }
  void setMutD(base::Value content) { mutD_ = std::move(content); }
  void setBlock(Block block) { block_ = std::move(block); }

  void viewDidLoad() override;
  // "完成": the edited content to the block, then back to the form.
  void rightItemClick(const std::shared_ptr<base::Object>& sender) override;

  const base::Value& typeDict() const { return typeDict_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ui::Label>& batch() const { return batch_; }
  const std::shared_ptr<ui::TableViewCell>& insuranceCell() const { return insuranceCell_; }
  const std::shared_ptr<ui::TableViewCell>& mantanceCell() const { return mantanceCell_; }

  // The static table: the brand row; then the insurance and maintenance rows.
  int numberOfSectionsInTableView(ui::TableView& tableView) override;
  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  bool answersHeightForFooterInSection() const override { return true; }
  double heightForFooterInSection(ui::TableView& tableView, int section) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 protected:
  RVNewProductContentCtr();

 private:
  void buildCells();
  // The chooser's answer: the new brands, carried into the offers that are on.
  void brandsChosen(const base::Value& ids, const base::Value& name);
  void toggleOffer(std::string_view key, const std::shared_ptr<ui::TableViewCell>& cell);

  base::Value mutD_ = base::Value::dictionary();
  base::Value typeDict_;
  Block block_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::TableViewCell> batchCell_;
  std::shared_ptr<ui::Label> batch_;
  std::shared_ptr<ui::TableViewCell> insuranceCell_;
  std::shared_ptr<ui::Label> insuranceLabel_;
  std::shared_ptr<ui::TableViewCell> mantanceCell_;
  std::shared_ptr<ui::Label> mantanceLabel_;
};
