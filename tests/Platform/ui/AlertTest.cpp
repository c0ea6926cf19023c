/*
 * Shows alerts and action sheets on a real window and checks their button indexes, the order of
 * delegate calls and how long they live. A recorder acts as the delegate and writes each call it
 * overrides into one log, which the tests compare with the expected sequence. A press reports the
 * click and willDismiss at once, while didDismiss waits for the run loop. The driver finds buttons
 * by title and lets the loop run; a test that presses an alert directly has to run the loop
 * itself.
 */
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/ActionSheet.hpp"
#include "Platform/ui/AlertView.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/TextField.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Platform/ui/Window.hpp"
#include "tests/support/AppDriver.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui {
namespace {

using Log = std::vector<std::string>;

// Serves both delegate interfaces. The callbacks that share a name differ only in their first
// parameter, so the "alert" or "sheet" prefix shows which one came.
class Recorder : public AlertViewDelegate, public ActionSheetDelegate {
 public:
  void clickedButtonAtIndex(AlertView&, long index) override {
    log.push_back("alert clicked " + std::to_string(index));
  }
  void willPresentAlertView(AlertView&) override { log.push_back("alert willPresent"); }
  void didPresentAlertView(AlertView&) override { log.push_back("alert didPresent"); }
  void willDismissWithButtonIndex(AlertView&, long index) override {
    log.push_back("alert willDismiss " + std::to_string(index));
  }
  void didDismissWithButtonIndex(AlertView&, long index) override {
    log.push_back("alert didDismiss " + std::to_string(index));
  }
  // An alert with no text field keeps its button enabled; one with a field needs some text in it
  // first.
  bool alertViewShouldEnableFirstOtherButton(AlertView& alert) override {
    auto field = alert.textFieldAtIndex(0);
    return !field || !field->text().empty();
  }
  void clickedButtonAtIndex(ActionSheet&, long index) override {
    log.push_back("sheet clicked " + std::to_string(index));
  }
  // Recolouring here works only if the buttons are already subviews of the sheet when this call
  // comes.
  void willPresentActionSheet(ActionSheet& sheet) override {
    log.push_back("sheet willPresent");
    for (auto& view : sheet.subviews()) {  // as the screens do: every button among the subviews
      if (auto button = std::dynamic_pointer_cast<Button>(view)) { button->setTitleColor(Color::black()); }
    }
  }
  void willDismissWithButtonIndex(ActionSheet&, long index) override {
    log.push_back("sheet willDismiss " + std::to_string(index));
  }
  void didDismissWithButtonIndex(ActionSheet&, long index) override {
    log.push_back("sheet didDismiss " + std::to_string(index));
  }
  Log log;
};

class AlertTest : public testing::Test {
 protected:
  // Declared first, so it exists before the window is made and is destroyed after the other
  // members.
  base::test::TaskEnvironment env_;
  AlertTest() {
    window_ = Window::create();
    window_->setRootViewController(ViewController::create());
    window_->makeKeyAndVisible();
    driver_ = std::make_unique<test::AppDriver>(window_);
    recorder_ = std::make_shared<Recorder>();
  }

  std::shared_ptr<Window> window_;
  std::unique_ptr<test::AppDriver> driver_;
  std::shared_ptr<Recorder> recorder_;
};

TEST_F(AlertTest, CancelButtonIsIndexZeroAndOthersFollow) {
  auto alert = AlertView::create("", "定位访问未开启,请在设置中心开启", recorder_, "返回", {"去开启"});
  EXPECT_EQ(alert->cancelButtonIndex(), 0);
  EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
  EXPECT_EQ(alert->buttonTitleAtIndex(1), "去开启");
  // Without a cancel button the others start at 0, and the cancel index is kNoButton.
  auto plain = AlertView::create("温馨提示", "message", {}, std::nullopt, {"确定"});
  EXPECT_EQ(plain->cancelButtonIndex(), ModalAlert::kNoButton);
  EXPECT_EQ(plain->firstOtherButtonIndex(), 0);
}

TEST_F(AlertTest, ShownAlertIsFoundAndPressedByTitle) {
  // The only strong reference held by the test ends with the block below, so the alert lives on
  // only if something else keeps it.
  std::weak_ptr<AlertView> weak;
  {
    auto alert = AlertView::create("", "定位访问未开启,请在设置中心开启", recorder_, "返回", {"去开启"});
    alert->show();
    weak = alert;
  }
  ASSERT_FALSE(weak.expired());  // the application keeps a shown alert
  EXPECT_EQ(driver_->topAlert(), weak.lock());
  // willPresent comes within show(); didPresent follows once the loop has run.
  EXPECT_EQ(recorder_->log, Log{"alert willPresent"});
  driver_->settle();
  // No button has this title, so the press reports false and adds nothing to the log.
  EXPECT_FALSE(driver_->pressAlertButton("取消"));
  EXPECT_TRUE(driver_->pressAlertButton("去开启"));
  EXPECT_EQ(recorder_->log, (Log{"alert willPresent", "alert didPresent", "alert clicked 1", "alert willDismiss 1",
                                 "alert didDismiss 1"}));
  EXPECT_TRUE(driver_->alerts().empty());
  // Once dismissed, the alert is let go and nothing else holds it.
  EXPECT_TRUE(weak.expired());
}

TEST_F(AlertTest, DidDismissComesOnTheRunLoop) {
  auto alert = AlertView::create("t", "m", recorder_, "OK");
  alert->show();
  // Pressed on the alert itself and not through the driver, so the loop does not run and the gap
  // before didDismiss can be seen.
  alert->pressButtonAtIndex(0);
  EXPECT_EQ(recorder_->log.back(), "alert willDismiss 0");
  EXPECT_FALSE(alert->isVisible());
  env_.runUntilIdle();
  EXPECT_EQ(recorder_->log.back(), "alert didDismiss 0");
  alert->pressButtonAtIndex(0);  // no longer shown: nothing
  EXPECT_EQ(recorder_->log.back(), "alert didDismiss 0");
}

TEST_F(AlertTest, PlainTextInputFieldTakesTheFocusAndGatesTheFirstOtherButton) {
  auto alert = AlertView::create("", "saySomething", recorder_, "cancel", {"ok"});
  // The style creates the field, so it can be reached even before the alert is shown.
  alert->setAlertViewStyle(AlertViewStyle::plainTextInput);
  ASSERT_TRUE(alert->textFieldAtIndex(0));
  EXPECT_FALSE(alert->textFieldAtIndex(1));
  alert->show();
  EXPECT_TRUE(alert->textFieldAtIndex(0)->isFirstResponder());
  // "ok" is the first other button, so the recorder's answer for the empty field decides whether
  // it can be pressed.
  EXPECT_FALSE(driver_->pressAlertButton("ok"));  // disabled while empty
  // The text reaches the alert's field because showing the alert made it first responder.
  EXPECT_TRUE(driver_->ui().type("你好"));
  EXPECT_EQ(alert->textFieldAtIndex(0)->text(), "你好");
  EXPECT_TRUE(driver_->pressAlertButton("ok"));
  EXPECT_FALSE(Keyboard::isVisible());
  auto secure = AlertView::create("", "", {}, "cancel");
  secure->setAlertViewStyle(AlertViewStyle::loginAndPasswordInput);
  // With this style, the field at index 1 hides its text.
  EXPECT_TRUE(secure->textFieldAtIndex(1)->isSecureTextEntry());
}

TEST_F(AlertTest, SheetIndexesDestructiveFirstAndCancelLast) {
  // The three other buttons take 0 to 2, which leaves 3 for cancel. With a destructive button and
  // one other, the order is 0, 1 and then 2 for cancel. An alert differs in having cancel at 0.
  auto sheet = ActionSheet::create("", recorder_, "取消", std::nullopt, {"发起群聊", "联系路骁会", "联系商户"});
  EXPECT_EQ(sheet->cancelButtonIndex(), 3);
  EXPECT_EQ(sheet->destructiveButtonIndex(), ModalAlert::kNoButton);
  auto destructive = ActionSheet::create("t", {}, "取消", "删除", {"a"});
  EXPECT_EQ(destructive->destructiveButtonIndex(), 0);
  EXPECT_EQ(destructive->firstOtherButtonIndex(), 1);
  EXPECT_EQ(destructive->cancelButtonIndex(), 2);
}

TEST_F(AlertTest, SheetButtonsAreThereToRecolourBeforeItShows) {
  auto sheet = ActionSheet::create("", recorder_, "取消", std::nullopt, {"发起群聊", "联系路骁会", "联系商户"});
  sheet->setTag(201);
  sheet->showInView(window_->rootViewController()->view());
  EXPECT_EQ(sheet->shownInView(), window_->rootViewController()->view());
  // Three other buttons and cancel make four.
  ASSERT_EQ(sheet->buttonViews().size(), 4u);
  for (auto& button : sheet->buttonViews()) {
    EXPECT_EQ(button->superview(), sheet);
    // Black was set by the recorder in willPresent, so this also shows that the call reached every
    // button.
    EXPECT_EQ(button->currentTitleColor(), Color::black());
  }
  EXPECT_EQ(driver_->topSheet(), sheet);
  EXPECT_EQ(sheet->frame().maxY(), 560);  // at the bottom of the screen
  EXPECT_TRUE(driver_->pressAlertButton("联系商户"));
  // With no destructive button, the third title has index 2.
  EXPECT_EQ(recorder_->log, (Log{"sheet willPresent", "sheet clicked 2", "sheet willDismiss 2", "sheet didDismiss 2"}));
}

// Both alerts carry the same title, so only their order decides: the one shown last takes the
// press and the first stays up.
TEST_F(AlertTest, NewestAlertWithTheTitleIsPressed) {
  auto first = AlertView::create("1", "", recorder_, "OK");
  auto second = AlertView::create("2", "", recorder_, "OK");
  first->show();
  second->show();
  EXPECT_EQ(driver_->alerts().size(), 2u);
  EXPECT_TRUE(driver_->pressAlertButton("OK"));
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(second->isVisible());
}

}  // namespace
}  // namespace ui
