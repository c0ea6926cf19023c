/*
 * Takes pictures of the product detail screen in its main states. One test walks the three needs,
 * the menu and the pop-up, the other the parameters, the comments and the error report. Loads are
 * answered and their toasts waited out before the screen is tapped or pictured, since an overlay
 * would spoil both.
 */
#include "Catalogue/ProductDetailCtr.hpp"
#include "Catalogue/RVProductDetailErrorInfoCtr.hpp"
#include "Catalogue/RVProductDetailPriceCtr.hpp"
#include "Widgets/AlertUtils.hpp"
#include "tests/Catalogue/ProductDetailFixture.hpp"

#include <gtest/gtest.h>

namespace catalogue::test {
namespace {

using base::Value;

class ProductDetailPicturesTest : public ProductDetailTest {
 protected:
  // Lets the loading toasts of the first replies go.
  void settleToasts() { env_.fastForwardBy(AlertUtils::kLoadingSeconds); }
};

TEST_F(ProductDetailPicturesTest, EachNeedOutOfStockMenuAndPopUp) {
  open(product("0"));
  // Page 0 loads after a short delay, so its request is not pending right after open().
  env_.fastForwardBy(0.1);
  ASSERT_TRUE(replyOffer(0, offer("30150")));
  settleToasts();
  picture("catalogue-product-detail-car.png");

  ASSERT_TRUE(ui().tapText("车险"));
  env_.runUntilIdle();
  Value insurance = offer("30151");
  // A short deposit and an empty label list give a sparser layout than the car page.
  insurance.set("intention", "200");
  insurance.set("discountLabel", Value::array());
  ASSERT_TRUE(replyOffer(1, insurance));
  settleToasts();
  picture("catalogue-product-detail-insurance.png");

  ASSERT_TRUE(ui().tapText("保养"));
  env_.runUntilIdle();
  // Stock 0 makes this the sold-out picture.
  Value maintenance = offer("30152", 0);
  maintenance.set("teambuyTitle", "");
  ASSERT_TRUE(replyOffer(2, maintenance));
  settleToasts();
  picture("catalogue-product-detail-maintenance-sold-out.png");

  ASSERT_TRUE(ui().tap(detail_->moreButton()));
  picture("catalogue-product-detail-menu.png");
  // Closes the menu again so that it does not cover the tab tapped next.
  ASSERT_TRUE(ui().tap(detail_->moreButton()));

  ASSERT_TRUE(ui().tapText("车价"));
  env_.runUntilIdle();
  detail_->productPriceCtr()->clickBuyInfo();
  picture("catalogue-product-detail-pop-up.png");
}

TEST_F(ProductDetailPicturesTest, ParametersCommentsAndReport) {
  open(product("0"));
  env_.fastForwardBy(0.1);
  ASSERT_TRUE(replyOffer(0, offer("30150")));
  settleToasts();
  ASSERT_TRUE(ui().tapText("配置参数"));
  env_.runUntilIdle();
  Value rows = Value::array();
  for (auto [name, value] : {std::pair{"厂商", "奥迪"}, std::pair{"级别", "中型车"}, std::pair{"发动机", "2.0T L4"},
                             std::pair{"变速箱", "7挡双离合"}, std::pair{"座位数", "5"}}) {
    rows.append(Value::dictionary({{"deparamname", name}, {"deparamvalue", value}}));
  }
  ASSERT_TRUE(replyOk("getCarParam", rows));
  // Scrolls part of the way, so that the picture shows the header partly moved up.
  detail_->mainScroll()->setContentOffset(ui::Point{0, 120});
  picture("catalogue-product-detail-parameters.png");
  ASSERT_TRUE(ui().tapText("评论"));
  env_.runUntilIdle();
  // Scrolls to the end of the range, where the header is out of the way.
  detail_->mainScroll()->setContentOffset(ui::Point{0, ProductDetailCtr::kScrollRange});
  picture("catalogue-product-detail-comments.png");

  auto report = RVProductDetailErrorInfoCtr::create();
  // The form is pushed directly rather than through the menu, so the dealer's id has to be set by
  // hand.
  report->setDistributorId("1017");
  push(report);
  picture("catalogue-product-detail-report.png");
}

}  // namespace
}  // namespace catalogue::test
