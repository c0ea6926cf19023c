#pragma once

#include "Catalogue/RVProductDetailMaintainPriceCtr.hpp"
#include "Catalogue/RVProductDetailPage.hpp"

#include <memory>
#include <string>
#include <vector>

class ProductCommentCtr;

/// The "保养" page of the product detail: the maintenance package, with its prices per mileage and comments.
class RVProductDetailMaintainCtr : public RVProductDetailPage {
 public:
  // `information`: {"productid", "distributorid", "scrollh"} of the product detail.
  static std::shared_ptr<RVProductDetailMaintainCtr> initWithInfor(base::Value information);

  static constexpr base::ClassInfo kClass{"RVProductDetailMaintainCtr", &RVProductDetailPage::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::shared_ptr<RVProductDetailMaintainPriceCtr>& productMaintainPriceCtr() const {
    return productMaintainPriceCtr_;
  }
  const std::shared_ptr<ProductCommentCtr>& productCommentCtr() const { return productCommentCtr_; }

 protected:
  explicit RVProductDetailMaintainCtr(base::Value information);
  std::vector<std::string> subTitles() const override;
  std::vector<std::shared_ptr<ui::ViewController>> makeSubPages() override;
  void applyToSubPages(const base::Value& record) override;

 private:
  std::shared_ptr<RVProductDetailMaintainPriceCtr> productMaintainPriceCtr_;
  std::shared_ptr<ProductCommentCtr> productCommentCtr_;
};
