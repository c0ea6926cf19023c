#include "Chat/VXTextView.hpp"

#include "Platform/ui/Keyboard.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

class VXTextViewTest : public appcore::test::ScreenTest {
 protected:
  VXTextViewTest() {
    view_ = VXTextView::create(ui::Rect(10, 100, 300, 80));
    window_->addSubview(view_);
    view_->setPlaceholder("说点什么");
  }
  std::string shown() const { return view_->ui::TextView::text(); }

  std::shared_ptr<VXTextView> view_;
};

TEST_F(VXTextViewTest, ThePlaceholderShowsAsGreyTextButIsNeverTheText) {
  EXPECT_EQ(shown(), "说点什么");
  EXPECT_EQ(view_->textColor(), ui::Color::lightGray());
  EXPECT_EQ(view_->text(), "");
  view_->setText("");  // ignored
  EXPECT_EQ(shown(), "说点什么");
  view_->setText("说点什么");  // typed text that happens to read the same is text
  EXPECT_EQ(view_->textColor(), ui::Color::black());
  EXPECT_EQ(view_->text(), "说点什么");
}

TEST_F(VXTextViewTest, EditingClearsThePlaceholderAndAnEmptyEndPutsItBack) {
  const auto blue = ui::Color::fromRGB(0, 0, 200);
  view_->setTextColor(blue);  // now the placeholder reads as blue text
  EXPECT_EQ(view_->text(), "说点什么");
  view_->ui::TextView::setText("");
  view_->setPlaceholder("说点什么");  // shown again in the placeholder colour
  EXPECT_EQ(view_->text(), "");
  ASSERT_TRUE(ui().tap(view_));
  EXPECT_EQ(shown(), "");
  EXPECT_EQ(view_->textColor(), blue);
  ASSERT_TRUE(ui().type("好的"));
  ASSERT_TRUE(view_->resignFirstResponder());
  EXPECT_EQ(view_->text(), "好的");
  EXPECT_EQ(view_->textColor(), blue);

  ASSERT_TRUE(ui().tap(view_));
  EXPECT_EQ(shown(), "好的");  // real text stays when editing starts
  ASSERT_TRUE(ui().deleteBackward(2));
  ASSERT_TRUE(view_->resignFirstResponder());
  EXPECT_EQ(shown(), "说点什么");
  EXPECT_EQ(view_->text(), "");
}

TEST_F(VXTextViewTest, APlaceholderColourIsOnlyStoredUntilThePlaceholderReturns) {
  const auto red = ui::Color::red();
  view_->setPlaceholderColor(red);
  EXPECT_EQ(view_->textColor(), ui::Color::lightGray());
  EXPECT_EQ(view_->text(), "说点什么");  // shown in another colour than the placeholder's now
  ASSERT_TRUE(ui().tap(view_));
  ASSERT_TRUE(view_->resignFirstResponder());
  EXPECT_EQ(view_->textColor(), ui::Color::black());  // a shown text counts as typed
  view_->ui::TextView::setText("");
  ASSERT_TRUE(ui().tap(view_));
  ASSERT_TRUE(view_->resignFirstResponder());
  EXPECT_EQ(view_->textColor(), red);
  EXPECT_EQ(view_->text(), "");
}

}  // namespace
