/*
 * Drives the chat input bar through taps, typing and touches, and checks its layout, its modes and
 * what it tells its owner. The bar is a strip of controls with a space below that holds the
 * keyboard, the emoji panel or the more panel; its height is the sum of both, and its bottom edge
 * must stay put while the top moves. The fixtures build on one another: the base one places a bar
 * on a pushed screen, one enters record mode, another opens the emoji panel. ToolBarOwner is the
 * delegate whose lists the tests compare, often cleared first to drop the calls made by setup.
 */
#include "Chat/DXMessageToolBar.hpp"

#include "Chat/DXChatBarMoreView.hpp"
#include "Chat/DXFaceView.hpp"
#include "Chat/DXRecordView.hpp"
#include "Chat/FacialView.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/base/NotificationCenter.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/kit/ChatInputTextView.hpp"
#include "Platform/sdk/ChatTypes.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/GeometryValue.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/TouchDispatcher.hpp"
#include "Platform/ui/ViewController.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

/// The chat screen's part: shows the overlay when recording starts and notes every call
/// with what the overlay was doing at that moment.
class ToolBarOwner : public DXMessageToolBarDelegate {
 public:
  // Receives the height of the whole bar, including the space below the strip, not that of the
  // strip alone.
  void didChangeFrameToHeight(double toHeight) override { heights.push_back(toHeight); }
  void didStyleChangeToRecord(bool changedToRecord) override { calls.push_back(changedToRecord ? "record" : "text"); }
  void inputTextViewWillBeginEditing(ui::ChatInputTextView&) override { calls.push_back("willBegin"); }
  void inputTextViewDidBeginEditing(ui::ChatInputTextView&) override { calls.push_back("didBegin"); }
  // The bar asks this before sending; a false answer stands for an owner that has no send handler.
  bool answersDidSendText() const override { return sends; }
  void didSendText(const std::string& text) override { sent.push_back(text); }
  void didStartRecordingVoiceAction(const std::shared_ptr<ui::View>& recordView) override {
    // The state is noted before the overlay is added to the host, so "start+" means the bar had
    // begun metering before it told the owner.
    calls.push_back(std::string("start") + state(recordView));
    if (host) { host->addSubview(recordView); }
  }
  void didCancelRecordingVoiceAction(const std::shared_ptr<ui::View>& recordView) override {
    calls.push_back(std::string("cancel") + state(recordView));
  }
  void didFinishRecoingVoiceAction(const std::shared_ptr<ui::View>& recordView) override {
    calls.push_back(std::string("finish") + state(recordView));
  }
  void didDragOutsideAction(const std::shared_ptr<ui::View>&) override { calls.push_back("dragOutside"); }
  void didDragInsideAction(const std::shared_ptr<ui::View>&) override { calls.push_back("dragInside"); }

  // "+" while the overlay meters, "-" when it has stopped.
  static const char* state(const std::shared_ptr<ui::View>& view) {
    // A null view or one of another class fails the cast and reads as "-", the same as a stopped
    // overlay.
    auto overlay = std::dynamic_pointer_cast<DXRecordView>(view);
    return overlay && overlay->isMetering() ? "+" : "-";
  }

  bool sends = true;
  // The view that receives the overlay; while it is null the owner notes the start but places
  // nothing.
  std::shared_ptr<ui::View> host;
  std::vector<double> heights;
  std::vector<std::string> calls;
  std::vector<std::string> sent;
};

/// A bar along the bottom of a pushed screen, as the chat screen places it.
class DXMessageToolBarTest : public appcore::test::ScreenTest {
 protected:
  // The order matters. The screen is pushed first so that its bounds are there to place the bar,
  // and the delegate is set before addSubview, since entering a superview is when the bar builds
  // its controls.
  DXMessageToolBarTest() {
    auto screen = ui::ViewController::create();
    push(screen);
    host_ = screen->view();
    bottom_ = host_->bounds().height();
    bar_ = DXMessageToolBar::create(ui::Rect(0, bottom_ - 46, 320, 46));
    owner_->host = host_;
    bar_->setDelegate(owner_);
    host_->addSubview(bar_);
  }

  // The strip grows with the text alone, while barHeight below also counts the keyboard or panel:
  // 46 against 246 with the emoji panel open.
  double stripHeight() const { return bar_->toolbarView()->frame().height(); }
  double barHeight() const { return bar_->frame().height(); }
  std::string text() const { return bar_->inputTextView()->text(); }
  // Checked in the parent's coordinates: a taller bar has to move its origin up by the same amount
  // or this fails.
  void expectBottomKept() const { EXPECT_DOUBLE_EQ(bar_->frame().maxY(), bottom_); }
  void startTyping() { ASSERT_TRUE(ui().tap(bar_->inputTextView())); }
  // The numbers are the tags the bar gives its buttons: 0 for the style switch, 1 for emoji, and
  // anything else here means the more button.
  std::shared_ptr<ui::Button> button(int tag) const {
    return tag == 0 ? bar_->styleChangeButton() : tag == 1 ? bar_->faceButton() : bar_->moreButton();
  }
  void tapButton(int tag) { ASSERT_TRUE(ui().tap(button(tag))); }

  std::shared_ptr<ui::View> host_;
  double bottom_ = 0;
  std::shared_ptr<ToolBarOwner> owner_ = std::make_shared<ToolBarOwner>();
  std::shared_ptr<DXMessageToolBar> bar_;
};

// The minimum of 46 holds both at creation (20 becomes 46) and in a later setFrame (5 becomes 46),
// with origin and width untouched. The text limit stays at 200 when 300 is asked for, but takes
// 80.
TEST_F(DXMessageToolBarTest, HeightsBelowTheStripAreRaisedAndTheMaximumCapped) {
  auto small = DXMessageToolBar::create(ui::Rect(0, 100, 320, 20));
  EXPECT_EQ(small->frame(), ui::Rect(0, 100, 320, 46));
  small->setFrame(ui::Rect(0, 10, 320, 5));
  EXPECT_EQ(small->frame(), ui::Rect(0, 10, 320, 46));
  EXPECT_EQ(DXMessageToolBar::defaultHeight(), 46);
  EXPECT_EQ(small->maxTextInputViewHeight(), 200);
  small->setMaxTextInputViewHeight(300);
  EXPECT_EQ(small->maxTextInputViewHeight(), 200);
  small->setMaxTextInputViewHeight(80);
  EXPECT_EQ(small->maxTextInputViewHeight(), 80);
  EXPECT_EQ(small->version(), 8.4);
  EXPECT_EQ(small->styleChangeButton(), nullptr);  // controls come with a superview
}

TEST_F(DXMessageToolBarTest, ControlsAndDefaultPanelsFollowTheLayout) {
  EXPECT_EQ(bar_->toolbarView()->frame(), ui::Rect(0, 0, 320, 46));
  EXPECT_EQ(bar_->styleChangeButton()->frame(), ui::Rect(8, 5, 36, 36));
  EXPECT_EQ(bar_->moreButton()->frame(), ui::Rect(276, 5, 36, 36));
  EXPECT_EQ(bar_->faceButton()->frame(), ui::Rect(232, 5, 36, 36));
  // The input fills the room between the buttons: it starts 6 points after the style button (8 +
  // 36 + 6 = 50) and ends at 222, 10 before the emoji button. The record button has the same
  // frame, so exactly one of the two may be visible.
  EXPECT_EQ(bar_->inputTextView()->frame(), ui::Rect(50, 5, 172, 36));
  EXPECT_EQ(bar_->recordButton()->frame(), ui::Rect(50, 5, 172, 36));
  EXPECT_TRUE(bar_->recordButton()->isHidden());
  EXPECT_EQ(bar_->styleChangeButton()->tag(), 0);
  EXPECT_EQ(bar_->faceButton()->tag(), 1);
  EXPECT_EQ(bar_->moreButton()->tag(), 2);
  const auto& strip = bar_->toolbarView()->subviews();
  ASSERT_EQ(strip.size(), 6u);  // the strip's background, then the controls in order
  EXPECT_EQ(strip[1], bar_->styleChangeButton());
  EXPECT_EQ(strip[4], bar_->inputTextView());
  EXPECT_EQ(strip[5], bar_->recordButton());
  EXPECT_EQ(bar_->recordButton()->titleForState(ui::ControlState::kNormal),
            base::Bundle::localizedString("message.toolBar.record.touch"));
  EXPECT_EQ(bar_->inputTextView()->placeholder(), base::Bundle::localizedString("message.toolBar.inputPlaceHolder"));
  EXPECT_TRUE(bar_->inputTextView()->enablesReturnKeyAutomatically());

  auto more = std::dynamic_pointer_cast<DXChatBarMoreView>(bar_->moreView());
  ASSERT_TRUE(more);
  // Both panels start at y 46, right under the strip, and are ready before either is opened.
  EXPECT_EQ(more->frame(), ui::Rect(0, 46, 320, 80));
  auto face = std::dynamic_pointer_cast<DXFaceView>(bar_->faceView());
  ASSERT_TRUE(face);
  EXPECT_EQ(face->frame(), ui::Rect(0, 46, 320, 200));
  // The bar makes itself the delegate of the emoji panel, which is how picks, deletes and sends
  // reach the text.
  EXPECT_EQ(face->delegate(), bar_);
  EXPECT_EQ(bar_->recordView()->frame(), ui::Rect(90, 130, 140, 140));
  EXPECT_EQ(bar_->activityButtomView(), nullptr);
  EXPECT_FALSE(bar_->isShowButtomView());
}

// Defaults fill only the places left empty when the bar enters its superview: the more panel and
// the overlay were given, so just the emoji panel is created.
TEST_F(DXMessageToolBarTest, PanelsSetBeforeEnteringASuperviewAreKept) {
  auto bar = DXMessageToolBar::create(ui::Rect(0, 0, 320, 46));
  auto ownMore = DXChatBarMoreView::create(ui::Rect(0, 46, 320, 80), 1);
  auto ownOverlay = ui::View::create(ui::Rect(0, 0, 10, 10));
  bar->setMoreView(ownMore);
  bar->setRecordView(ownOverlay);
  host_->addSubview(bar);
  EXPECT_EQ(bar->moreView(), ownMore);
  EXPECT_EQ(bar->recordView(), ownOverlay);
  EXPECT_TRUE(std::dynamic_pointer_cast<DXFaceView>(bar->faceView()));
}

TEST_F(DXMessageToolBarTest, TextGrowsTheBarUpwardsToTwoHundredAndShrinksBack) {
  startTyping();
  ASSERT_DOUBLE_EQ(barHeight(), 46 + ui::Keyboard::kHeight);
  // Opening the keyboard has already reported a height; clearing it leaves the reports caused by
  // typing.
  owner_->heights.clear();

  // Collects each new strip height once, starting from the empty one. That first entry caused no
  // report, hence the size() - 1 and the shifted index in the comparison below.
  std::vector<double> strips{stripHeight()};
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(ui().type("汽车服务"));
    if (stripHeight() != strips.back()) { strips.push_back(stripHeight()); }
    expectBottomKept();
  }
  // One report per change of the measured height, none for keystrokes that keep it.
  ASSERT_EQ(owner_->heights.size(), strips.size() - 1);
  for (size_t i = 1; i < strips.size(); ++i) {
    EXPECT_DOUBLE_EQ(owner_->heights[i - 1], strips[i] + ui::Keyboard::kHeight);
    EXPECT_GT(strips[i], strips[i - 1]);
  }
  // The 10 is the margin of 5 above and below the text, the same that makes 36 + 10 = 46 for an
  // empty input.
  EXPECT_DOUBLE_EQ(stripHeight(), 200 + 10);  // the text stops at 200
  EXPECT_DOUBLE_EQ(bar_->inputTextView()->frame().height(), 200);
  // A button sits 41 above the strip's lower edge, its 36 points plus the margin of 5: 210 - 41 =
  // 169, and 46 - 41 = 5 when the strip is low.
  EXPECT_DOUBLE_EQ(bar_->faceButton()->frame().y(), 210 - 41);  // buttons keep to the bottom

  // 40 rounds of four characters were typed, so 160 deletions empty the input.
  ASSERT_TRUE(ui().deleteBackward(160));
  EXPECT_EQ(text(), "");
  EXPECT_DOUBLE_EQ(stripHeight(), 46);
  EXPECT_DOUBLE_EQ(bar_->inputTextView()->frame().height(), 36);
  EXPECT_DOUBLE_EQ(owner_->heights.back(), 46 + ui::Keyboard::kHeight);
  expectBottomKept();
}

// Sending must also undo the growth: clearing the text brings the strip back to 46. The comparison
// with the text read before the key press shows that return added no line break to it.
TEST_F(DXMessageToolBarTest, ReturnSendsTheTextOnceAndNeverInsertsALineBreak) {
  startTyping();
  ASSERT_TRUE(ui().pressReturn());  // the key is off on an empty input
  EXPECT_TRUE(owner_->sent.empty());

  for (int i = 0; i < 6; ++i) { ASSERT_TRUE(ui().type("保养多少钱")); }
  ASSERT_GT(stripHeight(), 46);
  const std::string typed = text();
  ASSERT_TRUE(ui().pressReturn());
  EXPECT_EQ(owner_->sent, std::vector<std::string>{typed});
  EXPECT_EQ(text(), "");
  EXPECT_DOUBLE_EQ(stripHeight(), 46);
  expectBottomKept();
}

// The chat server takes no stanza over its size limit: a longer text is not sent, the bar
// says why and keeps the text to be cut; the longest allowed goes out.
TEST_F(DXMessageToolBarTest, ATextLongerThanAMessageMayCarryIsRefusedAndKept) {
  startTyping();
  std::string longest;
  // The character takes three bytes in UTF-8, so accepting this string shows that the limit counts
  // characters and not bytes. Adding one more letter is enough to go over it.
  for (size_t i = 0; i < sdk::kChatTextLimit; ++i) { longest += "好"; }
  bar_->inputTextView()->setText(longest + "a");
  ASSERT_TRUE(ui().pressReturn());
  EXPECT_TRUE(owner_->sent.empty());
  EXPECT_EQ(text(), longest + "a");
  EXPECT_TRUE(ui().findByText("消息太长了，一条最多20000字，请分几次发送"));

  bar_->inputTextView()->setText(longest);
  ASSERT_TRUE(ui().pressReturn());
  EXPECT_EQ(owner_->sent, std::vector<std::string>{longest});
  EXPECT_EQ(text(), "");
}

// Without a handler the text would be lost if the bar cleared it, so it has to stay in the input.
TEST_F(DXMessageToolBarTest, WithoutASendHandlerReturnChangesNothing) {
  owner_->sends = false;
  startTyping();
  ASSERT_TRUE(ui().type("你好"));
  ASSERT_TRUE(ui().pressReturn());
  EXPECT_EQ(text(), "你好");
  EXPECT_TRUE(owner_->sent.empty());
}

TEST_F(DXMessageToolBarTest, RecordModeClearsTheTextAndHidesTheKeyboard) {
  startTyping();
  // Long enough to wrap, so the height of 46 after the switch shows that both the grown strip and
  // the keyboard space are gone.
  for (int i = 0; i < 6; ++i) { ASSERT_TRUE(ui().type("保养多少钱")); }
  owner_->calls.clear();

  tapButton(0);
  EXPECT_TRUE(bar_->styleChangeButton()->isSelected());
  EXPECT_EQ(text(), "");
  EXPECT_FALSE(ui::Keyboard::isVisible());
  EXPECT_DOUBLE_EQ(barHeight(), 46);
  EXPECT_FALSE(bar_->recordButton()->isHidden());
  EXPECT_TRUE(bar_->inputTextView()->isHidden());
  EXPECT_EQ(owner_->calls, std::vector<std::string>{"record"});
  expectBottomKept();

  // Switching back starts editing again, but the text dropped on entering record mode does not
  // return. The style report comes last, after any calls made by the start of editing.
  tapButton(0);
  EXPECT_FALSE(bar_->styleChangeButton()->isSelected());
  EXPECT_TRUE(ui::Keyboard::isVisible());
  EXPECT_EQ(ui::Keyboard::firstResponder(), bar_->inputTextView());
  EXPECT_EQ(text(), "");
  EXPECT_TRUE(bar_->recordButton()->isHidden());
  EXPECT_FALSE(bar_->inputTextView()->isHidden());
  EXPECT_DOUBLE_EQ(barHeight(), 46 + ui::Keyboard::kHeight);
  EXPECT_EQ(owner_->calls.back(), "text");
}

// Keyboard, emoji panel and more panel share one space below the strip, and at most one is there
// at a time. The heights follow: 46 + 200 = 246 for emoji and 46 + 80 = 126 for more.
TEST_F(DXMessageToolBarTest, PanelsTakeTheKeyboardsPlaceAndSwapDirectly) {
  startTyping();
  tapButton(1);  // emoji over the keyboard
  EXPECT_FALSE(ui::Keyboard::isVisible());
  EXPECT_TRUE(bar_->faceButton()->isSelected());
  EXPECT_EQ(bar_->activityButtomView(), bar_->faceView());
  EXPECT_EQ(bar_->faceView()->superview(), bar_);
  EXPECT_EQ(bar_->faceView()->frame(), ui::Rect(0, 46, 320, 200));
  EXPECT_DOUBLE_EQ(barHeight(), 246);
  EXPECT_TRUE(bar_->isShowButtomView());
  expectBottomKept();

  owner_->heights.clear();
  tapButton(2);  // the more panel in the emoji panel's place, without closing first
  // One report straight from 246 to 126; closing the first panel before opening the second would
  // add a report of 46 in between.
  EXPECT_EQ(owner_->heights, std::vector<double>{126});
  EXPECT_FALSE(bar_->faceButton()->isSelected());
  EXPECT_TRUE(bar_->moreButton()->isSelected());
  EXPECT_EQ(bar_->faceView()->superview(), nullptr);
  EXPECT_EQ(bar_->moreView()->superview(), bar_);
  EXPECT_EQ(bar_->moreView()->frame(), ui::Rect(0, 46, 320, 80));
  expectBottomKept();

  tapButton(2);  // again: the keyboard comes back in the panel's place
  EXPECT_TRUE(ui::Keyboard::isVisible());
  EXPECT_FALSE(bar_->moreButton()->isSelected());
  EXPECT_EQ(bar_->activityButtomView(), nullptr);
  EXPECT_EQ(bar_->moreView()->superview(), nullptr);
  EXPECT_DOUBLE_EQ(barHeight(), 46 + ui::Keyboard::kHeight);
  expectBottomKept();

  tapButton(1);
  tapButton(1);  // the emoji button again: keyboard
  EXPECT_TRUE(ui::Keyboard::isVisible());
  EXPECT_EQ(bar_->faceView()->superview(), nullptr);
  EXPECT_DOUBLE_EQ(barHeight(), 46 + ui::Keyboard::kHeight);
}

// A panel needs the text input to put its faces in, so opening one leaves record mode, yet without
// starting to edit: the 246 points hold the emoji panel and no keyboard.
TEST_F(DXMessageToolBarTest, APanelFromRecordModeReturnsToTextWithoutKeyboard) {
  tapButton(0);
  ASSERT_TRUE(bar_->styleChangeButton()->isSelected());
  tapButton(1);
  EXPECT_FALSE(bar_->styleChangeButton()->isSelected());
  EXPECT_TRUE(bar_->recordButton()->isHidden());
  EXPECT_FALSE(bar_->inputTextView()->isHidden());
  EXPECT_FALSE(ui::Keyboard::isVisible());
  EXPECT_DOUBLE_EQ(barHeight(), 246);

  tapButton(0);  // record mode closes the panel
  EXPECT_EQ(bar_->activityButtomView(), nullptr);
  EXPECT_DOUBLE_EQ(barHeight(), 46);
  EXPECT_FALSE(bar_->faceButton()->isSelected());
}

// Tapping the input with a panel open hands the space to the keyboard, and the panel's button has
// to lose its selection or it would show a panel that is gone.
TEST_F(DXMessageToolBarTest, StartingToEditDeselectsTheButtonsAndEndEditingGoesIdle) {
  tapButton(1);
  owner_->calls.clear();
  startTyping();
  EXPECT_EQ(owner_->calls, (std::vector<std::string>{"willBegin", "didBegin"}));
  EXPECT_FALSE(bar_->faceButton()->isSelected());
  EXPECT_EQ(bar_->activityButtomView(), nullptr);
  EXPECT_DOUBLE_EQ(barHeight(), 46 + ui::Keyboard::kHeight);

  tapButton(2);
  // The more panel is up and not the keyboard, so ending the editing must close panels too for the
  // bar to fall back to 46.
  EXPECT_TRUE(bar_->endEditing(true));
  EXPECT_FALSE(bar_->moreButton()->isSelected());
  EXPECT_EQ(bar_->activityButtomView(), nullptr);
  EXPECT_FALSE(bar_->isShowButtomView());
  EXPECT_DOUBLE_EQ(barHeight(), 46);
  expectBottomKept();
}

TEST_F(DXMessageToolBarTest, AKeyboardThatChangesSizeWhileUpResizesTheSpaceBelow) {
  startTyping();
  base::Value info = base::Value::dictionary();
  // Both rectangles end at y 568 and the first is already on screen, so this describes a keyboard
  // growing from 216 to 252, not one appearing. The space below must take the new height rather
  // than add it to the old.
  info.set(ui::Keyboard::kFrameBeginUserInfoKey, ui::valueWithRect(ui::Rect(0, 352, 320, 216)));
  info.set(ui::Keyboard::kFrameEndUserInfoKey, ui::valueWithRect(ui::Rect(0, 316, 320, 252)));
  info.set(ui::Keyboard::kAnimationDurationUserInfoKey, 0.25);
  info.set(ui::Keyboard::kAnimationCurveUserInfoKey, 7);
  base::NotificationCenter::defaultCenter().postNotificationName(
      std::string(ui::Keyboard::kWillChangeFrameNotification), {}, info);
  EXPECT_DOUBLE_EQ(barHeight(), 46 + 252);
  EXPECT_EQ(owner_->heights.back(), 46 + 252);
  expectBottomKept();
}

// Starts in record mode, where the record button is visible and can be touched, and drops the
// "record" call so that the tests see just what the touches cause.
class DXMessageToolBarRecordTest : public DXMessageToolBarTest {
 protected:
  DXMessageToolBarRecordTest() {
    tapButton(0);
    owner_->calls.clear();
    overlay_ = std::dynamic_pointer_cast<DXRecordView>(bar_->recordView());
  }
  ui::Point recordCentre() const {
    return bar_->recordButton()->convertPointToView(bar_->recordButton()->bounds().center(), nullptr);
  }

  // One dispatcher serves the whole gesture, so down, move and up belong to the same touch. It can
  // use window_ because the base class is built before this member.
  ui::TouchDispatcher finger_{window_};
  std::shared_ptr<DXRecordView> overlay_;
};

// On a finish the overlay stops first and the owner hears of it after ("finish-"). Placing the
// overlay is the owner's part, while taking it away is the bar's: the owner here never removes it.
TEST_F(DXMessageToolBarRecordTest, LiftingInsideFinishesAfterTheOverlayStops) {
  ASSERT_TRUE(overlay_);
  ASSERT_TRUE(finger_.touchDown(recordCentre()));
  EXPECT_EQ(owner_->calls, std::vector<std::string>{"start+"});
  EXPECT_EQ(overlay_->superview(), host_);
  EXPECT_EQ(bar_->recordButton()->currentTitle(), base::Bundle::localizedString("message.toolBar.record.send"));
  finger_.touchUp(recordCentre());
  EXPECT_EQ(owner_->calls, (std::vector<std::string>{"start+", "finish-"}));
  EXPECT_EQ(overlay_->superview(), nullptr);
  EXPECT_FALSE(overlay_->isMetering());
}

// The order is the reverse of a finish: the owner is told while the overlay still meters
// ("cancel+"), and then it stops and goes away. Leaving and re-entering the button reports each
// crossing, and the place where the finger lifts decides the outcome.
TEST_F(DXMessageToolBarRecordTest, LiftingOutsideCancelsBeforeTheOverlayStops) {
  const ui::Point start = recordCentre();
  const ui::Point away{start.x, start.y - 200};
  ASSERT_TRUE(finger_.touchDown(start));
  finger_.touchMove(away);
  EXPECT_EQ(overlay_->textLabel()->text(), base::Bundle::localizedString("message.toolBar.record.loosenCancel"));
  EXPECT_EQ(overlay_->textLabel()->backgroundColor(), ui::Color::red());
  finger_.touchMove(start);
  EXPECT_EQ(overlay_->textLabel()->backgroundColor(), ui::Color::clear());
  finger_.touchMove(away);
  finger_.touchUp(away);
  EXPECT_EQ(owner_->calls, (std::vector<std::string>{"start+", "dragOutside", "dragInside", "dragOutside", "cancel+"}));
  EXPECT_EQ(overlay_->superview(), nullptr);
  EXPECT_FALSE(overlay_->isMetering());
}

// Ends the recording without a finish or a cancel call, so an owner that calls this has to deal
// with its own recording itself.
TEST_F(DXMessageToolBarRecordTest, CancelTouchRecordRemovesTheOverlaySilently) {
  ASSERT_TRUE(finger_.touchDown(recordCentre()));
  bar_->cancelTouchRecord();
  EXPECT_EQ(overlay_->superview(), nullptr);
  EXPECT_FALSE(overlay_->isMetering());
  EXPECT_EQ(owner_->calls, std::vector<std::string>{"start+"});
}

// Any view may serve as overlay, but metering and removal apply to DXRecordView alone. This owner
// has no host, so the test adds the plain view itself, and it must still be there after the finish
// and the cancel.
TEST_F(DXMessageToolBarRecordTest, AnOverlayOfAnotherKindOnlyReachesTheOwner) {
  auto bar = DXMessageToolBar::create(ui::Rect(0, 0, 320, 46));
  auto plain = ui::View::create(ui::Rect(0, 0, 10, 10));
  bar->setRecordView(plain);
  auto owner = std::make_shared<ToolBarOwner>();
  bar->setDelegate(owner);
  host_->addSubview(bar);
  // Events are sent to the controls directly, so no touch has to find this second bar on the
  // screen.
  bar->styleChangeButton()->sendActionsForControlEvents(ui::ControlEvent::kTouchUpInside);
  bar->recordButton()->sendActionsForControlEvents(ui::ControlEvent::kTouchDown);
  host_->addSubview(plain);
  bar->recordButton()->sendActionsForControlEvents(ui::ControlEvent::kTouchUpInside);
  bar->cancelTouchRecord();
  EXPECT_EQ(owner->calls, (std::vector<std::string>{"record", "start-", "finish-"}));
  EXPECT_EQ(plain->superview(), host_);  // only the bar's own overlay kind is taken away
}

}  // namespace

namespace {

/// The emoji panel's picks, deletes and sends as they reach the bar.
class DXMessageToolBarFaceTest : public DXMessageToolBarTest {
 protected:
  // Opens the emoji panel for each test; the page has to be on screen for its buttons to be
  // tapped.
  DXMessageToolBarFaceTest() { tapButton(1); }
  std::shared_ptr<FacialView> page() const {
    return std::dynamic_pointer_cast<DXFaceView>(bar_->faceView())->facialView();
  }
  // Skips the delete and send buttons, which come before the faces: index 0 is 😊, 1 is 😃 and 34 is
  // 👍.
  void pick(int index) { ASSERT_TRUE(ui().tap(page()->subviews().at(static_cast<size_t>(index) + 2))); }
  void deleteKey() { ASSERT_TRUE(ui().tap(page()->deleteButton())); }
  void sendKey() { ASSERT_TRUE(ui().tap(page()->sendButton())); }
};

TEST_F(DXMessageToolBarFaceTest, PicksAppendAndDeleteTakesAWholeFaceOrOneCharacter) {
  pick(0);
  pick(1);
  EXPECT_EQ(text(), "😊😃");
  deleteKey();
  EXPECT_EQ(text(), "😊");

  // Each text is set directly and followed by one delete. Faces take four bytes and Chinese
  // characters three, so a delete that worked on bytes would leave broken UTF-8 behind; an empty
  // input stays empty.
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"车友😊", "车友"},  // a face of the panel goes in one step
      {"好a", "好"},     {"a", ""},
      {"", ""},          {"看😀", "看"},  // not a panel face: still the whole character, never half of it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    bar_->inputTextView()->setText(c.before);
    deleteKey();
    EXPECT_EQ(text(), c.after);
  }
}

// Picks must be measured like typed text. The bar is then the strip plus the 200 points of the
// panel, and the panel moves down to stay right under the grown strip.
TEST_F(DXMessageToolBarFaceTest, ManyFacesGrowTheStripLikeTyping) {
  for (int i = 0; i < 30; ++i) { pick(i % 35); }
  EXPECT_GT(stripHeight(), 46);
  EXPECT_DOUBLE_EQ(barHeight(), stripHeight() + 200);
  EXPECT_DOUBLE_EQ(bar_->faceView()->frame().y(), stripHeight());
  expectBottomKept();
}

TEST_F(DXMessageToolBarFaceTest, SendSendsNonEmptyTextOnly) {
  sendKey();
  EXPECT_TRUE(owner_->sent.empty());
  pick(34);
  // Puts typed text in front of the picked face, so the send covers the whole input and not just
  // the last pick.
  bar_->inputTextView()->setText("好的" + bar_->inputTextView()->text());
  sendKey();
  EXPECT_EQ(owner_->sent, std::vector<std::string>{"好的👍"});
  EXPECT_EQ(text(), "");
  EXPECT_EQ(bar_->activityButtomView(), bar_->faceView());  // the panel stays

  // The send key follows the same rule as return: with no handler the text stays and nothing is
  // added to the one message sent before.
  owner_->sends = false;
  pick(0);
  sendKey();
  EXPECT_EQ(text(), "😊");
  EXPECT_EQ(owner_->sent.size(), 1u);
}

}  // namespace
