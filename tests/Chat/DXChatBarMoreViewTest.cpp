/*
 * Checks the panel of extra chat actions: how the type given to create decides the buttons and the
 * height, and how a tap ends in a delegate call. The layout tests read frames from a panel that
 * was put in no window; the tap test adds the panel to the fixture's window first. A recording
 * delegate writes one word per callback into a single list, so one comparison covers both the call
 * made and its order.
 */
#include "Chat/DXChatBarMoreView.hpp"

#include "Platform/ui/Button.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The five callbacks push five different words, so a button wired to the wrong callback shows as a
// wrong word.
class MoreRecorder : public DXChatBarMoreViewDelegate {
 public:
  void moreViewTakePicAction(DXChatBarMoreView&) override { calls.push_back("camera"); }
  void moreViewPhotoAction(DXChatBarMoreView&) override { calls.push_back("photo"); }
  void moreViewLocationAction(DXChatBarMoreView&) override { calls.push_back("location"); }
  void moreViewAudioCallAction(DXChatBarMoreView&) override { calls.push_back("audio"); }
  void moreViewVideoCallAction(DXChatBarMoreView&) override { calls.push_back("video"); }
  std::vector<std::string> calls;
};

using DXChatBarMoreViewTest = appcore::test::ScreenTest;

// The height of 200 passed in gives way to 80, while origin and width stay. The columns match four
// 50-point buttons with five equal gaps: (320 - 200) / 5 = 24, then steps of 74 to 98 and 172.
TEST_F(DXChatBarMoreViewTest, TypeOneIsOneRowOfThreeButtonsEightyHigh) {
  auto panel = DXChatBarMoreView::create(ui::Rect(0, 46, 320, 200), 1);
  EXPECT_EQ(panel->frame(), ui::Rect(0, 46, 320, 80));
  EXPECT_EQ(panel->backgroundColor(), ui::Color::clear());
  EXPECT_EQ(panel->photoButton()->frame(), ui::Rect(24, 10, 50, 50));
  EXPECT_EQ(panel->locationButton()->frame(), ui::Rect(98, 10, 50, 50));
  EXPECT_EQ(panel->takePicButton()->frame(), ui::Rect(172, 10, 50, 50));
  // Buttons that a type lacks are null, not hidden, so callers have to check before using them.
  EXPECT_EQ(panel->audioCallButton(), nullptr);
  EXPECT_EQ(panel->videoCallButton(), nullptr);
  EXPECT_EQ(panel->videoButton(), nullptr);
  ASSERT_EQ(panel->subviews().size(), 3u);  // photo, location, camera
  EXPECT_EQ(panel->subviews()[1], panel->locationButton());
  EXPECT_TRUE(panel->photoButton()->imageForState(ui::ControlState::kNormal));
  EXPECT_TRUE(panel->photoButton()->imageForState(ui::ControlState::kHighlighted));
}

TEST_F(DXChatBarMoreViewTest, TypeZeroAddsTheCallButtonsAndASecondRow) {
  auto panel = DXChatBarMoreView::create(ui::Rect(0, 0, 320, 10), 0);
  EXPECT_EQ(panel->frame(), ui::Rect(0, 0, 320, 150));
  // The fourth column is 24 + 3 * 74 = 246. The fifth button wraps to the first column 70 points
  // lower, which is also what the height gains: 80 + 70 = 150.
  EXPECT_EQ(panel->audioCallButton()->frame(), ui::Rect(246, 10, 50, 50));
  EXPECT_EQ(panel->videoCallButton()->frame(), ui::Rect(24, 80, 50, 50));
  auto other = DXChatBarMoreView::create(ui::Rect(0, 0, 320, 33), 7);
  EXPECT_EQ(other->frame(), ui::Rect(0, 0, 320, 33));  // an unknown type keeps the height
  EXPECT_EQ(other->subviews().size(), 3u);
}

TEST_F(DXChatBarMoreViewTest, EachButtonReachesItsDelegateCallAndNothingWithoutOne) {
  auto panel = DXChatBarMoreView::create(ui::Rect(0, 400, 320, 0), 0);
  window_->addSubview(panel);
  auto recorder = std::make_shared<MoreRecorder>();
  // The recorder is not attached yet, so these taps run the buttons with no delegate set; they
  // must still count as handled.
  for (const auto& button : {panel->photoButton(), panel->locationButton()}) { ASSERT_TRUE(ui().tap(button)); }
  EXPECT_TRUE(recorder->calls.empty());

  panel->setDelegate(recorder);
  for (const auto& button : {panel->photoButton(), panel->locationButton(), panel->takePicButton(),
                             panel->audioCallButton(), panel->videoCallButton()}) {
    ASSERT_TRUE(ui().tap(button));
  }
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"photo", "location", "camera", "audio", "video"}));
}

}  // namespace
