#include "Platform/kit/ChatInputTextView.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/Renderer.hpp"
#include "Platform/ui/TextLayout.hpp"
#include "tests/Platform/kit/KitTestSupport.hpp"
#include "tests/support/Pictures.hpp"
#include "tests/support/ReferencePicture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ui {
namespace {

class RecordingTextDelegate : public TextViewDelegate {
 public:
  bool shouldChangeTextInRange(TextView& textView, TextRange range, const std::string& text) override {
    (void)textView;
    (void)range;
    changes.push_back(text);
    return text != "\n";
  }
  std::vector<std::string> changes;
};

class ChatInputTextViewTest : public testing::Test {
 protected:
  ChatInputTextViewTest() {
    input_ = ChatInputTextView::create(Rect(50, 200, 172, 36));
    input_->setPlaceholder("输入新消息");
    input_->setReturnKeyType(ReturnKeyType::send);
    input_->setEnablesReturnKeyAutomatically(true);
    input_->setDelegate(delegate_);
    ui_.root->view()->addSubview(input_);
  }

  base::test::TaskEnvironment env_;
  test::WindowFixture ui_;
  std::shared_ptr<ChatInputTextView> input_;
  std::shared_ptr<RecordingTextDelegate> delegate_ = std::make_shared<RecordingTextDelegate>();
};

TEST_F(ChatInputTextViewTest, PlaceholderShowsOnlyWhileEmptyAndIsNotText) {
  EXPECT_TRUE(input_->isShowingPlaceholder());
  EXPECT_EQ(input_->text(), "");
  EXPECT_EQ(input_->placeholderColor(), Color::lightGray());
  ASSERT_TRUE(ui_.driver->ui().tap(input_));
  ASSERT_TRUE(ui_.driver->ui().type("你好"));
  EXPECT_FALSE(input_->isShowingPlaceholder());
  EXPECT_EQ(input_->text(), "你好");
  input_->setText("");
  EXPECT_TRUE(input_->isShowingPlaceholder());

  // The placeholder is drawn: some pixels of the empty input are not white.
  auto picture = Renderer::render(*input_, 1);
  bool inked = false;
  for (int x = 0; x < picture->pixelWidth() && !inked; ++x) {
    for (int y = 0; y < picture->pixelHeight() && !inked; ++y) { inked = picture->pixelAt(x, y).r < 0.9; }
  }
  EXPECT_TRUE(inked);
}

TEST_F(ChatInputTextViewTest, ReturnKeyWorksOnlyWithText) {
  ASSERT_TRUE(ui_.driver->ui().tap(input_));
  EXPECT_FALSE(input_->isReturnKeyEnabled());
  ASSERT_TRUE(ui_.driver->ui().pressReturn());
  EXPECT_TRUE(delegate_->changes.empty());  // the key is off: nobody hears it
  ASSERT_TRUE(ui_.driver->ui().type("a"));
  EXPECT_TRUE(input_->isReturnKeyEnabled());
  ASSERT_TRUE(ui_.driver->ui().pressReturn());
  EXPECT_EQ(delegate_->changes, (std::vector<std::string>{"a", "\n"}));
  EXPECT_EQ(input_->text(), "a");

  input_->setEnablesReturnKeyAutomatically(false);
  input_->setText("");
  EXPECT_TRUE(input_->isReturnKeyEnabled());
}

TEST_F(ChatInputTextViewTest, FittingHeightGrowsWithTheLines) {
  const Size frame = input_->frame().size;
  const double one = input_->sizeThatFits(frame).height;
  input_->setText("第一行\n第二行\n第三行");
  const double three = input_->sizeThatFits(frame).height;
  EXPECT_GT(three, one);
  // The text's own height (as the same layout measures it) plus 8 points above and below.
  const double textHeight = TextLayout::boundingSize("第一行\n第二行\n第三行", input_->font(), {172 - 10, 0}).height;
  EXPECT_EQ(three, std::ceil(textHeight + 16));
  EXPECT_EQ(input_->sizeThatFits(frame).width, frame.width);
}

// Grows the input with its text as the chat bar does: after each change the input takes
// the height its text needs (36 to 200 points), its bottom edge staying where it is.
class GrowingOwner : public TextViewDelegate {
 public:
  void textViewDidChange(TextView& textView) override {
    const double height = std::clamp(textView.sizeThatFits(textView.frame().size).height, 36.0, 200.0);
    const Rect frame = textView.frame();
    textView.setFrame(Rect(frame.x(), frame.maxY() - height, frame.width(), height));
  }
};

// Two, four and many lines of 17-point text in the bar's 172-point input: below the height
// cap the text shows from its first line with every line whole; above it, the caret's line.
TEST_F(ChatInputTextViewTest, AGrowingInputShowsItsLinesWholeAndAboveItsCapTheCaretsLine) {
  auto owner = std::make_shared<GrowingOwner>();
  input_->setDelegate(owner);
  input_->setFont(Font::system(17));
  input_->layer().setBorderWidth(0.65);
  input_->layer().setBorderColor(Color::fromWhite(0.8));
  input_->layer().setCornerRadius(6);
  input_->setFrame(Rect(50, 400, 172, 36));
  ASSERT_TRUE(ui_.driver->ui().tap(input_));
  const double line = std::ceil(input_->font().lineHeight());
  struct Step {
    const char* text;  // typed on top of the steps before
    double height;     // the input's height after it
    const char* picture;
  };
  const Step steps[] = {
      {"请问这款车现在有现车吗", 56, "kit-chat-input-two-lines.png"},
      {"？保养套餐怎么算，能不能周末到店看车，顺便试驾", 96, "kit-chat-input-four-lines.png"},
      {"。另外旧车置换有没有补贴，贷款首付最低多少，利息怎么算，上牌要多久，能不能送保险和贴膜，还有现车的颜色"
       "有哪些，白色和黑色哪个提车更快，周末店里几点开门几点关门",
       200, "kit-chat-input-capped.png"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.picture);
    ASSERT_TRUE(ui_.driver->ui().type(step.text));
    EXPECT_EQ(input_->frame().height(), step.height);
    EXPECT_EQ(input_->frame().maxY(), 436) << "the input grows upwards";
    const Rect caret = input_->caretRect();
    const EdgeInsets inset = input_->textContainerInset();
    if (step.height < 200) {
      // All of the text fits: nothing scrolled away above, the last line not cut below.
      EXPECT_EQ(input_->contentOffsetY(), 0);
      EXPECT_NEAR(caret.maxY(), step.height - inset.bottom, line / 2);
    } else {
      EXPECT_GT(input_->contentHeight(), 200);
      EXPECT_GT(input_->contentOffsetY(), 0);
    }
    EXPECT_GE(caret.minY(), inset.top - 0.5) << "the caret's line shows whole";
    EXPECT_LE(caret.maxY(), input_->bounds().height() - inset.bottom + 0.5) << "the caret's line shows whole";
    EXPECT_TRUE(test::writePicture(*input_, test::picturePath(step.picture)));
  }
}

}  // namespace
}  // namespace ui
