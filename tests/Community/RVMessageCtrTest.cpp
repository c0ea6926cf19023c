#include "Community/RVMessageCtr.hpp"

#include "AppCore/SceneNames.hpp"
#include "Widgets/WQSegmentCtr.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

namespace {

class RVMessageCtrTest : public appcore::test::ScreenTest {};

TEST_F(RVMessageCtrTest, OffersItsPageContainerAndSelectsAPageByMessage) {
  auto messages = RVMessageCtr::create();
  EXPECT_TRUE(messages->answers(scenes::kMessageSelectPage));
  messages->perform(scenes::kMessageSelectPage, 0);  // before the view: the container comes with it
  ASSERT_TRUE(messages->segmentCtr());
  EXPECT_EQ(messages->segmentCtr()->subCtrs().size(), 1u);
  EXPECT_EQ(messages->segmentCtr()->segment()->lastSelectedIndex(), 0);
  EXPECT_EQ(messages->segmentCtr()->view()->superview(), messages->view());
}

}  // namespace
