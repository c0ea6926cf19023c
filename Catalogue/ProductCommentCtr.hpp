#pragma once

#include "AppCore/BaseController.hpp"
#include "Catalogue/ProductCommentCell.hpp"
#include "Platform/base/Value.hpp"

#include <memory>
#include <string>

/// The "评论" tab of the product detail pages. It shows its empty state ("没有相关评论")
/// for its whole life and asks the server nothing: the comment operation is not served.
/// The list behind it is kept ready (paging ten at a time, rows that expand) but has no
/// table on this page.
class ProductCommentCtr : public BaseController, public ProductCommentCellDelegate {
 public:
  static constexpr const char* kEmptyText = "没有相关评论";
  static constexpr const char* kPageSize = "10";

  static std::shared_ptr<ProductCommentCtr> create();
  // `information`: {"productid", "distributorid", "scrollh"}.
  static std::shared_ptr<ProductCommentCtr> initWithInfor(base::Value information);

  static constexpr base::ClassInfo kClass{"ProductCommentCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void UIInitWithFrame(const ui::Rect& frame) override;
  // Nothing: the page never loads.
  void subReloadData() override {}

  // The prepared list.
  void refreshData();
  void loadMoreData();
  void getData();
  // A page of the reply for the cursor it was asked with: a first page with rows
  // replaces the rows, a later one adds to them; rows get "click" "0".
  void applyComments(const std::string& cursor, const base::Value& reply);
  void clickCommentShow(const base::Value& row) override;

  const base::Value& dataArr() const { return dataArr_; }
  const std::string& startid() const { return startid_; }

 protected:
  ProductCommentCtr() = default;

 private:
  base::Value information_;
  base::Value dataArr_ = base::Value::array();
  std::string startid_ = "0";
};
