/*
 * Drives voice recording, playback, audio session switching, the proximity sensor, the microphone
 * check and the system sounds through one manager, on a simulated audio backend and a temporary
 * home folder. Time moves when a test advances the task environment, so lengths such as 2.95 s are
 * exact and a recording takes no real waiting. A test starts something through a helper, advances
 * the clock, then looks at what the completion delivered, at the files in the chat buffer folder
 * and at the shared audio session. The session, device, backend and home are process-wide, so the
 * fixture sets them up before each test and puts them back afterwards.
 */
#include "Chat/VXCDDeviceManager.hpp"

#include "Chat/VXAudioPlayerUtil.hpp"
#include "Chat/VXVoiceConverter.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/media/AudioBackend.hpp"
#include "Platform/media/SystemSounds.hpp"
#include "Platform/ui/Device.hpp"
#include "tests/Chat/VoiceTestFiles.hpp"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using Category = media::AudioSession::Category;

// What a stop or play completion delivered. The count tells a completion that never ran from one
// that ran twice, and seconds starts at -1 so that a delivered 0 can be told from no delivery.
struct Outcome {
  int calls = 0;
  std::string path;
  long long seconds = -1;
  std::optional<base::Error> error;
};

// Keeps every report in order, so a test can check the whole sequence of changes and not just the
// last state.
class ProximityDelegate : public VXCDDeviceManagerDelegate {
 public:
  void proximitySensorChanged(bool isCloseToUser) override { changes.push_back(isCloseToUser); }
  std::vector<bool> changes;
};

class VXCDDeviceManagerTest : public testing::Test {
 protected:
  // The manager is fetched last, when home, backend, session and device are already the test's
  // own, so whatever it looks up on creation or later is the simulated one.
  void SetUp() override {
    home_ = voicetest::makeTempDir();
    base::Files::setHome(home_);
    backend_ = media::SimulatedAudioBackend::create();
    // A square wave with a period of 80 samples: 40 at 12000, then 40 at -12000. At 8000 samples a
    // second that is a 100 Hz tone, so recordings hold real sound and not silence.
    backend_->setMicrophoneSignal([](std::int64_t i) { return std::int16_t(i % 80 < 40 ? 12000 : -12000); });
    media::AudioBackend::setCurrent(backend_);
    session().resetForTesting();
    ui::Device::resetForTesting();
    VXCDDeviceManager::resetForTesting();
    manager_ = VXCDDeviceManager::sharedInstance();
  }
  // Undoes the setup from the manager outwards: it is reset while the backend and the home folder
  // still exist, and the folder is deleted last, when nothing should be using its files.
  void TearDown() override {
    VXCDDeviceManager::resetForTesting();
    ui::Device::resetForTesting();
    session().resetForTesting();
    media::AudioBackend::setCurrent(nullptr);
    base::Files::setHome({});
    fs::remove_all(home_);
  }

  static media::AudioSession& session() { return media::AudioSession::sharedInstance(); }
  // Where the tests expect the manager to put recordings. An empty name gives the folder itself,
  // which the playback error test uses to create it.
  fs::path buffer(const std::string& name) const { return home_ / "Library/appdata/chatbuffer" / name; }

  std::optional<base::Error> start(const std::string& name) {
    // The result starts as an error with code -1, so a completion that has not run by the time
    // start() returns fails both the checks for success and those for a particular error.
    std::optional<base::Error> result = base::Error{-1, "not called"};
    // The callback writes to a local by reference, so this helper relies on the start completion
    // running before the call returns.
    manager_->asyncStartRecordingWithFileName(name, [&](std::optional<base::Error> e) { result = std::move(e); });
    return result;
  }

  // Stops and waits for the completion (the conversion runs on a worker).
  std::shared_ptr<Outcome> stop() {
    // Shared with the callback, because the conversion can finish after this helper has returned.
    // The helper itself does not advance the environment: a caller expecting a converted file runs
    // it until calls is above 0, while refusals can be checked at once.
    auto outcome = std::make_shared<Outcome>();
    manager_->asyncStopRecordingWithCompletion(
        [outcome](const std::string& path, long long seconds, std::optional<base::Error> error) {
          ++outcome->calls;
          outcome->path = path;
          outcome->seconds = seconds;
          outcome->error = std::move(error);
        });
    return outcome;
  }

  // Playback reports just an error or none, so path and seconds keep their starting values here.
  std::shared_ptr<Outcome> play(const std::string& path) {
    auto outcome = std::make_shared<Outcome>();
    manager_->asyncPlayingWithPath(path, [outcome](std::optional<base::Error> error) {
      ++outcome->calls;
      outcome->error = std::move(error);
    });
    return outcome;
  }

  // A WAV of the given length beside `stem` (for playback).
  fs::path writeWav(const fs::path& path, int samples) {
    // The folder may not exist yet, since a test that only plays has made no recording. Lengths
    // are in samples at 8000 a second: 16000 last 2 s and 4000 last 0.5 s.
    fs::create_directories(path.parent_path());
    voicetest::writeBytes(path, voicetest::wavBytes({}, voicetest::toneBytes(samples)));
    return path;
  }

  // Declared first and so destroyed last: the manager and the backend are released while the task
  // environment still exists.
  base::test::TaskEnvironment env_;
  fs::path home_;
  std::shared_ptr<media::SimulatedAudioBackend> backend_;
  std::shared_ptr<VXCDDeviceManager> manager_;
};

// The ASSERT leaves only this helper, not the calling test. It is there so that the lines below
// never read an empty optional.
void expectError(const std::optional<base::Error>& error, int code, const std::string& text) {
  ASSERT_TRUE(error.has_value()) << "expected " << code;
  EXPECT_EQ(error->code, code);
  EXPECT_EQ(error->text, text);
}

// Follows one good recording from start to finished file: the sound is captured to a WAV,
// converted to AMR on a worker, and the WAV is removed once the conversion has succeeded.
TEST_F(VXCDDeviceManagerTest, RecordsConvertsToAmrAndHandsOverWholeSeconds) {
  EXPECT_FALSE(start("voice1.amr").has_value());
  EXPECT_TRUE(manager_->isRecording());
  EXPECT_EQ(session().category(), Category::record);
  EXPECT_TRUE(session().isActive());
  // The extension of the given name is replaced, not added to: "voice1.amr" records into
  // voice1.wav. Other tests pass a bare name such as "min" and get min.amr.
  EXPECT_TRUE(fs::exists(buffer("voice1.wav")));

  // 2.95 s lies between two chunk ends, so 29 full chunks have arrived and the last 0.05 s is not
  // in the file. The reported length drops the fraction and is 2, not 3.
  env_.fastForwardBy(2.95);
  auto outcome = stop();
  ASSERT_TRUE(env_.runUntil([&] { return outcome->calls > 0; }));
  EXPECT_EQ(outcome->calls, 1);
  EXPECT_FALSE(outcome->error.has_value());
  EXPECT_EQ(outcome->path, buffer("voice1.amr").string());
  EXPECT_EQ(outcome->seconds, 2);
  EXPECT_FALSE(fs::exists(buffer("voice1.wav")));
  // 29 chunks of 0.1 s: 23,200 samples, 145 frames.
  EXPECT_EQ(fs::file_size(buffer("voice1.amr")), 6u + 145 * 32);
  EXPECT_EQ(session().category(), Category::ambient);
  EXPECT_FALSE(session().isActive());
  EXPECT_FALSE(manager_->isRecording());

  // The recording decodes with an independent tool.
  fs::path decoded = home_ / "decoded.wav";
  ASSERT_TRUE(
      voicetest::run("sox -t amr-nb " + voicetest::quoted(buffer("voice1.amr")) + " " + voicetest::quoted(decoded)));
  // Each frame decodes to 160 samples, so 145 × 160 = 23,200 shows that every captured sample came
  // through the conversion.
  EXPECT_EQ(voicetest::soxSampleCount(decoded), 145 * 160);
}

// The limit itself counts as long enough; only a shorter recording is refused. The minimum is read
// from the manager, so the test follows a change to it as long as the whole seconds stay at 1.
TEST_F(VXCDDeviceManagerTest, ExactlyTheMinimumIsAccepted) {
  ASSERT_FALSE(start("min").has_value());
  env_.fastForwardBy(VXCDDeviceManager::recordMinDuration());
  auto outcome = stop();
  ASSERT_TRUE(env_.runUntil([&] { return outcome->calls > 0; }));
  EXPECT_FALSE(outcome->error.has_value());
  EXPECT_EQ(outcome->seconds, 1);
  EXPECT_EQ(outcome->path, buffer("min.amr").string());
}

// A recording that is too short has two ends: the caller gets the error immediately, while the
// recorder runs on for one more second before it stops and the session is released. Until then the
// manager still counts as recording and refuses a new start.
TEST_F(VXCDDeviceManagerTest, TooShortAnswersAtOnceAndStopsTheRecorderOneSecondLater) {
  ASSERT_FALSE(start("short.amr").has_value());
  env_.fastForwardBy(0.45);
  auto outcome = stop();
  EXPECT_EQ(outcome->calls, 1);  // before the call returned
  expectError(outcome->error, 1029, "Recording time is too short");
  EXPECT_EQ(outcome->path, "");
  EXPECT_EQ(outcome->seconds, 0);

  EXPECT_TRUE(manager_->isRecording());
  expectError(start("another"), 1028, "Record voice is not over yet");
  // 0.99 s and then 0.01 s bracket the delayed stop: still recording just before the second is
  // over, stopped when it is.
  env_.fastForwardBy(0.99);
  EXPECT_TRUE(manager_->isRecording());
  EXPECT_EQ(session().category(), Category::record);
  env_.fastForwardBy(0.01);
  env_.runUntilIdle();
  EXPECT_FALSE(manager_->isRecording());
  EXPECT_EQ(session().category(), Category::ambient);
  EXPECT_FALSE(session().isActive());
  // The recording went on for that second; its WAV stays unconverted.
  EXPECT_EQ(fs::file_size(buffer("short.wav")), 44u + 14 * 800 * 2);
  EXPECT_FALSE(fs::exists(buffer("short.amr")));
  // The delayed stop must not run the completion a second time.
  EXPECT_EQ(outcome->calls, 1);
}

TEST_F(VXCDDeviceManagerTest, RefusalsOfStartAndStop) {
  // An empty name is refused before the session is touched, which is why the category is still
  // ambient and the session inactive below.
  expectError(start(""), 1011, "File name not exist");
  EXPECT_FALSE(manager_->isRecording());
  EXPECT_EQ(session().category(), Category::ambient);
  EXPECT_FALSE(session().isActive());

  auto outcome = stop();
  EXPECT_EQ(outcome->calls, 1);
  expectError(outcome->error, 1030, "Recording has not yet begun");

  ASSERT_FALSE(start("a").has_value());
  // Refusing a second start leaves the first recording running, and the stop below still ends it.
  expectError(start("b"), 1028, "Record voice is not over yet");
  // A stop without a completion still stops; nothing is converted.
  env_.fastForwardBy(1.5);
  manager_->asyncStopRecordingWithCompletion(nullptr);
  env_.runUntilIdle();
  EXPECT_FALSE(manager_->isRecording());
  EXPECT_TRUE(fs::exists(buffer("a.wav")));
  EXPECT_FALSE(fs::exists(buffer("a.amr")));
}

// Two different causes, a folder that cannot be made and a missing microphone, give the same code
// and text. In neither case may the manager go on reporting that it records.
TEST_F(VXCDDeviceManagerTest, RecorderThatCannotBeMadeAnswers1038) {
  fs::create_directories(home_ / "Library/appdata");
  voicetest::writeBytes(home_ / "Library/appdata/chatbuffer", "a file where the folder goes");
  expectError(start("x"), 1038, "Failed to initialize AVAudioRecorder");
  EXPECT_FALSE(manager_->isRecording());
  EXPECT_EQ(session().category(), Category::record);  // as it was switched before the recorder
  EXPECT_TRUE(session().isActive());

  // The blocking file is removed first, so that the second failure can come only from the
  // microphone.
  fs::remove(home_ / "Library/appdata/chatbuffer");
  backend_->setCaptureAvailable(false);  // no microphone
  expectError(start("y"), 1038, "Failed to initialize AVAudioRecorder");
  EXPECT_FALSE(manager_->isRecording());
}

TEST_F(VXCDDeviceManagerTest, FailedConversionGives1014AndKeepsTheWav) {
  ASSERT_FALSE(start("fails").has_value());
  // A folder already stands under the name of the AMR file, so opening that name for writing fails
  // while the recording itself goes on normally.
  fs::create_directories(buffer("fails.amr"));  // the AMR file cannot be written
  env_.fastForwardBy(1.5);
  auto outcome = stop();
  ASSERT_TRUE(env_.runUntil([&] { return outcome->calls > 0; }));
  expectError(outcome->error, 1014, "File format conversion failed");
  EXPECT_EQ(outcome->path, "");
  // The WAV is deleted only after a successful conversion, so the recorded sound is not lost here.
  // The session is released all the same.
  EXPECT_TRUE(fs::exists(buffer("fails.wav")));
  EXPECT_EQ(session().category(), Category::ambient);
}

// Unlike a stop, a cancel closes the microphone but leaves the session active in the record
// category and the WAV on disk.
TEST_F(VXCDDeviceManagerTest, CancelRunsNoCompletionAndKeepsTheSession) {
  ASSERT_FALSE(start("c").has_value());
  env_.fastForwardBy(0.5);
  manager_->cancelCurrentRecording();
  EXPECT_FALSE(manager_->isRecording());
  // Five seconds give any delayed stop or session switch time to show itself; none may come after
  // a cancel.
  env_.fastForwardBy(5);
  EXPECT_EQ(session().category(), Category::record);
  EXPECT_TRUE(session().isActive());
  EXPECT_TRUE(fs::exists(buffer("c.wav")));
  EXPECT_EQ(backend_->openCaptureCount(), 0);
}

TEST_F(VXCDDeviceManagerTest, PeakMeterFollowsTheRecording) {
  EXPECT_EQ(manager_->vxPeekRecorderVoiceMeter(), 0.0);
  // Only the sixth sample of the whole recording is at full scale. The first chunk of 800 samples
  // therefore peaks at 1.0 and the second at 100 / 32767, about 0.003, which shows that the meter
  // does not hold an old peak.
  backend_->setMicrophoneSignal([](std::int64_t i) { return std::int16_t(i == 5 ? 32767 : 100); });
  ASSERT_FALSE(start("meter").has_value());
  env_.fastForwardBy(0.1);
  EXPECT_DOUBLE_EQ(manager_->vxPeekRecorderVoiceMeter(), 1.0);  // 0 dB
  env_.fastForwardBy(0.1);
  EXPECT_NEAR(manager_->vxPeekRecorderVoiceMeter(), 100.0 / 32767, 1e-4);  // the next chunk's peak
  manager_->cancelCurrentRecording();
  EXPECT_EQ(manager_->vxPeekRecorderVoiceMeter(), 0.0);
}

TEST_F(VXCDDeviceManagerTest, PlaysAnAmrThroughAWavBesideItForItsDuration) {
  fs::path amr = buffer("in.amr");
  writeWav(buffer("src.wav"), 16000);  // 2 s
  // 16000 samples are exactly 100 frames of 160, so the converted file still lasts 2 s. The checks
  // at 1.99 s and 2.00 s depend on that.
  ASSERT_EQ(VXVoiceConverter::wavToAmr(buffer("src.wav").string(), amr.string()), 0);

  manager_->enableProximitySensor();
  auto outcome = play(amr.string());
  EXPECT_TRUE(manager_->isPlaying());
  EXPECT_TRUE(fs::exists(buffer("in.wav")));
  // The player is given the converted WAV, so the path it reports is not the one the caller asked
  // for.
  EXPECT_EQ(VXAudioPlayerUtil::playingFilePath(), buffer("in.wav").string());
  EXPECT_EQ(session().category(), Category::playback);
  EXPECT_TRUE(session().isActive());
  env_.fastForwardBy(1.99);
  EXPECT_EQ(outcome->calls, 0);
  env_.fastForwardBy(0.01);
  EXPECT_EQ(outcome->calls, 1);
  EXPECT_FALSE(outcome->error.has_value());
  EXPECT_FALSE(manager_->isPlaying());
  EXPECT_EQ(session().category(), Category::ambient);
  EXPECT_FALSE(session().isActive());
  EXPECT_TRUE(fs::exists(buffer("in.wav")));  // kept for the next play
}

// The .amr holds nothing that could be converted, so playing without an error is possible only
// from the WAV beside it.
TEST_F(VXCDDeviceManagerTest, AWavBesideTheAmrIsPlayedWithoutConverting) {
  voicetest::writeBytes(buffer("x.amr").string(), "not even AMR");
  writeWav(buffer("x.wav"), 4000);
  auto outcome = play(buffer("x.amr").string());
  env_.fastForwardBy(0.5);
  EXPECT_EQ(outcome->calls, 1);
  EXPECT_FALSE(outcome->error.has_value());
  ASSERT_EQ(backend_->played().size(), 1u);
  EXPECT_EQ(backend_->played()[0].sampleCount, 4000u);
}

TEST_F(VXCDDeviceManagerTest, PlaybackErrors) {
  fs::create_directories(buffer(""));
  voicetest::writeBytes(buffer("bad.amr"), "neither AMR nor WAV");
  auto unconvertible = play(buffer("bad.amr").string());
  EXPECT_EQ(unconvertible->calls, 1);
  expectError(unconvertible->error, 1014, "File format conversion failed");
  // A failed conversion does not undo the session switch. The stop below puts it back, so that the
  // next case starts from a released session.
  EXPECT_EQ(session().category(), Category::playback);  // left as it was switched
  EXPECT_TRUE(session().isActive());
  manager_->stopPlaying();

  voicetest::writeBytes(buffer("junk.wav"), "RIFF....WAVEjunk");
  auto unplayable = play(buffer("junk.wav").string());
  expectError(unplayable->error, 1038, "Failed to initialize AVAudioPlayer");
  // Here the player itself fails, and unlike after a failed conversion the session does go back to
  // ambient.
  EXPECT_EQ(session().category(), Category::ambient);

  std::optional<base::Error> missing;
  // Calls the player directly, past the manager, to get its own answer for a file that does not
  // exist. The reference capture relies on that answer coming before the call returns.
  VXAudioPlayerUtil::asyncPlayingWithPath(buffer("missing.wav").string(), [&](auto e) { missing = e; });
  expectError(missing, 1011, "File path not exist");

  // Sound data that stops before its header says: what is there plays, then 1040.
  voicetest::writeBytes(buffer("cut.wav"), voicetest::wavBytes({16, 1, 16, "", 64000}, voicetest::toneBytes(8000)));
  auto cut = play(buffer("cut.wav").string());
  // The 8000 samples present last one second; the error comes when they have been played, not at
  // the start.
  env_.fastForwardBy(1.0);
  expectError(cut->error, 1040, "Play failure");
  EXPECT_FALSE(manager_->isPlaying());
  EXPECT_EQ(session().category(), Category::ambient);
}

TEST_F(VXCDDeviceManagerTest, PlayingWhilePlayingStopsTheFirstUnheard) {
  writeWav(buffer("one.wav"), 16000);
  writeWav(buffer("two.wav"), 8000);
  auto first = play(buffer("one.wav").string());
  env_.fastForwardBy(0.5);
  auto second = play(buffer("two.wav").string());
  // Stopping the first playback to make room must not leave the session released under the second.
  EXPECT_EQ(session().category(), Category::playback);
  EXPECT_TRUE(session().isActive());
  env_.fastForwardBy(1.0);
  EXPECT_EQ(second->calls, 1);
  // By now 6.5 s have passed since the first playback began, far beyond its 2 s, so a completion
  // still pending would have run.
  env_.fastForwardBy(5);
  EXPECT_EQ(first->calls, 0);
  EXPECT_EQ(backend_->openPlaybackCount(), 0);
}

TEST_F(VXCDDeviceManagerTest, StopPlayingDropsTheCompletionAndReleasesTheSession) {
  writeWav(buffer("s.wav"), 16000);
  auto outcome = play(buffer("s.wav").string());
  manager_->stopPlaying();
  EXPECT_FALSE(manager_->isPlaying());
  EXPECT_EQ(VXAudioPlayerUtil::playingFilePath(), "");
  EXPECT_EQ(session().category(), Category::ambient);
  EXPECT_FALSE(session().isActive());
  env_.fastForwardBy(5);
  EXPECT_EQ(outcome->calls, 0);

  play(buffer("s.wav").string());
  // With false the playback stops but the session keeps its category and stays active.
  manager_->stopPlayingWithChangeCategory(false);
  EXPECT_EQ(session().category(), Category::playback);
  EXPECT_TRUE(session().isActive());
}

TEST_F(VXCDDeviceManagerTest, SessionSwitchFollowsItsTable) {
  // Each step runs on the state the one before it left, so the order matters: the last step also
  // leaves the session active and ambient for the failure case below.
  struct Step {
    int code;
    bool active;
    Category category;
    const char* stored;
  } steps[] = {
      {2, true, Category::record, "record"},
      {1, true, Category::playback, "playback"},
      {0, false, Category::ambient, "ambient"},
      {7, true, Category::ambient, "ambient"},  // unknown codes count as ambient
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.code);
    EXPECT_FALSE(manager_->setupAudioSessionCategory(s.code, s.active).has_value());
    EXPECT_EQ(session().category(), s.category);
    EXPECT_EQ(session().isActive(), s.active);
    EXPECT_EQ(manager_->currentCategoryForTesting(), s.stored);
  }
  EXPECT_EQ(session().lastActivationOptions(), media::AudioSession::kNotifyOthersOnDeactivation);

  session().setActivationFailsForTesting(true);
  // The stored state is active, so asking for inactive means a real change, and that change fails.
  // The new activity is remembered nevertheless, while the category is not.
  auto failed = manager_->setupAudioSessionCategory(2, false);
  ASSERT_TRUE(failed.has_value());
  EXPECT_EQ(failed->code, 1038);
  EXPECT_EQ(manager_->currentCategoryForTesting(), "ambient");  // not stored
  EXPECT_FALSE(manager_->currentActiveForTesting());
  // The activity did not change the second time: no activation, so no failure.
  EXPECT_FALSE(manager_->setupAudioSessionCategory(2, false).has_value());
  EXPECT_EQ(manager_->currentCategoryForTesting(), "record");
}

TEST_F(VXCDDeviceManagerTest, ProximitySensorReportsToTheDelegateWhileOn) {
  auto delegate = std::make_shared<ProximityDelegate>();
  manager_->setDelegate(delegate);
  auto device = ui::Device::currentDevice();
  EXPECT_TRUE(manager_->isSupportProximitySensor());
  EXPECT_FALSE(device->isProximityMonitoringEnabled());  // switched off again after the probe

  EXPECT_TRUE(manager_->enableProximitySensor());
  EXPECT_TRUE(manager_->isProximitySensorEnabled());
  device->setProximityStateForTesting(true);
  EXPECT_TRUE(manager_->isCloseToUser());
  device->setProximityStateForTesting(false);
  device->setProximityStateForTesting(true);
  // Switching the sensor off while the phone is held close reports one last false, so the delegate
  // is not left believing that the user is still near. That is the fourth entry in the list below.
  EXPECT_TRUE(manager_->disableProximitySensor());
  EXPECT_FALSE(manager_->isCloseToUser());
  EXPECT_FALSE(device->isProximityMonitoringEnabled());
  EXPECT_EQ(delegate->changes, (std::vector<bool>{true, false, true, false}));
}

TEST_F(VXCDDeviceManagerTest, WithoutASensorNothingIsObservedOrSwitched) {
  auto device = ui::Device::currentDevice();
  device->setProximitySupportedForTesting(false);
  VXCDDeviceManager::resetForTesting();
  // The pointer must be fetched again after the reset: the old one would still refer to the
  // manager made while the sensor was supported.
  manager_ = VXCDDeviceManager::sharedInstance();
  auto delegate = std::make_shared<ProximityDelegate>();
  manager_->setDelegate(delegate);
  EXPECT_FALSE(manager_->isSupportProximitySensor());
  EXPECT_FALSE(manager_->enableProximitySensor());
  EXPECT_FALSE(manager_->disableProximitySensor());
  EXPECT_FALSE(manager_->isProximitySensorEnabled());
  EXPECT_TRUE(delegate->changes.empty());
}

TEST_F(VXCDDeviceManagerTest, MicrophoneAvailabilityIsTheAnswerAtReturn) {
  using P = media::AudioSession::RecordPermission;
  EXPECT_TRUE(manager_->vxCheckMicrophoneAvailability());
  session().setRecordPermissionForTesting(P::denied);
  EXPECT_FALSE(manager_->vxCheckMicrophoneAvailability());
  // With the permission undetermined the check asks but does not wait, so it answers false. Once
  // the queued answer has arrived, the next check finds the permission granted.
  session().setRecordPermissionForTesting(P::undetermined, /*answerWhenAsked=*/true);
  EXPECT_FALSE(manager_->vxCheckMicrophoneAvailability());  // the person is still being asked
  env_.runUntilIdle();
  EXPECT_TRUE(manager_->vxCheckMicrophoneAvailability());
}

TEST_F(VXCDDeviceManagerTest, VibrationAndNewMessageSound) {
  // The fixture does not reset this counter, so the test compares with its value beforehand.
  const int before = media::SystemSounds::vibrationCountForTesting();
  manager_->playVibration();
  EXPECT_EQ(media::SystemSounds::vibrationCountForTesting(), before + 1);
  env_.fastForwardBy(1);
  EXPECT_FALSE(media::SystemSounds::existsForTesting(media::SystemSounds::kVibrate));  // disposed when done

  const auto sound = manager_->playNewMessageSound();  // the chat service's "in.caf"
  ASSERT_NE(sound, 0u);
  ASSERT_EQ(backend_->played().size(), 1u);
  // Samples divided by the sample rate give the length in seconds, about 0.3. The 0.5 s advanced
  // below therefore outlasts the sound, and its id is gone by then.
  EXPECT_NEAR(double(backend_->played()[0].sampleCount) / backend_->played()[0].format.sampleRate, 0.3, 0.01);
  EXPECT_TRUE(media::SystemSounds::existsForTesting(sound));
  env_.fastForwardBy(0.5);
  EXPECT_FALSE(media::SystemSounds::existsForTesting(sound));
  EXPECT_NE(manager_->playNewMessageSound(), sound);  // a new id each time
}

}  // namespace
