/*
 * Checks two small views. The first is a list of choices that slides up from the bottom edge, and
 * when a row or the dimmed area is tapped it slides away and only then hands a text to its
 * callback. The second is a badge that sets its width and visibility from its text. The list tests
 * run inside a launched screen and step the fixture's clock to see both sides of the slide, while
 * the badge tests build the view alone.
 */
#include "Widgets/WQTabView.hpp"

#include "Widgets/WQBadgeView.hpp"
#include "tests/Widgets/WidgetsFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace widgets::test {
namespace {

class WQTabViewTest : public WidgetsTest {
 protected:
  // screen_ has to be declared before app_, because members are set up in that order and app_ is
  // made from the screen's window.
  WQTabViewTest() : screen_(TestScreen::create()), app_(launchWith(screen_)->window()) {}

  // The callback records the text and takes the view off the screen itself, using the view passed
  // to it. It captures the fixture, so the view's pending slide must end while the fixture is
  // alive.
  std::shared_ptr<WQTabView> shown(std::vector<std::string> texts) {
    auto view = WQTabView::create(ui::Rect(0, 0, 320, 500), std::move(texts),
                                  [this](const std::string& text, const std::shared_ptr<WQTabView>& from) {
                                    handed.push_back(text);
                                    from->removeFromSuperview();
                                  });
    screen_->view()->addSubview(view);
    // Lets the slide in finish, so that tests tap a list that has come to rest.
    env_.fastForwardBy(WQTabView::kSlideSeconds);
    return view;
  }

  std::shared_ptr<TestScreen> screen_;
  ui::test::AppDriver app_;
  std::vector<std::string> handed;
};

TEST_F(WQTabViewTest, ListRisesToTheBottomEdgeWithGreyGapsBetweenTexts) {
  auto view = shown({"拍照", "从相册选择", "取消"});
  // Three rows of 44 and two gaps of 10 make 152. Each text is a section of its own, and the gaps
  // are section footers, which the last section goes without.
  EXPECT_EQ(view->tableView()->frame(), ui::Rect(0, 500 - 152, 320, 152));
  EXPECT_EQ(view->backgroundColor(), ui::Color::fromWhite(0, 0.8));
  auto& table = *view->tableView();
  EXPECT_EQ(view->heightForFooterInSection(table, 0), 10);
  EXPECT_EQ(view->heightForFooterInSection(table, 1), 10);
  EXPECT_EQ(view->heightForFooterInSection(table, 2), 0);
  ASSERT_TRUE(view->viewForFooterInSection(table, 1));
  EXPECT_EQ(view->viewForFooterInSection(table, 1)->backgroundColor(), ui::Color::gray());
  EXPECT_FALSE(view->viewForFooterInSection(table, 2));
  EXPECT_TRUE(app_.ui().findByText("从相册选择"));

  // With one text there is no gap, so the list is just 44 high.
  auto single = shown({"确定"});
  EXPECT_EQ(single->tableView()->frame(), ui::Rect(0, 500 - 44, 320, 44));
  EXPECT_EQ(single->heightForFooterInSection(*single->tableView(), 0), 0);
}

TEST_F(WQTabViewTest, ARowHandsItsTextAfterTheListSlidAway) {
  auto view = shown({"拍照", "从相册选择", "取消"});
  ASSERT_TRUE(app_.ui().tapText("从相册选择"));
  // The frame has its final value as soon as the row is tapped, so it does not tell when the slide
  // is over; the callback does.
  EXPECT_EQ(view->tableView()->frame().y(), 500);
  env_.fastForwardBy(WQTabView::kSlideSeconds - 0.01);
  EXPECT_TRUE(handed.empty());
  env_.fastForwardBy(0.01);
  EXPECT_EQ(handed, std::vector<std::string>{"从相册选择"});
  EXPECT_FALSE(view->superview());
}

TEST_F(WQTabViewTest, ATapOnTheDimmedAreaHandsAnEmptyText) {
  auto view = shown({"拍照", "取消"});
  // The list is 2 * 44 + 10 = 98 high and starts at 402, so y 100 is well above it. The point is
  // converted to window coordinates because the driver taps in the window.
  ASSERT_TRUE(app_.ui().tapAt(view->convertPointToView({160, 100}, nullptr)));
  env_.fastForwardBy(WQTabView::kSlideSeconds);
  EXPECT_EQ(handed, std::vector<std::string>{""});
}

class WQBadgeViewTest : public WidgetsTest {};

struct BadgeCase {
  const char* text;
  double width;
  bool hidden;
};

// The width goes by the number of characters: 16, 22, 28 and 36 for one to four. Other lengths
// keep the width given at creation, here 20. Hiding goes by the value instead, so "abc" is sized
// like three digits but hidden, as it is no number, and so is the empty text.
TEST_F(WQBadgeViewTest, NumberSetsTheWidthByDigitsAndHidesAtZero) {
  const std::vector<BadgeCase> cases = {
      {"7", 16, false},     {"42", 22, false}, {"123", 28, false}, {"1234", 36, false},
      {"12345", 20, false}, {"0", 16, true},   {"", 20, true},     {"abc", 28, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto badge = WQBadgeView::create(ui::Rect(5, 6, 20, 18));
    badge->setNum(c.text);
    EXPECT_EQ(badge->frame(), ui::Rect(5, 6, c.width, 18));
    EXPECT_EQ(badge->isHidden(), c.hidden);
    EXPECT_EQ(badge->labelNum()->text(), c.text);
    // The label and the background have to follow the new width, or the number would sit off
    // centre after a resize.
    EXPECT_EQ(badge->labelNum()->center(), (ui::Point{c.width / 2, 9}));
    EXPECT_EQ(badge->bg()->frame(), ui::Rect(0, 0, c.width, 18));
    // Half the height of 18, which gives round ends at each width.
    EXPECT_EQ(badge->layer().cornerRadius(), 9);
    EXPECT_EQ(badge->bg()->layer().cornerRadius(), 9);
  }
}

TEST_F(WQBadgeViewTest, TitleNeitherResizesNorHidesAndPointOnlyRounds) {
  auto badge = WQBadgeView::create(ui::Rect(0, 0, 30, 16));
  ASSERT_TRUE(badge->bg()->image());  // bg_badge ships with the app
  // The same "0" given to setNum would hide the badge and make it 16 wide.
  badge->setTitle("0");
  EXPECT_FALSE(badge->isHidden());
  EXPECT_EQ(badge->frame(), ui::Rect(0, 0, 30, 16));
  EXPECT_EQ(badge->labelNum()->text(), "0");

  auto dot = WQBadgeView::create(ui::Rect(0, 0, 8, 8));
  dot->showPoint();
  // Half of 8, which turns the square view into a circle without touching its size.
  EXPECT_EQ(dot->layer().cornerRadius(), 4);
  EXPECT_EQ(dot->bg()->layer().cornerRadius(), 4);
  EXPECT_EQ(dot->frame(), ui::Rect(0, 0, 8, 8));
}

}  // namespace
}  // namespace widgets::test
