/*
 * Checks the layout, the unplayed dot and the speaker animation of the voice message bubble. Each
 * test builds a voice model, shows it in a bubble through the shared chat row helpers and reads
 * the frames and states of the subviews. The bubble takes its state from the model when the model
 * is set, so a test that changes the model sets it again before looking.
 */
#include "Chat/VXChatAudioBubbleView.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "tests/Chat/ChatRowTestSupport.hpp"

#include <gtest/gtest.h>

namespace {

using chatrowtest::shownBubble;
using chatrowtest::voiceModel;

class VXChatAudioBubbleViewTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
};

// A very short and a long voice message must give the same width, and the height computed without
// a bubble must equal that of the real one.
TEST_F(VXChatAudioBubbleViewTest, EveryLengthGetsTheSameBubbleWithItsSeconds) {
  for (int seconds : {1, 60}) {
    auto model = voiceModel(seconds);
    auto bubble = shownBubble<VXChatAudioBubbleView>(model);
    EXPECT_EQ(bubble->frame().size, ui::Size(81, 41));
    EXPECT_DOUBLE_EQ(VXChatAudioBubbleView::heightForBubbleWithObject(*model), 41);
    EXPECT_EQ(bubble->timeLabel()->text(), std::to_string(seconds) + "'");
  }
}

TEST_F(VXChatAudioBubbleViewTest, TheSpeakerFacesTheArrowAndTheDotStandsHalfAboveTheTop) {
  auto sent = shownBubble<VXChatAudioBubbleView>(voiceModel(3, {true}));
  // The two sides mirror the speaker: sent, it ends at 43 + 25 = 68, which is 13 points from the
  // right edge of the 81-point bubble; received, it begins 13 points from the left.
  EXPECT_EQ(sent->animationImageView()->frame(), ui::Rect(43, 8, 25, 25));
  EXPECT_EQ(sent->timeLabel()->frame(), ui::Rect(8, 13, 30, 15));

  auto received = shownBubble<VXChatAudioBubbleView>(voiceModel(3));
  EXPECT_EQ(received->animationImageView()->frame(), ui::Rect(13, 8, 25, 25));
  EXPECT_EQ(received->timeLabel()->frame(), ui::Rect(48, 13, 30, 15));
  // From -5 to 5 the dot is centred on the top edge, and from 73 to 83 it reaches 2 points past
  // the right edge.
  EXPECT_EQ(received->isReadView()->frame(), ui::Rect(73, -5, 10, 10));
}

TEST_F(VXChatAudioBubbleViewTest, TheRedDotMarksReceivedVoicesNotPlayedYet) {
  struct Case {
    const char* name;
    bool sender;
    bool played;
    bool dotShown;
  };
  const Case cases[] = {
      {"received, not played", false, false, true},
      {"received, played", false, true, false},
      {"sent, not played", true, false, false},
      {"sent, played", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = voiceModel(2, {c.sender});
    model->setIsPlayed(c.played);
    EXPECT_EQ(!shownBubble<VXChatAudioBubbleView>(model)->isReadView()->isHidden(), c.dotShown);
  }
}

TEST_F(VXChatAudioBubbleViewTest, TheAnimationFollowsThePlayingStateEachTimeTheModelIsSet) {
  auto model = voiceModel(2);
  auto bubble = shownBubble<VXChatAudioBubbleView>(model);
  EXPECT_FALSE(bubble->animationImageView()->isAnimating());
  EXPECT_EQ(bubble->animationImageView()->animationImages().size(), 4u);
  EXPECT_DOUBLE_EQ(bubble->animationImageView()->animationDuration(), 1);

  model->setIsPlaying(true);
  // Changing the model alone is not relied on to reach the bubble; setting the same model again is
  // what starts or stops the animation.
  bubble->setModel(model);
  EXPECT_TRUE(bubble->animationImageView()->isAnimating());
  // Four frames in one second last 0.25 s each, so at 0.3 s the second frame is showing and
  // differs from the still image.
  env_.fastForwardBy(0.3);
  EXPECT_NE(bubble->animationImageView()->displayedImage(), bubble->animationImageView()->image());

  model->setIsPlaying(false);
  bubble->setModel(model);
  EXPECT_FALSE(bubble->animationImageView()->isAnimating());
}

TEST_F(VXChatAudioBubbleViewTest, EachSideUsesItsOwnFrames) {
  auto frames = [](bool sender) {
    return shownBubble<VXChatAudioBubbleView>(voiceModel(2, {sender}))->animationImageView()->animationImages();
  };
  auto sent = frames(true);
  auto received = frames(false);
  ASSERT_EQ(sent.size(), 4u);
  ASSERT_EQ(received.size(), 4u);
  EXPECT_EQ(sent[1]->pngData(), ui::Image::named("chat_sender_audio_playing_001")->pngData());
  EXPECT_EQ(received[1]->pngData(), ui::Image::named("chat_receiver_audio_playing001")->pngData());
  // Guards the two checks above: they would prove little if both names led to the same picture.
  EXPECT_NE(sent[1]->pngData(), received[1]->pngData());
}

}  // namespace
