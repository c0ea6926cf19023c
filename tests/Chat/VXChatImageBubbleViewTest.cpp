#include "Chat/VXChatImageBubbleView.hpp"

#include "Chat/VXChatVideoBubbleView.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageView.hpp"
#include "tests/Chat/ChatRowTestSupport.hpp"

#include <gtest/gtest.h>

namespace {

using chatrowtest::imageModel;
using chatrowtest::shownBubble;

class VXChatImageBubbleViewTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
};

TEST_F(VXChatImageBubbleViewTest, TheLongerSideOfThePictureIsOneHundredTwentyPoints) {
  struct Case {
    ui::Size picture;
    ui::Size bubble;
    double classHeight;
  };
  const Case cases[] = {
      {{0, 0}, {141, 136}, 136},      // unknown size: 120 × 120
      {{300, 0}, {141, 136}, 136},    // one side unknown
      {{300, 400}, {111, 136}, 136},  // portrait
      {{400, 300}, {141, 106}, 106},  // landscape
      {{200, 200}, {141, 136}, 136},  // square
      {{1000, 100}, {141, 28}, 28},   // a panorama
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture.width << "x" << c.picture.height);
    for (auto kind : {sdk::ChatBodyKind::Image, sdk::ChatBodyKind::Video}) {
      auto model = imageModel(c.picture);
      model->setType(kind);
      auto bubble = kind == sdk::ChatBodyKind::Image ? shownBubble<VXChatImageBubbleView>(model)
                                                     : shownBubble<VXChatVideoBubbleView>(model);
      EXPECT_EQ(bubble->frame().size, c.bubble);
      EXPECT_DOUBLE_EQ(VXChatImageBubbleView::heightForBubbleWithObject(*model), c.classHeight);
      ui::Rect b = bubble->frame();
      EXPECT_EQ(bubble->imageView()->frame(), ui::Rect(13, 8, b.width() - 21, b.height() - 16));
    }
  }
}

TEST_F(VXChatImageBubbleViewTest, PictureChoiceBySideFallsBackToTheImageThenTheFailureArt) {
  auto thumbnail = ui::Image::withColor(ui::Color::red(), {10, 10});
  auto image = ui::Image::withColor(ui::Color::green(), {10, 10});
  struct Case {
    const char* name;
    bool sender;
    ui::ImagePtr image;
    ui::ImagePtr thumbnail;
    ui::ImagePtr shown;  // null: the failure art
  };
  const Case cases[] = {
      {"sent shows its image", true, image, thumbnail, image},
      {"received shows its thumbnail", false, image, thumbnail, thumbnail},
      {"received without thumbnail shows the image", false, image, nullptr, image},
      {"sent without image never shows the thumbnail", true, nullptr, thumbnail, nullptr},
      {"nothing shows the failure art", false, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = imageModel({400, 300}, {c.sender});
    model->setImage(c.image);
    model->setThumbnailImage(c.thumbnail);
    auto bubble = shownBubble<VXChatImageBubbleView>(model);
    if (c.shown) {
      EXPECT_EQ(bubble->imageView()->image(), c.shown);
    } else {
      ASSERT_TRUE(bubble->imageView()->image());
      EXPECT_EQ(bubble->imageView()->image()->pngData(), ui::Image::named("imageDownloadFail.png")->pngData());
    }
  }
}

TEST_F(VXChatImageBubbleViewTest, TheVideoPlayButtonIsFiftyPointsInTheMiddle) {
  auto model = imageModel({300, 400}, {true});
  model->setType(sdk::ChatBodyKind::Video);
  auto bubble = shownBubble<VXChatVideoBubbleView>(model);
  EXPECT_EQ(bubble->videoPlayButton()->frame(), ui::Rect(111.0 / 2 - 25, 136.0 / 2 - 25, 50, 50));
  EXPECT_TRUE(bubble->videoPlayButton()->backgroundImageForState(ui::ControlState::kNormal));
  EXPECT_EQ(bubble->imageView()->frame(), ui::Rect(8, 8, 90, 120));
}

}  // namespace
