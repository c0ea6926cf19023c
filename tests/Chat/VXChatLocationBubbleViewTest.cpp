/*
 * Checks how a location bubble sizes itself to its address and where it places the preview and the
 * label. The cases build a model with locationModel() and read frames from the bubble that
 * shownBubble() returns. The insets are written as numbers, so a changed inset in the view has to
 * be changed here too.
 */
#include "Chat/VXChatLocationBubbleView.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TextLayout.hpp"
#include "tests/Chat/ChatRowTestSupport.hpp"

#include <gtest/gtest.h>

namespace {

using chatrowtest::locationModel;
using chatrowtest::shownBubble;

class VXChatLocationBubbleViewTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
};

TEST_F(VXChatLocationBubbleViewTest, AShortAddressKeepsTheMinimumWidthAndALongOneWidensTheBubble) {
  const std::string longAddress = "上海市浦东新区张江高科技园区碧波路690号";
  const double measured =
      ui::TextLayout::boundingSize(longAddress, ui::Font::system(10), {130, 25}, ui::LineBreakMode::charWrap).width;
  // With a text no wider than 95 the long case would fall back to the minimum and prove nothing
  // about widening.
  ASSERT_GT(measured, 95);
  struct Case {
    std::string address;
    double width;
  };
  // The expected width is the address width, at least 95, plus 21 for the side insets: 95 + 21 =
  // 116 at the least, and 130 + 21 = 151 at the most.
  const Case cases[] = {{"", 116}, {"人民广场", 116}, {longAddress, measured + 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    auto model = locationModel(c.address);
    auto bubble = shownBubble<VXChatLocationBubbleView>(model);
    EXPECT_EQ(bubble->frame().size, ui::Size(c.width, 111));
    EXPECT_LE(bubble->frame().width(), 151);
    EXPECT_DOUBLE_EQ(VXChatLocationBubbleView::heightForBubbleWithObject(*model), 111);
    EXPECT_EQ(bubble->addressLabel()->text(), c.address);
  }
}

TEST_F(VXChatLocationBubbleViewTest, TheAddressLiesAlongThePreviewsBottom) {
  for (bool sender : {true, false}) {
    SCOPED_TRACE(sender ? "sent" : "received");
    auto bubble = shownBubble<VXChatLocationBubbleView>(locationModel("人民广场", {sender}));
    EXPECT_EQ(bubble->locationImageView()->frame(), ui::Rect(sender ? 8 : 13, 8, 95, 95));
    EXPECT_EQ(bubble->addressLabel()->superview(), bubble->locationImageView());
    // These are the preview's coordinates: 65 + 25 = 90 leaves 5 points below the label, and 5 +
    // 85 + 5 fills the width of 95.
    EXPECT_EQ(bubble->addressLabel()->frame(), ui::Rect(5, 65, 85, 25));
    EXPECT_EQ(bubble->addressLabel()->textColor(), ui::Color::white());
    EXPECT_EQ(bubble->addressLabel()->numberOfLines(), 0);
  }
}

}  // namespace
