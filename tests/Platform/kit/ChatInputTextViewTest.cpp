#include "Platform/kit/ChatInputTextView.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/Renderer.hpp"
#include "Platform/ui/TextLayout.hpp"
#include "tests/Platform/kit/KitTestSupport.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace ui
