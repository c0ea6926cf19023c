/*
 * Checks the text bubble's size, wrapping, link marking and hit testing. Expected sizes come from
 * a separate text layout with the bubble's font and maximum width, so the tests do not depend on
 * the metrics of a font. Link offsets, index tests and points are then checked against that same
 * label, which is the chain a tap on a link goes through.
 */
#include "Chat/VXChatTextBubbleView.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TextLayout.hpp"
#include "tests/Chat/ChatRowTestSupport.hpp"

#include <gtest/gtest.h>

namespace {

using chatrowtest::shownBubble;
using chatrowtest::textModel;

// Lays out a text with the font and maximum width the bubble is expected to use. The line break
// mode is a parameter because the wrapping test needs word wrapping as a contrast to character
// wrapping.
ui::TextLayout textBubbleLayoutForTest(const std::string& text, ui::LineBreakMode mode) {
  ui::TextLayout::Options options;
  options.width = VXChatTextBubbleView::kTextMaxWidth;
  options.font = ui::Font::system(14);
  options.lineBreakMode = mode;
  return ui::TextLayout(text, options);
}

class VXChatTextBubbleViewTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
};

TEST_F(VXChatTextBubbleViewTest, AShortWordGivesTheFortyPointMinimumWhileTheClassHeightStaysTextPlusSixteen) {
  auto model = textModel("好");
  auto bubble = shownBubble<VXChatTextBubbleView>(model);
  ui::Size text = textBubbleLayoutForTest("好", ui::LineBreakMode::charWrap).size();
  EXPECT_DOUBLE_EQ(bubble->frame().height(), 40);
  EXPECT_DOUBLE_EQ(bubble->frame().width(), text.width + 24);
  // The class height leaves out the minimum that the shown bubble applies, so for a single line it
  // is smaller than the frame's 40 points.
  EXPECT_DOUBLE_EQ(VXChatTextBubbleView::heightForBubbleWithObject(*model), text.height + 16);
  // Guards the case: if the text plus its insets reached 40, the minimum would never come into
  // play.
  EXPECT_LT(text.height + 16, 40);
}

TEST_F(VXChatTextBubbleViewTest, ALongTextWrapsByCharactersWithinTwoHundredPoints) {
  const std::string text = "Please bring the car in tomorrow morning, mechanics unavailable afterwards, thanks";
  // The text is chosen so that word wrapping would break its lines elsewhere.
  auto chars = textBubbleLayoutForTest(text, ui::LineBreakMode::charWrap);
  auto words = textBubbleLayoutForTest(text, ui::LineBreakMode::wordWrap);
  ASSERT_GT(chars.lineCount(), 1);
  // If both modes broke the first line at the same place, the comparison with the label below
  // could not tell them apart.
  ASSERT_NE(chars.lines()[0].length, words.lines()[0].length);

  auto bubble = shownBubble<VXChatTextBubbleView>(textModel(text));
  EXPECT_LE(bubble->frame().width(), 200 + 24);
  EXPECT_DOUBLE_EQ(bubble->frame().height(), chars.size().height + 16);
  // The label gets the bubble's width less 21 while the bubble adds 24, so it is 3 points wider
  // than its text. Laying it out at its real width shows that the extra room moves no break.
  auto label = bubble->textLabel()->layoutForWidth(bubble->textLabel()->frame().width());
  EXPECT_EQ(label.lines()[0].length, chars.lines()[0].length);
  EXPECT_EQ(label.lineCount(), chars.lineCount());
}

TEST_F(VXChatTextBubbleViewTest, TheTextSitsInsideTheInsetsOnTheArrowSide) {
  for (bool sender : {true, false}) {
    SCOPED_TRACE(sender ? "sent" : "received");
    auto bubble = shownBubble<VXChatTextBubbleView>(textModel("明天上午十点到店保养", {sender}));
    ui::Rect b = bubble->frame();
    EXPECT_EQ(bubble->textLabel()->frame(), ui::Rect(sender ? 8 : 13, 8, b.width() - 21, b.height() - 16));
    EXPECT_EQ(bubble->backImageView()->frame(), bubble->bounds());
    EXPECT_TRUE(bubble->backImageView()->image());
  }
}

TEST_F(VXChatTextBubbleViewTest, LinksAreUnderlinedInBlueAndTheRestIsPlain) {
  auto bubble = shownBubble<VXChatTextBubbleView>(textModel("官网www.velotrix.cn欢迎"));
  ASSERT_EQ(bubble->links().size(), 1u);
  // Offsets count characters, not UTF-8 bytes: two characters come first, the link's 15 take 2 to
  // 16, and 18 is the last character after it.
  EXPECT_EQ(bubble->links()[0].location, 2u);
  EXPECT_EQ(bubble->links()[0].length, 15u);
  EXPECT_EQ(bubble->links()[0].url, "http://www.velotrix.cn");
  const auto& text = *bubble->textLabel()->attributedText();
  auto link = text.attributesAt(5);
  EXPECT_EQ(link.underline, std::optional<bool>(true));
  EXPECT_EQ(link.color, std::optional<ui::Color>(ui::Color::blue()));
  EXPECT_FALSE(text.attributesAt(0).underline.has_value());
  EXPECT_FALSE(text.attributesAt(18).underline.has_value());

  bubble->highlightLinksWithIndex(5);
  // The text is fetched again because highlighting may have replaced the one that the reference
  // above points to.
  EXPECT_EQ(bubble->textLabel()->attributedText()->attributesAt(5).color, std::optional<ui::Color>(ui::Color::gray()));
}

TEST_F(VXChatTextBubbleViewTest, AnIndexIsInsideALinkAfterItsFirstCharacterAndBeforeItsEnd) {
  const ui::LinkDetector::Match link{4, 3, "http://a.cn"};
  // The link covers 4, 5 and 6 and the test is strict on both sides, so 4 < 5 < 7 is inside while
  // the start 4 and the end 7 are not.
  const std::pair<size_t, bool> cases[] = {{3, false}, {4, false}, {5, true}, {6, true}, {7, false}};
  for (auto [index, inside] : cases) { EXPECT_EQ(VXChatTextBubbleView::isIndex(index, link), inside) << index; }
}

TEST_F(VXChatTextBubbleViewTest, NoCharacterIndexOutsideTheLabelOrBelowTheLines) {
  auto bubble = shownBubble<VXChatTextBubbleView>(textModel("abc", {true}));
  ui::Rect label = bubble->textLabel()->frame();
  EXPECT_FALSE(bubble->characterIndexAtPoint({2, 2}).has_value());              // in the bubble's inset
  EXPECT_FALSE(bubble->characterIndexAtPoint({-5, label.midY()}).has_value());  // outside the bubble
  EXPECT_EQ(bubble->characterIndexAtPoint({label.x() + 0.5, label.midY()}), std::optional<size_t>(0));
  // The label reaches 3 points past its text, so this point is inside the label but about 2.5
  // points beyond the last character.
  EXPECT_FALSE(bubble->characterIndexAtPoint({label.maxX() - 0.5, label.midY()}).has_value());  // past the text
}

}  // namespace
