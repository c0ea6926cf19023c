/*
 * Checks how the picture bubble, and the video bubble that shares its layout, size themselves,
 * choose a file and decode it. Pictures are written to a temporary home and loaded through an
 * image loader that the fixture installs as the shared one. Loading finishes later, so a test sets
 * a model, runs the environment until idle and then looks at the image, except where the picture
 * has to be there at once.
 */
#include "Chat/VXChatImageBubbleView.hpp"

#include "Chat/VXChatVideoBubbleView.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/kit/ImageDiskCache.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageView.hpp"
#include "tests/Chat/ChatRowTestSupport.hpp"
#include "tests/Platform/base/TempHome.hpp"
#include "tests/support/ScriptedTransport.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using chatrowtest::imageModel;
using chatrowtest::shownBubble;

// The loader is a member and so exists before the constructor body installs it; the destructor
// takes it out of the shared place before the members go. home_ must stay declared above loader_,
// whose disk cache lies inside it.
class VXChatImageBubbleViewTest : public testing::Test {
 protected:
  VXChatImageBubbleViewTest() { ui::ImageLoader::setSharedForTesting(loader_); }
  ~VXChatImageBubbleViewTest() override { ui::ImageLoader::setSharedForTesting(nullptr); }

  // A picture file of one colour, `pixels` large.
  std::string pictureFile(const std::string& name, ui::Color color, ui::Size pixels, bool jpeg = false) const {
    const auto path = home_.dir() / name;
    auto image = ui::Image::withColor(color, pixels);
    if (jpeg) {
      EXPECT_TRUE(base::Files::writeAtomically(path, image->jpegData(0.9)).ok());
    } else {
      EXPECT_TRUE(image->writePngFile(path));
    }
    return path.string();
  }
  // The colour in the middle of the picture the bubble shows.
  static ui::Color shownColor(const VXChatImageBubbleView& bubble) {
    const auto& image = bubble.imageView()->image();
    return image ? image->pixelAt(image->pixelWidth() / 2, image->pixelHeight() / 2) : ui::Color::clear();
  }

  base::test::TaskEnvironment env_;
  base::test::TempHome home_;
  std::shared_ptr<ui::ImageLoader> loader_ = ui::ImageLoader::create(
      net::test::ScriptedTransport::create(), ui::ImageDiskCache::create(home_.dir() / "image-cache"));
};

// The picture is scaled so that its longer side is 120, then the bubble adds 21 points of width
// and 16 of height. A 300 × 400 picture becomes 90 × 120 in a 111 × 136 bubble, and 1000 × 100
// becomes 120 × 12 in 141 × 28.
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
    // The same sizes must hold for videos, and one class function gives the height for both kinds.
    for (auto kind : {sdk::ChatBodyKind::Image, sdk::ChatBodyKind::Video}) {
      auto model = imageModel(c.picture);
      model->setType(kind);
      auto bubble = kind == sdk::ChatBodyKind::Image ? shownBubble<VXChatImageBubbleView>(model)
                                                     : shownBubble<VXChatVideoBubbleView>(model);
      EXPECT_EQ(bubble->frame().size, c.bubble);
      EXPECT_DOUBLE_EQ(VXChatImageBubbleView::heightForBubbleWithObject(*model), c.classHeight);
      ui::Rect b = bubble->frame();
      // These bubbles are received ones, whose picture starts at x = 13; in a sent bubble it
      // starts at 8, as the video test below shows.
      EXPECT_EQ(bubble->imageView()->frame(), ui::Rect(13, 8, b.width() - 21, b.height() - 16));
    }
  }
}

TEST_F(VXChatImageBubbleViewTest, PictureChoiceBySideFallsBackToTheImageThenTheFailureArt) {
  const std::string thumbnail = pictureFile("thumb.png", ui::Color::red(), {10, 10});
  const std::string image = pictureFile("image.png", ui::Color::green(), {10, 10});
  const std::string gone = (home_.dir() / "gone.png").string();
  // Unlike the file that is gone, this one exists but cannot be decoded, so the failure shows up
  // at a later step.
  const std::string broken = (home_.dir() / "broken.png").string();
  ASSERT_TRUE(base::Files::writeAtomically(broken, "not a picture").ok());
  struct Case {
    const char* name;
    bool sender;
    std::string image;
    std::string thumbnail;
    std::optional<ui::Color> shown;  // none: the failure art
  };
  // The fallback goes one way: a received message may use the full image in place of its
  // thumbnail, but a sent one never uses the thumbnail. Each file has its own colour, so the
  // colour shown tells which was chosen.
  const Case cases[] = {
      {"sent shows its image", true, image, thumbnail, ui::Color::green()},
      {"received shows its thumbnail", false, image, thumbnail, ui::Color::red()},
      {"received without thumbnail shows the image", false, image, "", ui::Color::green()},
      {"sent without image never shows the thumbnail", true, "", thumbnail, std::nullopt},
      {"nothing shows the failure art", false, "", "", std::nullopt},
      {"a file gone since shows the failure art", false, "", gone, std::nullopt},
      {"a file that is no picture shows the failure art", true, broken, "", std::nullopt},
  };
  const auto failure = ui::Image::named("imageDownloadFail.png")->pngData();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = imageModel({400, 300}, {c.sender});
    model->setImagePath(c.image);
    model->setThumbnailImagePath(c.thumbnail);
    auto bubble = shownBubble<VXChatImageBubbleView>(model);
    env_.runUntilIdle();
    ASSERT_TRUE(bubble->imageView()->image());
    if (c.shown) {
      EXPECT_EQ(shownColor(*bubble), *c.shown);
    } else {
      EXPECT_EQ(bubble->imageView()->image()->pngData(), failure);
    }
  }
}

// The bubble decodes its picture for the size it shows it at, whatever the file's size; a
// bubble given another model before the first picture came shows only the second.
TEST_F(VXChatImageBubbleViewTest, ThePictureIsDecodedAtTheBubblesSizeForTheModelShownLast) {
  const std::string blue = pictureFile("blue.jpg", ui::Color::blue(), {800, 600}, /*jpeg=*/true);
  const std::string red = pictureFile("red.png", ui::Color::red(), {1600, 1200});
  auto first = imageModel({800, 600}, {true});
  first->setImagePath(blue);
  auto second = imageModel({1600, 1200}, {true});
  second->setImagePath(red);
  auto bubble = shownBubble<VXChatImageBubbleView>(first);
  // The request for the blue picture is still open here. Its late result must not replace the red
  // one, or a reused row would show another message's picture.
  bubble->setModel(second);  // reused before the first picture came
  env_.runUntilIdle();
  const auto& shown = bubble->imageView()->image();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shownColor(*bubble), ui::Color::red());
  // 120 × 90 points at the screen's scale, not the file's 1600 × 1200 pixels.
  EXPECT_EQ(shown->pixelWidth(), 240);
  EXPECT_EQ(shown->pixelHeight(), 180);
  EXPECT_EQ(shown->size(), (ui::Size{120, 90}));
  EXPECT_EQ(bubble->imageView()->frame().size, shown->size());

  // A JPEG is decoded small too; the loader keeps it for the next bubble of the same file.
  bubble->setModel(first);
  env_.runUntilIdle();
  ASSERT_TRUE(bubble->imageView()->image());
  EXPECT_EQ(bubble->imageView()->image()->pixelWidth(), 240);
  EXPECT_EQ(bubble->imageView()->image()->pixelHeight(), 180);
  const auto decodes = ui::Image::decodeCount();
  auto again = shownBubble<VXChatImageBubbleView>(first);
  // Checked without running the environment: the second bubble must hold the same image object as
  // soon as its model is set.
  EXPECT_EQ(again->imageView()->image(), bubble->imageView()->image()) << "at once, from the loader's memory";
  EXPECT_EQ(ui::Image::decodeCount(), decodes);

  // The row made anew (its message's state changed) keeps its picture even once the loader
  // has let it go: it neither blinks nor is decoded again.
  loader_->clearMemory();
  auto rebuilt = imageModel({800, 600}, {true});
  rebuilt->setImagePath(blue);
  const ui::ImagePtr before = bubble->imageView()->image();
  bubble->setModel(rebuilt);
  // Looked at twice: now, to see that the picture is not taken away in between, and after idling,
  // to see that no new copy replaces it.
  EXPECT_EQ(bubble->imageView()->image(), before);
  env_.runUntilIdle();
  EXPECT_EQ(bubble->imageView()->image(), before);
  EXPECT_EQ(ui::Image::decodeCount(), decodes);
}

TEST_F(VXChatImageBubbleViewTest, TheVideoPlayButtonIsFiftyPointsInTheMiddle) {
  auto model = imageModel({300, 400}, {true});
  model->setType(sdk::ChatBodyKind::Video);
  auto bubble = shownBubble<VXChatVideoBubbleView>(model);
  // The button is centred in the whole bubble and not in the picture: the middle of 111 × 136 is
  // (55.5, 68), while the picture's middle lies at x = 8 + 45 = 53.
  EXPECT_EQ(bubble->videoPlayButton()->frame(), ui::Rect(111.0 / 2 - 25, 136.0 / 2 - 25, 50, 50));
  EXPECT_TRUE(bubble->videoPlayButton()->backgroundImageForState(ui::ControlState::kNormal));
  EXPECT_EQ(bubble->imageView()->frame(), ui::Rect(8, 8, 90, 120));
}

}  // namespace
