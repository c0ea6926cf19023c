/*
 * Checks a pop-up that shows two lists of offers beside two badges. Each test builds the lists
 * with buyInfoList, creates the view from them and reads frames, subviews or the content height
 * back. The expected layout is computed from the same text measurement at a 320-point width, so
 * the tests follow the font metrics and not fixed heights.
 */
#include "Catalogue/RVBuyInfoView.hpp"

#include "Platform/ui/Device.hpp"
#include "Platform/ui/VisualEffectView.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace catalogue::test {
namespace {

using base::Value;

Value buyInfoList(std::initializer_list<const char*> texts) {
  Value list = Value::array();
  for (const char* text : texts) { list.append(Value::dictionary({{"labelTitle", "t"}, {"labelContent", text}})); }
  return list;
}

class RVBuyInfoViewTest : public appcore::test::ScreenTest {};

TEST_F(RVBuyInfoViewTest, BadgesFollowTheTextsAndAnEmptyPromotionListStacksThem) {
  struct Case {
    const char* name;
    Value cu;
    Value hui;
  };
  const Case cases[] = {
      {"both", buyInfoList({"到店即送精美车模一台", "24期零利率"}), buyInfoList({"交意向金抵双倍"})},
      {"no promotions", Value::array(), buyInfoList({"交意向金抵双倍"})},
      {"no discounts", buyInfoList({"到店即送精美车模一台"}), Value::array()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = RVBuyInfoView::create(c.cu, c.hui);
    const double cuTop = view->cuBadge()->frame().minY();
    EXPECT_EQ(cuTop, 50 + 20 + 15);
    // Each text is measured 235 points wide (320 - 50 - 35) at size 13 and adds its height plus
    // 10. With no first list nothing is added: the badges then sit at 85 and 100.
    double expected = cuTop;
    for (const auto& entry : c.cu.items()) {
      expected += AppUtils::getsize(entry["labelContent"].text(), 320 - 50 - 35, 13).height + 10;
    }
    EXPECT_EQ(view->huiBadge()->frame().minY(), expected + 15);
    double end = expected + 15;
    for (const auto& entry : c.hui.items()) {
      end += AppUtils::getsize(entry["labelContent"].text(), 320 - 50 - 35, 13).height + 10;
    }
    EXPECT_EQ(view->scrollView()->contentSize().height, end);
  }
  // No promotions: "惠" lies 15 below "促", so the two 20-point badges overlap by 5.
  auto stacked = RVBuyInfoView::create(Value::array(), buyInfoList({"x"}));
  EXPECT_EQ(stacked->huiBadge()->frame().minY() - stacked->cuBadge()->frame().minY(), 15);
}

TEST_F(RVBuyInfoViewTest, BlursFromVersionEightAndClosesOnlyByItsButton) {
  for (auto [version, blurred] : {std::pair{"8.4", true}, std::pair{"8.0", true}, std::pair{"7.1", false}}) {
    SCOPED_TRACE(version);
    // The version is set on the shared device object before create(), because the blur is chosen
    // while the view is being built.
    ui::Device::currentDevice()->setSystemVersion(version);
    auto view = RVBuyInfoView::create(buyInfoList({"a"}), buyInfoList({"b"}));
    EXPECT_EQ(view->blurView() != nullptr, blurred);
    if (blurred) {
      EXPECT_EQ(view->subviews().front(), view->blurView());
      EXPECT_TRUE(std::dynamic_pointer_cast<ui::VisualEffectView>(view->blurView()));
      EXPECT_EQ(view->blurView()->alpha(), 0.8);
    }
    EXPECT_EQ(view->backgroundColor(), ui::Color::fromRGB(0, 0, 0, 0.8));
  }
  // The loop ended on 7.1, so this view has no blur. Its button is centred: (320 - 40) / 2 = 140.
  auto view = RVBuyInfoView::create(buyInfoList({"a"}), buyInfoList({"b"}));
  window_->addSubview(view);
  EXPECT_EQ(view->closeButton()->frame(), ui::Rect(140, 568 - 100, 40, 40));
  ASSERT_TRUE(ui().tap(view->scrollView()));
  EXPECT_EQ(view->superview(), window_);
  ASSERT_TRUE(ui().tap(view->closeButton()));
  EXPECT_FALSE(view->superview());
}

TEST_F(RVBuyInfoViewTest, AnEmptyPopUpIsBuiltAnewForTheListsItIsGivenLater) {
  auto view = RVBuyInfoView::create(Value::array(), Value::array());
  const double empty = view->scrollView()->contentSize().height;
  // A second init on the same object must lay out the new lists, which shows as a taller content.
  view->initWithInfoCu(buyInfoList({"到店礼"}), buyInfoList({"立减"}));
  EXPECT_GT(view->scrollView()->contentSize().height, empty);
  EXPECT_TRUE(ui::test::UiDriver(view).findByText("立减"));
}

}  // namespace
}  // namespace catalogue::test
