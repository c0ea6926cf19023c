/*
 * Declares the insurance variant of RVProductDetailPage, which supplies its tab titles, sub-pages
 * and data hand-over through three protected overrides. Objects come from initWithInfor(), as the
 * constructor is protected.
 */
#pragma once

#include "Catalogue/RVProductDetailInsurancePriceCtr.hpp"
#include "Catalogue/RVProductDetailPage.hpp"

#include <memory>
#include <string>
#include <vector>

// A forward declaration is enough here because the class is held only through a shared_ptr; the
// .cpp includes the full type.
class ProductCommentCtr;

/// The "车险" page of the product detail: the insurance offer, with the insurers' prices and comments.
class RVProductDetailInsuranceCtr : public RVProductDetailPage {
 public:
  // `information`: {"productid", "distributorid", "scrollh"} of the product detail.
  static std::shared_ptr<RVProductDetailInsuranceCtr> initWithInfor(base::Value information);

  static constexpr base::ClassInfo kClass{"RVProductDetailInsuranceCtr", &RVProductDetailPage::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::shared_ptr<RVProductDetailInsurancePriceCtr>& productInsurancePriceCtr() const {
    return productInsurancePriceCtr_;
  }
  const std::shared_ptr<ProductCommentCtr>& productCommentCtr() const { return productCommentCtr_; }

 protected:
  explicit RVProductDetailInsuranceCtr(base::Value information);
  std::vector<std::string> subTitles() const override;
  std::vector<std::shared_ptr<ui::ViewController>> makeSubPages() override;
  void applyToSubPages(const base::Value& record) override;

 private:
  // Null until makeSubPages() runs; afterwards shared with the page list returned there.
  std::shared_ptr<RVProductDetailInsurancePriceCtr> productInsurancePriceCtr_;
  std::shared_ptr<ProductCommentCtr> productCommentCtr_;
};
