/*
 * Drives the recording overlay through its touch handlers while moving a simulated clock, with an
 * artificial microphone tone behind the voice layer. The parameterised cases check the mapping
 * from level to picture name alone; the fixture's tests run the path from tone amplitude through
 * the recorder to the picture on screen. The amplitude sits in a shared integer that the tone
 * reads sample by sample, so a test can change the loudness during a recording. Recording and
 * metering start separately: startRecorder() opens the microphone, and recordButtonTouchDown()
 * starts the picture updates.
 */
#include "Chat/DXRecordView.hpp"

#include "Chat/VXCDDeviceManager.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/media/AudioBackend.hpp"
#include "Platform/media/AudioSession.hpp"
#include "Platform/ui/Device.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

struct LevelCase {
  double level;
  const char* picture;
};

class DXRecordViewLevelTest : public testing::TestWithParam<LevelCase> {};

// The level is streamed into the assertion because the picture name alone would not tell which
// case failed.
TEST_P(DXRecordViewLevelTest, LevelPicksItsPictureAndThresholdsTakeTheLowerOne) {
  EXPECT_EQ(DXRecordView::pictureNameForLevel(GetParam().level), GetParam().picture) << GetParam().level;
}

INSTANTIATE_TEST_SUITE_P(
    Levels, DXRecordViewLevelTest,
    testing::Values(LevelCase{-1, "VoiceSearchFeedback001"}, LevelCase{0, "VoiceSearchFeedback001"},
                    LevelCase{0.05, "VoiceSearchFeedback002"}, LevelCase{0.0500001, "VoiceSearchFeedback003"},
                    LevelCase{0.1, "VoiceSearchFeedback003"}, LevelCase{0.5, "VoiceSearchFeedback011"},
                    LevelCase{0.9, "VoiceSearchFeedback019"}, LevelCase{0.95, "VoiceSearchFeedback020"},
                    LevelCase{1, "VoiceSearchFeedback020"}));

/// The overlay as the tool bar makes it, with the voice layer on a simulated microphone
/// that plays a steady tone of a chosen amplitude.
class DXRecordViewTest : public appcore::test::ScreenTest {
 protected:
  // The lambda copies the shared pointer, not the number, so a later setAmplitude() reaches a
  // capture that is already open. Even samples give -peak and odd ones +peak, so the magnitude is
  // the same in all samples and the level does not depend on when it is read.
  DXRecordViewTest() {
    backend_ = media::SimulatedAudioBackend::create();
    media::AudioBackend::setCurrent(backend_);
    // The capture copies the signal when it opens: the signal reads the amplitude live.
    backend_->setMicrophoneSignal([peak = peak_](std::int64_t i) { return std::int16_t(i % 2 ? *peak : -*peak); });
    setAmplitude(0.5);
    overlay_ = DXRecordView::create(ui::Rect(90, 130, 140, 140));
    window_->addSubview(overlay_);
  }
  // The device manager is a shared instance that outlives the test, so a recording still running
  // is cancelled here, before its backend is taken away.
  ~DXRecordViewTest() override {
    VXCDDeviceManager::sharedInstance()->cancelCurrentRecording();
    media::AudioBackend::setCurrent(nullptr);
  }

  // The cast drops the fraction, which keeps a level on a threshold inside the lower band: 0.5
  // becomes 16383 and not 16384. Fractions must stay within -1 to 1 to fit the 16-bit sample.
  void setAmplitude(double fraction) { *peak_ = static_cast<std::int16_t>(fraction * 32767); }
  // The result starts as an error, so a callback that is never called fails the assertion just
  // like a failed start. The lambda writes to a local by reference, and the check follows at once,
  // so the callback has to run before the call returns.
  void startRecorder() {
    std::optional<base::Error> result{base::Error{-1, "not called"}};
    VXCDDeviceManager::sharedInstance()->asyncStartRecordingWithFileName(
        "overlay.wav", [&](std::optional<base::Error> error) { result = error; });
    ASSERT_FALSE(result.has_value());
  }
  std::string picture() const { return overlay_->currentPictureName(); }
  std::string hint() const { return overlay_->textLabel()->text(); }

  std::shared_ptr<std::int16_t> peak_ = std::make_shared<std::int16_t>(0);
  std::shared_ptr<media::SimulatedAudioBackend> backend_;
  std::shared_ptr<DXRecordView> overlay_;
};

TEST_F(DXRecordViewTest, LaysOutAGreySquareWithPictureAndHint) {
  // A fatal assertion, because the next line indexes into the list.
  ASSERT_EQ(overlay_->subviews().size(), 3u);
  const auto& background = overlay_->subviews()[0];
  EXPECT_EQ(background->frame(), ui::Rect(0, 0, 140, 140));
  EXPECT_EQ(background->alpha(), 0.6);
  // Picture and hint are centred in the 140 point square: 10 + 120 + 10 and 5 + 130 + 5. The hint
  // begins at 110, so it covers the lowest 20 points of the picture.
  EXPECT_EQ(overlay_->recordAnimationView()->frame(), ui::Rect(10, 0, 120, 130));
  EXPECT_EQ(overlay_->textLabel()->frame(), ui::Rect(5, 110, 130, 25));
  EXPECT_EQ(picture(), "VoiceSearchFeedback001");
  EXPECT_TRUE(overlay_->recordAnimationView()->image());
  EXPECT_EQ(hint(), base::Bundle::localizedString("message.toolBar.record.upCancel"));
  EXPECT_FALSE(overlay_->isMetering());
}

TEST_F(DXRecordViewTest, PictureFollowsTheMicrophoneTwentyTimesASecondUntilTouchUp) {
  overlay_->recordButtonTouchDown();  // before the recorder starts: level 0
  env_.fastForwardBy(0.1);
  EXPECT_EQ(picture(), "VoiceSearchFeedback001");

  startRecorder();
  env_.fastForwardBy(0.1);
  EXPECT_EQ(picture(), "VoiceSearchFeedback011");  // half the full scale
  // 0.97 lies above the last threshold of 0.95, so the highest picture is expected.
  setAmplitude(0.97);
  env_.fastForwardBy(0.15);
  EXPECT_EQ(picture(), "VoiceSearchFeedback020");

  overlay_->recordButtonTouchUpInside();
  EXPECT_FALSE(overlay_->isMetering());
  setAmplitude(0.2);
  env_.fastForwardBy(0.5);
  EXPECT_EQ(picture(), "VoiceSearchFeedback020");  // no longer changes

  overlay_->recordButtonTouchDown();  // a new touch meters again
  env_.fastForwardBy(0.15);
  // 0.2 of full scale is the upper edge of the fourth band, hence 005. The recorder kept running
  // between the touches; only the metering had stopped.
  EXPECT_EQ(picture(), "VoiceSearchFeedback005");
  overlay_->recordButtonTouchUpOutside();
  EXPECT_FALSE(overlay_->isMetering());
}

TEST_F(DXRecordViewTest, OneTickEveryFiftyMilliseconds) {
  // The recorder runs for 0.2 s before the touch, so the first tick finds a level to show instead
  // of the 0 of a closed microphone.
  startRecorder();
  env_.fastForwardBy(0.2);
  overlay_->recordButtonTouchDown();
  setAmplitude(0.97);
  // One millisecond short of the period nothing may change; the next millisecond completes 50 ms
  // and brings the first tick.
  env_.fastForwardBy(0.049);
  EXPECT_EQ(picture(), "VoiceSearchFeedback001");
  env_.fastForwardBy(0.001);
  EXPECT_NE(picture(), "VoiceSearchFeedback001");
}

TEST_F(DXRecordViewTest, DraggingOutTurnsTheHintRedAndBackClear) {
  overlay_->recordButtonTouchDown();
  overlay_->recordButtonDragOutside();
  EXPECT_EQ(hint(), base::Bundle::localizedString("message.toolBar.record.loosenCancel"));
  EXPECT_EQ(overlay_->textLabel()->backgroundColor(), ui::Color::red());
  overlay_->recordButtonDragInside();
  EXPECT_EQ(hint(), base::Bundle::localizedString("message.toolBar.record.upCancel"));
  EXPECT_EQ(overlay_->textLabel()->backgroundColor(), ui::Color::clear());
  // The hint is left red on purpose, so that the reset by the next touch can be seen.
  overlay_->recordButtonDragOutside();
  overlay_->recordButtonTouchDown();  // a new touch starts clear
  EXPECT_EQ(overlay_->textLabel()->backgroundColor(), ui::Color::clear());
}

TEST_F(DXRecordViewTest, AnOverlayDroppedWhileMeteringStopsItsTimer) {
  std::weak_ptr<DXRecordView> weak = overlay_;
  overlay_->recordButtonTouchDown();
  // The window and the fixture each hold a reference, and both must go. If the weak pointer then
  // still finds the overlay, something else, such as its timer, is keeping it alive.
  overlay_->removeFromSuperview();
  overlay_.reset();
  EXPECT_TRUE(weak.expired());
  // One second spans twenty tick periods, so a timer that survived the overlay would fire here on
  // a destroyed object.
  env_.fastForwardBy(1);
}

}  // namespace
