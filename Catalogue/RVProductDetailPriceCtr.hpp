/*
 * Declares the need page for the car price, which adds three typed sub-page controllers to the
 * shared page and overrides its two building hooks.
 */
#pragma once

#include "Catalogue/ProductParamerterCtr.hpp"
#include "Catalogue/RVProductDetailPage.hpp"
#include "Catalogue/RVProductPirceIndexCtr.hpp"

#include <memory>
#include <string>
#include <vector>

// A forward declaration is enough for a shared_ptr member; code that calls into the comment page
// has to include its header.
class ProductCommentCtr;

/// The "车价" page of the product detail: the car on sale, with its price index, parameters and comments.
class RVProductDetailPriceCtr : public RVProductDetailPage {
 public:
  // `information`: {"productid", "distributorid", "scrollh"} of the product detail.
  static std::shared_ptr<RVProductDetailPriceCtr> initWithInfor(base::Value information);

  static constexpr base::ClassInfo kClass{"RVProductDetailPriceCtr", &RVProductDetailPage::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Null, like the two below, until the base class's UIInitWithFrame has called makeSubPages.
  const std::shared_ptr<RVProductPirceIndexCtr>& productPriceIndexCtr() const { return productPriceIndexCtr_; }
  const std::shared_ptr<ProductParamerterCtr>& productParamerterCtr() const { return productParamerterCtr_; }
  const std::shared_ptr<ProductCommentCtr>& productCommentCtr() const { return productCommentCtr_; }

 protected:
  // Protected so that outside code goes through initWithInfor and gets the shared_ptr ownership
  // that weak references to the page depend on.
  explicit RVProductDetailPriceCtr(base::Value information);
  std::vector<std::string> subTitles() const override;
  std::vector<std::shared_ptr<ui::ViewController>> makeSubPages() override;

 private:
  std::shared_ptr<RVProductPirceIndexCtr> productPriceIndexCtr_;
  std::shared_ptr<ProductParamerterCtr> productParamerterCtr_;
  std::shared_ptr<ProductCommentCtr> productCommentCtr_;
};
