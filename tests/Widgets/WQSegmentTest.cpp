/*
 * Checks the row of title buttons in its three looks: 1 with theme images, 2 with an underline and
 * 3 with flat colours. One group of tests builds the control alone and reads frames, images and
 * colours from its buttons; the other puts it in a window through show() and changes the selection
 * by tap or from code. The two ways of selecting reach the delegate by different calls, and the
 * recorder keeps them in separate lists, so a test can show that one was called and the other was
 * not.
 */
#include "Widgets/WQSegment.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/ThemeManager.hpp"
#include "Platform/ui/AnimationLog.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Label.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "tests/Widgets/WidgetsFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace widgets::test {
namespace {

using ui::Rect;

// A tap arrives as the button, whose tag is its index, and a selection from code arrives as the
// index itself.
class SegmentRecorder : public WQSegmentDelegate {
 public:
  void segmentValueChange(const std::shared_ptr<ui::Button>& sender) override { tapped.push_back(sender->tag()); }
  void segmentSelectEvent(long index) override { selected.push_back(index); }
  std::vector<long> tapped;
  std::vector<long> selected;
};

// The fills of look 3. They are read back from the first pixel of a button's background image,
// since that look draws its colour as an image.
const ui::Color kFlatSelected = ui::Color::fromRGB(35, 177, 234);
const ui::Color kFlatUnselected = ui::Color::fromRGB(159, 226, 253);
const std::vector<std::string> kTitles = {"车价", "车险", "保养"};

class WQSegmentTest : public WidgetsTest {
 protected:
  // The control in a window, so items can be tapped.
  std::shared_ptr<WQSegment> show(unsigned long type, std::vector<std::string> titles = kTitles,
                                  Rect frame = Rect(0, 100, 320, 30)) {
    window_ = ui::Window::create();
    window_->makeKeyAndVisible();
    auto segment = WQSegment::create(frame, std::move(titles), type);
    // Set after the control is built, so the recorder sees nothing of the initial selection of
    // item 0.
    segment->setDelegate(recorder_);
    window_->addSubview(segment);
    env_.runUntilIdle();
    return segment;
  }

  // The background shows the theme's image of that name (its pixels and caps).
  static bool showsThemeImage(const ui::Button& item, const char* name) {
    auto shown = item.backgroundImageForState(ui::ControlState::kNormal);
    auto theme = ThemeManager::sharedManager().getImage(name);
    return shown && theme && shown->pngData() == theme->pngData() &&
           item.backgroundImageForState(ui::ControlState::kHighlighted) == shown;
  }
  static ui::Color flatColour(const ui::Button& item) {
    // An item without a background image reads as clear, so a missing image fails a colour check
    // instead of crashing the test.
    auto image = item.backgroundImageForState(ui::ControlState::kNormal);
    return image ? image->pixelAt(0, 0) : ui::Color::clear();
  }
  static ui::Color titleColour(const ui::Button& item) {
    return item.titleColorForState(ui::ControlState::kNormal).value_or(ui::Color::clear());
  }

  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<SegmentRecorder> recorder_ = std::make_shared<SegmentRecorder>();
};

TEST_F(WQSegmentTest, ItemFramesOfEachLook) {
  // Looks 1 and 2 step by w - 1, so neighbours overlap by one point: item 1 starts at 105 while
  // item 0 ends at 106. Look 3 steps by w but makes items w - 1 wide, which leaves a gap of one
  // point, and its last item takes the rest, 320 - 212 = 108. In each look the first item has the
  // cut height and the others the full 30.5.
  struct Case {
    unsigned long type;
    std::vector<Rect> frames;
  };
  // w = 106 (320 / 3 cut), h = 30 (30.5 cut), H = 30.5.
  const Case cases[] = {
      {1, {Rect(0, 0, 106, 30), Rect(105, 0, 106, 30.5), Rect(210, 0, 106, 30.5)}},
      {2, {Rect(0, 0, 106, 30), Rect(105, 0, 106, 30.5), Rect(210, 0, 106, 30.5)}},
      {3, {Rect(0, 0, 105, 30), Rect(106, 0, 105, 30.5), Rect(212, 0, 108, 30.5)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto segment = WQSegment::create(Rect(0, 0, 320, 30.5), kTitles, c.type);
    auto items = segment->itemButtons();
    ASSERT_EQ(items.size(), 3u);
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i]->frame(), c.frames[i]);
      EXPECT_EQ(items[i]->tag(), static_cast<int>(i));
      EXPECT_EQ(items[i]->currentTitle(), kTitles[i]);
      EXPECT_EQ(items[i]->titleLabel()->font(), ui::Font::system(14));
      // Each button sends its touch to the control itself, which then decides whether the
      // selection changed.
      EXPECT_EQ(items[i]->actionsForTarget(segment.get(), ui::ControlEvent::kTouchUpInside),
                std::vector<std::string>{"itemClicked:"});
    }
    EXPECT_EQ(segment->lastSelectedIndex(), 0);
    EXPECT_EQ(segment->items(), kTitles);
    // Only look 2 has an underline; in the others the pointer is null and must be checked before
    // use.
    EXPECT_EQ(segment->lineLabel() != nullptr, c.type == 2);
  }
}

TEST_F(WQSegmentTest, SetUpLooks) {
  auto images = WQSegment::create(Rect(0, 0, 320, 30), kTitles, 1);
  auto items = images->itemButtons();
  // Item 0 is selected from the start and so has the hover image. The image name also depends on
  // the place in the row: left, middle or right.
  EXPECT_TRUE(showsThemeImage(*items[0], "segmented_left_hover.png"));
  EXPECT_TRUE(showsThemeImage(*items[1], "segmented_middle_nor.png"));
  EXPECT_TRUE(showsThemeImage(*items[2], "segmented_right_nor.png"));
  // The outer side of an end item keeps 14 points unstretched and the inner side 1, so left and
  // right are mirror images.
  EXPECT_EQ(items[0]->backgroundImageForState(ui::ControlState::kNormal)->capInsets(), (ui::EdgeInsets{0, 14, 0, 1}));
  EXPECT_EQ(items[2]->backgroundImageForState(ui::ControlState::kNormal)->capInsets(), (ui::EdgeInsets{0, 1, 0, 14}));
  EXPECT_EQ(titleColour(*items[2]), ui::Color::white());

  auto underline = WQSegment::create(Rect(0, 0, 320, 30), kTitles, 2);
  items = underline->itemButtons();
  EXPECT_EQ(titleColour(*items[0]), *WQFramework::themeColor());
  EXPECT_EQ(titleColour(*items[1]), WQFramework::themeTxtDarkColor());
  EXPECT_EQ(underline->textColor(), WQFramework::themeTxtDarkColor());
  EXPECT_FALSE(items[1]->backgroundImageForState(ui::ControlState::kNormal));
  auto line = underline->lineLabel();
  // The line is 20 narrower than the 106 of an item and centred under it at 53. With a height of 2
  // and its centre at 29 it covers the last two points of the 30.
  EXPECT_EQ(line->bounds().size, ui::Size(86, 2));
  EXPECT_EQ(line->center(), ui::Point(53, 29));
  EXPECT_EQ(line->backgroundColor(), *WQFramework::themeColor());

  auto flat = WQSegment::create(Rect(0, 0, 320, 30), kTitles, 3);
  items = flat->itemButtons();
  EXPECT_EQ(flatColour(*items[0]), kFlatSelected);
  EXPECT_EQ(flatColour(*items[1]), kFlatUnselected);
  // The image is made at the size of its item, so the last one is 108 wide and not 105 like the
  // others.
  EXPECT_EQ(items[2]->backgroundImageForState(ui::ControlState::kNormal)->size(), ui::Size(108, 30));
  EXPECT_EQ(titleColour(*items[0]), ui::Color::white());

  // A single title is the first item.
  auto single = WQSegment::create(Rect(0, 0, 320, 30), {"全部"}, 1);
  // With one title the item is both first and last. The first wins, so it gets the left image, and
  // it spans the whole 320.
  ASSERT_EQ(single->itemButtons().size(), 1u);
  EXPECT_EQ(single->itemButtons()[0]->frame(), Rect(0, 0, 320, 30));
  EXPECT_TRUE(showsThemeImage(*single->itemButtons()[0], "segmented_left_hover.png"));
  EXPECT_EQ(flatColour(*WQSegment::create(Rect(0, 0, 320, 30), {"全部"}, 3)->itemButtons()[0]), kFlatSelected);

  // No titles at all, given as an empty list or left out, build a control without buttons.
  EXPECT_TRUE(WQSegment::create(Rect(0, 0, 320, 30), {}, 1)->itemButtons().empty());
  EXPECT_TRUE(WQSegment::create(Rect(0, 0, 320, 30))->itemButtons().empty());
}

TEST_F(WQSegmentTest, ATapOnAnotherItemRestylesAndReportsTheButton) {
  auto segment = show(3);
  ui::test::UiDriver ui(window_);
  ASSERT_TRUE(ui.tapText("保养"));
  EXPECT_EQ(recorder_->tapped, std::vector<long>{2});
  // A tap must not also arrive as a selection from code, or a delegate that handles both would act
  // twice.
  EXPECT_TRUE(recorder_->selected.empty());
  EXPECT_EQ(segment->lastSelectedIndex(), 2);
  auto items = segment->itemButtons();
  EXPECT_EQ(flatColour(*items[0]), kFlatUnselected);
  EXPECT_EQ(flatColour(*items[2]), kFlatSelected);
  // Selecting makes a new image for the highlighted state too, again at the wider size of the last
  // item.
  EXPECT_EQ(items[2]->backgroundImageForState(ui::ControlState::kHighlighted)->size(), ui::Size(108, 30));

  // A tap on the selected item is dropped before the delegate, so the list still holds one entry.
  ASSERT_TRUE(ui.tapText("保养"));  // already selected
  EXPECT_EQ(recorder_->tapped, std::vector<long>{2});
  ASSERT_TRUE(ui.tapText("车价"));
  EXPECT_EQ(recorder_->tapped, (std::vector<long>{2, 0}));
}

TEST_F(WQSegmentTest, ATapInLookOneSwapsTheHoverImages) {
  auto segment = show(1);
  ui::test::UiDriver ui(window_);
  ASSERT_TRUE(ui.tapText("车险"));
  auto items = segment->itemButtons();
  EXPECT_TRUE(showsThemeImage(*items[0], "segmented_left_nor.png"));
  EXPECT_TRUE(showsThemeImage(*items[1], "segmented_middle_hover.png"));
  EXPECT_TRUE(showsThemeImage(*items[2], "segmented_right_nor.png"));
  EXPECT_EQ(titleColour(*items[1]), ui::Color::white());
  // Selection from code restyles in the same way as a tap: the hover image leaves item 1 and goes
  // to item 2.
  segment->setSelectIndex(2);
  EXPECT_TRUE(showsThemeImage(*items[1], "segmented_middle_nor.png"));
  EXPECT_TRUE(showsThemeImage(*items[2], "segmented_right_hover.png"));
}

TEST_F(WQSegmentTest, SelectingFromCodeReportsTheIndexOnce) {
  auto segment = show(2);
  // Item 0 is already selected when the control is built, so this is no change and nothing is
  // reported.
  segment->setSelectIndex(0);
  EXPECT_TRUE(recorder_->selected.empty());
  // Emptied first, so that the last entry read below can only come from the selection that
  // follows.
  ui::AnimationLog::clear();
  segment->setSelectIndex(1);
  EXPECT_EQ(recorder_->selected, std::vector<long>{1});
  EXPECT_TRUE(recorder_->tapped.empty());
  // The buttons are fetched once and checked again after the later selections, which restyle them
  // in place and do not build new ones.
  auto items = segment->itemButtons();
  EXPECT_EQ(titleColour(*items[1]), *WQFramework::themeColor());
  EXPECT_EQ(titleColour(*items[0]), WQFramework::themeTxtDarkColor());
  // The underline slides in half a second under the new item.
  EXPECT_EQ(segment->lineLabel()->center(), ui::Point(158, 29));
  ASSERT_TRUE(ui::AnimationLog::last());
  EXPECT_DOUBLE_EQ(ui::AnimationLog::last()->duration, WQSegment::kLineSeconds);
  segment->setSelectIndex(1);
  EXPECT_EQ(recorder_->selected, std::vector<long>{1});

  // An index without an item unselects every item and is still reported.
  segment->setSelectIndex(7);
  EXPECT_EQ(recorder_->selected, (std::vector<long>{1, 7}));
  EXPECT_EQ(segment->lastSelectedIndex(), 7);
  for (const auto& item : items) { EXPECT_EQ(titleColour(*item), WQFramework::themeTxtDarkColor()); }
}

TEST_F(WQSegmentTest, AnUnknownLookBuildsNothingAndIgnoresSelections) {
  auto segment = show(4);
  EXPECT_TRUE(segment->itemButtons().empty());
  segment->setSelectIndex(1);
  // Unlike an index without an item, which is stored, a selection in an unknown look leaves the
  // index at 0.
  EXPECT_EQ(segment->lastSelectedIndex(), 0);
  EXPECT_TRUE(recorder_->selected.empty());
}

TEST_F(WQSegmentTest, RetitlingAnItemLeavesTheTitlesList) {
  auto segment = show(3);
  // Only the button changes. items() still returns the titles given at creation, so it cannot be
  // used to read what is on screen.
  segment->setItemTitleForIndex(1, "商业险");
  EXPECT_EQ(segment->itemButtons()[1]->currentTitle(), "商业险");
  EXPECT_EQ(segment->items(), kTitles);
}

}  // namespace
}  // namespace widgets::test
