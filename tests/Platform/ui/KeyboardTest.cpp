/*
 * Checks the order in which focus changes and typing reach delegates, notification observers and
 * the keyboard state. The fixture puts two text fields in a form, and both the recorder (as
 * delegate) and one notification observer append to the same log, so a test can compare a whole
 * sequence with an expected list. Tests usually clear the log once their setup steps are done, so
 * that only the step under test is compared. Keyboard state is static and outlives a test, so the
 * fixture resets it before it touches a field.
 */
#include "Platform/ui/Keyboard.hpp"

#include "Platform/base/NotificationCenter.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/GeometryValue.hpp"
#include "Platform/ui/TextField.hpp"
#include "Platform/ui/TextView.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ui {
namespace {

// Writes every delegate call, notification and editing event of the fields it
// watches into one log, so orders can be compared.
class KeyboardRecorder : public TextFieldDelegate, public TextViewDelegate {
 public:
  // The log is borrowed: its owner must outlive the recorder. The fixture declares log_ before
  // recorder_ for this reason.
  explicit KeyboardRecorder(std::vector<std::string>* log) : log_(log) {}
  // Compares addresses only; a sender that is neither a nor b is reported as "V", which the text
  // view test relies on.
  std::string nameOf(const void* field) const { return field == a ? "A" : field == b ? "B" : "V"; }

  // Logged before the answer is given, so a refused request still leaves its entry.
  bool textFieldShouldBeginEditing(TextField& f) override {
    log_->push_back("shouldBegin " + nameOf(&f));
    return allowBegin;
  }
  void textFieldDidBeginEditing(TextField& f) override { log_->push_back("didBegin " + nameOf(&f)); }
  bool textFieldShouldEndEditing(TextField& f) override {
    log_->push_back("shouldEnd " + nameOf(&f));
    return allowEnd;
  }
  void textFieldDidEndEditing(TextField& f) override { log_->push_back("didEnd " + nameOf(&f)); }
  // A deletion arrives here as empty text with a non-empty range, an insertion at the caret as
  // text with length 0. Only the exact text "x" is refused, which gives tests a rejected edit.
  bool shouldChangeCharactersInRange(TextField&, TextRange range, const std::string& text) override {
    log_->push_back("change " + std::to_string(range.location) + "," + std::to_string(range.length) + " '" + text +
                    "'");
    return text != "x";
  }
  bool textFieldShouldReturn(TextField& f) override {
    log_->push_back("return " + nameOf(&f));
    return true;
  }
  bool shouldChangeTextInRange(TextView&, TextRange range, const std::string& text) override {
    log_->push_back("viewChange " + std::to_string(range.location) + " '" + text + "'");
    return text != "\n";  // the return key closes, it does not type
  }
  void textViewDidChange(TextView&) override { log_->push_back("viewDidChange"); }

  // Identities for nameOf, never dereferenced; until the fixture sets them, the fields would not
  // be told apart.
  const void* a = nullptr;
  const void* b = nullptr;
  bool allowBegin = true;
  bool allowEnd = true;

 private:
  std::vector<std::string>* log_;
};

class KeyboardTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
  std::vector<std::string> log_;
  std::shared_ptr<KeyboardRecorder> recorder_ = std::make_shared<KeyboardRecorder>(&log_);
  std::shared_ptr<View> form_ = View::create(Rect(0, 0, 320, 568));
  std::shared_ptr<TextField> a_ = TextField::create(Rect(10, 10, 200, 30));
  std::shared_ptr<TextField> b_ = TextField::create(Rect(10, 50, 200, 30));
  std::vector<base::Notification> keyboard_;
  // Declared last, so it is destroyed first, before the log, the recorder and the list that its
  // callback uses.
  base::Subscription observer_;

  KeyboardTest() {
    Keyboard::resetForTesting();
    form_->addSubview(a_);
    form_->addSubview(b_);
    recorder_->a = a_.get();
    recorder_->b = b_.get();
    a_->setDelegate(recorder_);
    b_->setDelegate(recorder_);
    // One observer handles both keyboard and text notifications, so their relative order in the
    // log is the order of posting. Names of other kinds are dropped.
    observer_ = base::NotificationCenter::defaultCenter().addObserverForName("", [this](const base::Notification& n) {
      if (n.name.rfind("UIKeyboard", 0) == 0) {
        keyboard_.push_back(n);
        // The keyboard prefix is 10 characters long; below, substr(2) cuts only "UI", so the log
        // keeps whether a field or a text view posted.
        log_.push_back(n.name.substr(10));  // "WillShowNotification" ...
      } else if (n.name.find("TextField") != std::string::npos || n.name.find("TextView") != std::string::npos) {
        log_.push_back(n.name.substr(2) + " " + recorder_->nameOf(n.sender.get()));
      }
    });
  }
};

TEST_F(KeyboardTest, FirstFocusShowsTheKeyboardAfterEditingBegins) {
  ASSERT_TRUE(a_->becomeFirstResponder());
  EXPECT_EQ(log_,
            (std::vector<std::string>{"shouldBegin A", "didBegin A", "TextFieldTextDidBeginEditingNotification A",
                                      "WillShowNotification", "WillChangeFrameNotification", "DidShowNotification"}));
  EXPECT_TRUE(Keyboard::isVisible());
  EXPECT_TRUE(a_->isEditing());
  EXPECT_EQ(Keyboard::firstResponder(), a_);

  // Stops the test before keyboard_[0] is read if nothing was posted. Index 0 is the will-show
  // notification, the first in the order checked above.
  ASSERT_EQ(keyboard_.size(), 3u);
  const base::Value& info = keyboard_[0].userInfo;
  // The keyboard starts just below the 568-point-high area and rises by its own height: 568 - 216
  // = 352.
  EXPECT_EQ(rectValue(info[Keyboard::kFrameBeginUserInfoKey]), Rect(0, 568, 320, 216));
  EXPECT_EQ(rectValue(info[Keyboard::kFrameEndUserInfoKey]), Rect(0, 352, 320, 216));
  EXPECT_DOUBLE_EQ(info[Keyboard::kAnimationDurationUserInfoKey].doubleValue(), 0.25);
  EXPECT_EQ(info[Keyboard::kAnimationCurveUserInfoKey].intValue(), 7);
  EXPECT_EQ(Keyboard::frame(), Rect(0, 352, 320, 216));
}

TEST_F(KeyboardTest, MovingFocusBetweenFieldsPostsNoKeyboardNotification) {
  ASSERT_TRUE(a_->becomeFirstResponder());
  log_.clear();
  ASSERT_TRUE(b_->becomeFirstResponder());
  // B is asked before A, and B begins only after A has fully ended, so a refusal from either comes
  // before any editing has ended or begun.
  EXPECT_EQ(log_, (std::vector<std::string>{"shouldBegin B", "shouldEnd A", "didEnd A",
                                            "TextFieldTextDidEndEditingNotification A", "didBegin B",
                                            "TextFieldTextDidBeginEditingNotification B"}));
  EXPECT_TRUE(Keyboard::isVisible());
  EXPECT_FALSE(a_->isEditing());
}

TEST_F(KeyboardTest, ResigningTheLastFieldPostsWillHideBeforeItsEditingEnds) {
  ASSERT_TRUE(a_->becomeFirstResponder());
  log_.clear();
  // Emptied along with the log so that keyboard_[0] below is the will-hide notification, not the
  // earlier will-show.
  keyboard_.clear();
  ASSERT_TRUE(a_->resignFirstResponder());
  // The will-hide pair comes between A's consent and its didEnd, while did-hide waits until
  // editing is over.
  EXPECT_EQ(log_,
            (std::vector<std::string>{"shouldEnd A", "WillHideNotification", "WillChangeFrameNotification", "didEnd A",
                                      "TextFieldTextDidEndEditingNotification A", "DidHideNotification"}));
  EXPECT_FALSE(Keyboard::isVisible());
  EXPECT_EQ(Keyboard::firstResponder(), nullptr);
  EXPECT_EQ(rectValue(keyboard_[0].userInfo[Keyboard::kFrameEndUserInfoKey]), Rect(0, 568, 320, 216));
  log_.clear();
  EXPECT_TRUE(a_->resignFirstResponder());  // not first: nothing happens
  EXPECT_TRUE(log_.empty());
}

TEST_F(KeyboardTest, DelegatesCanRefuseFocusMovesButEndEditingForces) {
  recorder_->allowBegin = false;
  EXPECT_FALSE(a_->becomeFirstResponder());
  EXPECT_EQ(log_, (std::vector<std::string>{"shouldBegin A"}));
  EXPECT_FALSE(Keyboard::isVisible());

  recorder_->allowBegin = true;
  ASSERT_TRUE(a_->becomeFirstResponder());
  // B still agrees to begin here; it is A's refusal to end that blocks the move and leaves A
  // focused.
  recorder_->allowEnd = false;
  log_.clear();
  EXPECT_FALSE(b_->becomeFirstResponder());
  EXPECT_FALSE(a_->resignFirstResponder());
  EXPECT_FALSE(form_->endEditing(/*force=*/false));
  EXPECT_EQ(Keyboard::firstResponder(), a_);
  EXPECT_TRUE(form_->endEditing(/*force=*/true));  // forced: not asked
  EXPECT_EQ(Keyboard::firstResponder(), nullptr);
  EXPECT_FALSE(Keyboard::isVisible());
  // The log was cleared before the refused attempts, so the single entry shows that they ended
  // nothing and that the forced end still reports didEnd.
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "didEnd A"), 1);
}

TEST_F(KeyboardTest, RemovingTheFocusedFieldClosesTheKeyboard) {
  ASSERT_TRUE(a_->becomeFirstResponder());
  log_.clear();
  form_->removeFromSuperview();  // not in a tree: nothing
  a_->removeFromSuperview();
  EXPECT_EQ(Keyboard::firstResponder(), nullptr);
  // The first entry is not "shouldEnd A": a removed field loses focus without its delegate being
  // asked.
  EXPECT_EQ(log_.front(), "WillHideNotification");
  EXPECT_EQ(log_.back(), "DidHideNotification");
}

TEST_F(KeyboardTest, TextDidChangeIsPostedForTypingOnly) {
  a_->setText("13800");  // from code: no delegate, no notification, no event
  int edits = 0;
  a_->addTarget(
      std::shared_ptr<const void>(recorder_), "edited", [&](const auto&) { ++edits; }, ControlEvent::kEditingChanged);
  EXPECT_TRUE(log_.empty());

  ASSERT_TRUE(a_->becomeFirstResponder());
  log_.clear();
  EXPECT_TRUE(a_->insertText("1"));
  EXPECT_FALSE(a_->insertText("x"));  // refused by the delegate
  EXPECT_TRUE(a_->deleteBackward());
  // Traced from "13800": "1" goes in at 5, the refused "x" would go in at 6, and the deletion
  // takes the unit at 5. The refused edit has a question but no change notification.
  EXPECT_EQ(log_, (std::vector<std::string>{"change 5,0 '1'", "TextFieldTextDidChangeNotification A", "change 6,0 'x'",
                                            "change 5,1 ''", "TextFieldTextDidChangeNotification A"}));
  EXPECT_EQ(a_->text(), "13800");
  // The accepted insertion and the deletion count; setText and the refused "x" do not.
  EXPECT_EQ(edits, 2);
}

TEST_F(KeyboardTest, DeletingRemovesWholeCharactersCountedInUtf16) {
  ASSERT_TRUE(a_->becomeFirstResponder());
  a_->setText("北京😀");
  log_.clear();
  EXPECT_TRUE(a_->deleteBackward());
  EXPECT_EQ(log_.front(), "change 2,2 ''");  // the emoji is two UTF-16 units
  EXPECT_EQ(a_->text(), "北京");
  // Selects the first character, so the insertion replaces it instead of adding to the text.
  a_->setSelectedRange({0, 1});
  EXPECT_TRUE(a_->insertText("南"));
  EXPECT_EQ(a_->text(), "南京");
}

TEST_F(KeyboardTest, ReturnKeyClosesTheKeyboardOnlyWhenSomeoneListensForIt) {
  ASSERT_TRUE(a_->becomeFirstResponder());
  a_->insertText("\n");
  EXPECT_TRUE(a_->isFirstResponder());  // asked, but no one listens for did-end-on-exit

  // The handler is empty because its registration alone makes the difference: the delegate answers
  // true both times.
  a_->addTarget(
      std::shared_ptr<const void>(recorder_), "done", [](const auto&) {}, ControlEvent::kEditingDidEndOnExit);
  log_.clear();
  a_->insertText("\n");
  // With "return A" as the first entry, the newline went to the return question before any change
  // question.
  EXPECT_EQ(log_.front(), "return A");
  EXPECT_FALSE(a_->isFirstResponder());
  EXPECT_FALSE(Keyboard::isVisible());
}

TEST_F(KeyboardTest, TextViewAsksWithTheReplacementTextAndReportsTypingOnly) {
  auto textView = TextView::create(Rect(0, 100, 300, 100));
  form_->addSubview(textView);
  textView->setDelegate(recorder_);
  textView->setText("你好");
  EXPECT_TRUE(log_.empty());

  ASSERT_TRUE(textView->becomeFirstResponder());
  EXPECT_TRUE(Keyboard::isVisible());
  log_.clear();
  EXPECT_TRUE(textView->insertText("!"));
  EXPECT_FALSE(textView->insertText("\n"));
  // Each of the two characters is one UTF-16 unit, so "!" goes in at 2 and the newline is asked
  // about at 3. Unlike in a text field, return reaches the delegate as replacement text; its
  // refusal leaves no change entry.
  EXPECT_EQ(log_, (std::vector<std::string>{"viewChange 2 '!'", "viewDidChange", "TextViewTextDidChangeNotification V",
                                            "viewChange 3 '\n'"}));
  EXPECT_EQ(textView->text(), "你好!");

  textView->setEditable(false);  // a read-only text view does not take the keyboard
  // Gives up focus first, so that the next call is a new request for it.
  textView->resignFirstResponder();
  EXPECT_FALSE(textView->becomeFirstResponder());
}

TEST_F(KeyboardTest, AKeyboardLeftUpByADestroyedFieldIsForgotten) {
  {
    // This is the test's only reference, so leaving the scope drops the field without a resign
    // call.
    auto field = TextField::create();
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(Keyboard::isVisible());
  }
  EXPECT_FALSE(Keyboard::isVisible());
  log_.clear();
  ASSERT_TRUE(a_->becomeFirstResponder());
  // Had the keyboard still counted as visible, this would pass for a move between fields, which
  // posts no keyboard notification.
  EXPECT_NE(std::find(log_.begin(), log_.end(), "WillShowNotification"), log_.end());
}

}  // namespace
}  // namespace ui
