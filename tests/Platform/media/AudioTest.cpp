/*
 * Tests recording, playback, the audio session, system sounds and WAV reading against a simulated
 * device, with time moved by hand. `SetUp` makes a temporary folder and installs the simulated
 * backend as the current one; `TearDown` undoes both. The microphone delivers whole chunks of 800
 * samples, which is 0.1 s at 8000 Hz, and many expected numbers follow from that. Delegates are
 * told of an ending through the run loop, and `Events` collects what they hear in one log.
 */
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/media/AudioBackend.hpp"
#include "Platform/media/AudioPlayer.hpp"
#include "Platform/media/AudioRecorder.hpp"
#include "Platform/media/AudioSession.hpp"
#include "Platform/media/SystemSounds.hpp"
#include "Platform/media/WavFile.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reads four bytes, lowest first: 40 1F 00 00 gives 8000. Each byte is made unsigned before the
// shift, since a negative `char` would spread its sign over the higher bits. The top byte is
// widened first because shifting a value of 128 or more by 24 does not fit an `int`.
std::uint32_t le32At(const std::string& b, size_t at) {
  return std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8 | std::uint8_t(b[at + 2]) << 16 |
         std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

// Serves as delegate of both the recorder and the player, so a test can check that nothing else
// was reported by either.
class Events : public media::AudioRecorderDelegate, public media::AudioPlayerDelegate {
 public:
  void audioRecorderDidFinishRecording(media::AudioRecorder&, bool ok) override {
    log.push_back(ok ? "finished" : "finished badly");
  }
  void audioRecorderEncodeErrorDidOccur(media::AudioRecorder&, const base::Error&) override {
    log.push_back("encode error");
  }
  void audioPlayerDidFinishPlaying(media::AudioPlayer&, bool) override { log.push_back("played"); }
  void audioPlayerDecodeErrorDidOccur(media::AudioPlayer&, const base::Error&) override {
    log.push_back("decode error");
  }
  std::vector<std::string> log;
};

class AudioTest : public testing::Test {
 protected:
  void SetUp() override {
    // `mkdtemp` replaces the six X characters in the string itself, so it needs a writable buffer,
    // and `pattern` holds the real path afterwards.
    std::string pattern = (fs::temp_directory_path() / "vrq-audio-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    backend_ = media::SimulatedAudioBackend::create();
    media::AudioBackend::setCurrent(backend_);
    media::AudioSession::sharedInstance().resetForTesting();
  }
  // The backend and the session are shared by the process, so they are put back for the next test.
  void TearDown() override {
    media::AudioBackend::setCurrent(nullptr);
    media::AudioSession::sharedInstance().resetForTesting();
    fs::remove_all(dir_);
  }

  // Records `seconds` of the microphone into a file and answers its path.
  fs::path record(const std::string& name, double seconds) {
    auto recorder = media::AudioRecorder::create((dir_ / name).string(), {});
    EXPECT_TRUE(recorder.ok());
    EXPECT_TRUE(recorder.value()->record());
    // Only full chunks reach the file: 1.25 s of recording gives twelve of them, or 1.2 s, and
    // 0.05 s gives none.
    env_.fastForwardBy(seconds);
    recorder.value()->stop();
    // Lets the recorder's closing report run before the recorder goes out of scope.
    env_.runUntilIdle();
    return dir_ / name;
  }

  base::test::TaskEnvironment env_;
  fs::path dir_;
  std::shared_ptr<media::SimulatedAudioBackend> backend_;
  std::shared_ptr<Events> events_ = std::make_shared<Events>();
};

TEST_F(AudioTest, RecorderWritesA16BitMonoWavAndReportsTheEndOnTheRunLoop) {
  // Sample i has the value i, so any sample read back tells whether it is in its right place.
  backend_->setMicrophoneSignal([](std::int64_t i) { return std::int16_t(i); });
  auto made = media::AudioRecorder::create((dir_ / "r.wav").string(), {});
  ASSERT_TRUE(made.ok());
  auto recorder = made.value();
  recorder->setDelegate(events_);
  ASSERT_TRUE(recorder->record());
  EXPECT_TRUE(recorder->isRecording());
  env_.fastForwardBy(0.55);
  // Five chunks of 0.1 s have arrived; the sixth is only half done and does not count.
  EXPECT_DOUBLE_EQ(recorder->currentTime(), 0.5);
  recorder->stop();
  EXPECT_TRUE(events_->log.empty());  // never inside stop
  env_.runUntilIdle();
  EXPECT_EQ(events_->log, std::vector<std::string>{"finished"});
  EXPECT_FALSE(recorder->isRecording());

  std::string bytes = readAll(dir_ / "r.wav");
  // The header takes 44 bytes, and 4000 samples of two bytes follow it.
  ASSERT_EQ(bytes.size(), 44u + 4000 * 2);
  EXPECT_EQ(le32At(bytes, 24), 8000u);               // sample rate
  EXPECT_EQ(le32At(bytes, 40), 8000u);               // data bytes
  // 300 is 0x012C, so the low byte that comes first is 0x2C, which is 44.
  EXPECT_EQ(std::uint8_t(bytes[44 + 2 * 300]), 44);  // sample 300 of the signal, low byte
  auto read = media::readWavFile((dir_ / "r.wav").string());
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value().samples.size(), 4000u);
  EXPECT_EQ(read.value().samples[3999], 3999);
}

TEST_F(AudioTest, RecorderRefusesWhatItCannotWriteOrCapture) {
  media::RecordSettings aac;
  aac.formatId = 0x61616320;  // 'aac '
  EXPECT_FALSE(media::AudioRecorder::create((dir_ / "a.wav").string(), aac).ok());
  // The folder `missing` does not exist, and the recorder does not create it.
  EXPECT_FALSE(media::AudioRecorder::create((dir_ / "missing/a.wav").string(), {}).ok());

  backend_->setCaptureAvailable(false);
  // Creating the recorder succeeds without a microphone; only `record()` needs the device and
  // reports that there is none.
  auto recorder = media::AudioRecorder::create((dir_ / "b.wav").string(), {}).value();
  recorder->setDelegate(events_);
  EXPECT_FALSE(recorder->record());
  recorder->stop();
  env_.runUntilIdle();
  EXPECT_EQ(events_->log, std::vector<std::string>{"finished"});  // an empty but complete file
}

TEST_F(AudioTest, AFullDiskEndsTheRecordingWithAnEncodeErrorAndNoFinish) {
  // On Linux this device can be opened, but every write to it fails as if the disk were full.
  auto made = media::AudioRecorder::create("/dev/full", {});
  ASSERT_TRUE(made.ok());  // the header is still in the file's buffer
  auto recorder = made.value();
  recorder->setDelegate(events_);
  ASSERT_TRUE(recorder->record());
  // Two seconds are 32,000 bytes of samples, enough for the buffer to be written out and the error
  // to show.
  env_.fastForwardBy(2);
  EXPECT_EQ(events_->log, std::vector<std::string>{"encode error"});
  EXPECT_FALSE(recorder->isRecording());
  // The recorder has released the microphone by itself, without waiting for `stop()`.
  EXPECT_EQ(backend_->openCaptureCount(), 0);
  recorder->stop();
  env_.runUntilIdle();
  // Stopping after the failure adds nothing: a recording ends with either an encode error or a
  // finish.
  EXPECT_EQ(events_->log.size(), 1u);
}

TEST_F(AudioTest, PeakMeterReadsTheLoudestSampleSinceTheLastUpdate) {
  // The first 800 samples fill the first chunk. 3277 is about a tenth of full scale, and 20 times
  // the logarithm of 0.1 is -20 dB. The later samples are near full scale, about 0 dB, and
  // negative, so the meter must use their size without the sign.
  backend_->setMicrophoneSignal([](std::int64_t i) { return std::int16_t(i < 800 ? 3277 : -32767); });
  auto recorder = media::AudioRecorder::create((dir_ / "m.wav").string(), {}).value();
  // -160 is the reading for "nothing measured": before metering is on, and below for channel 1,
  // which a mono recording does not have.
  EXPECT_EQ(recorder->peakPowerForChannel(0), -160.0f);
  recorder->setMeteringEnabled(true);
  recorder->record();
  env_.fastForwardBy(0.1);
  // The reading changes only in this call, which covers the samples that came since the previous
  // one.
  recorder->updateMeters();
  EXPECT_NEAR(recorder->peakPowerForChannel(0), -20.0f, 0.01f);
  env_.fastForwardBy(0.1);
  recorder->updateMeters();
  EXPECT_NEAR(recorder->peakPowerForChannel(0), 0.0f, 0.01f);
  recorder->updateMeters();  // nothing new: the reading stays
  EXPECT_NEAR(recorder->peakPowerForChannel(0), 0.0f, 0.01f);
  EXPECT_EQ(recorder->peakPowerForChannel(1), -160.0f);
}

TEST_F(AudioTest, PlayerPlaysForTheFilesDurationAndStopsSilently) {
  fs::path wav = record("p.wav", 1.25);
  auto player = media::AudioPlayer::create(wav.string()).value();
  player->setDelegate(events_);
  EXPECT_DOUBLE_EQ(player->duration(), 1.2);
  ASSERT_TRUE(player->play());
  // Just short of the file's 1.2 s, so a report that comes early would be caught.
  env_.fastForwardBy(1.19);
  EXPECT_TRUE(events_->log.empty());
  env_.fastForwardBy(0.011);  // past 1.2 s however the clock's sums round
  EXPECT_EQ(events_->log, std::vector<std::string>{"played"});
  EXPECT_FALSE(player->isPlaying());

  // A player that has reached the end can be started again. Stopping it is not a finish, so no
  // second "played" follows.
  player->play();
  player->stop();
  env_.fastForwardBy(5);
  EXPECT_EQ(events_->log.size(), 1u);

  backend_->setPlaybackAvailable(false);
  EXPECT_FALSE(player->play());
}

// An hour of voice is 57.6 MB of samples: the player takes them from the file as the
// device asks, a chunk at a time, never the whole file.
TEST_F(AudioTest, PlayerStreamsALongFileAChunkAtATime) {
  // 8000 samples a second, two bytes each, for 3600 s: 57,600,000 bytes, or 28,800,000 samples.
  const std::uint32_t hourOfBytes = 8000 * 2 * 3600;
  const fs::path wav = dir_ / "hour.wav";
  {
    media::WavWriter::create(wav.string(), {}).value()->finish();  // the header, for no samples yet
    std::string bytes = readAll(wav);
    for (int i = 0; i < 4; ++i) {
      // Both sizes in the header are rewritten, lowest byte first. The one at offset 4 counts
      // everything after itself, that is 36 more bytes of header plus the samples; the one at
      // offset 40 counts the samples alone.
      bytes[4 + i] = char(((36 + hourOfBytes) >> (8 * i)) & 0xFF);
      bytes[40 + i] = char((hourOfBytes >> (8 * i)) & 0xFF);
    }
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before it is resized.
    std::ofstream(wav, std::ios::binary) << bytes;
    fs::resize_file(wav, 44 + hourOfBytes);  // sparse: silence that takes no disk
  }
  auto player = media::AudioPlayer::create(wav.string()).value();
  player->setDelegate(events_);
  EXPECT_DOUBLE_EQ(player->duration(), 3600);
  ASSERT_TRUE(player->play());
  // Stops halfway between two pulls, so rounding in the clock cannot add or lose one.
  env_.fastForwardBy(1.05);
  ASSERT_EQ(backend_->played().size(), 1u);
  const auto& played = backend_->played()[0];
  // The length of the whole sound is known from the header, although only a small part has been
  // read.
  EXPECT_EQ(played.sampleCount, hourOfBytes / 2);
  EXPECT_EQ(played.largestPull, 800u);         // one chunk of the device
  EXPECT_EQ(played.samplesPulled, 11u * 800);  // at 0, 0.1, ... 1.0 s
  player->stop();
  env_.fastForwardBy(1);
  EXPECT_EQ(backend_->played()[0].samplesPulled, 11u * 800);  // nothing once stopped
  EXPECT_TRUE(events_->log.empty());
}

TEST_F(AudioTest, WavReaderTakesCommonLayoutsAndRefusesOthers) {
  // Writes the bytes and returns the path, so that a case can be built and read in one expression.
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).string();
  };
  // Builds a header for uncompressed samples at 8000 Hz, with `extra` placed before the format
  // chunk. For two channels of 16 bits, the byte rate is 8000 * 2 * 16 / 8 = 32,000 and a frame
  // takes 4 bytes. The size after `RIFF` is just four digit characters, and the accepted cases
  // show that the reader does not depend on it.
  auto header = [](std::uint16_t channels, std::uint16_t bits, std::uint32_t dataSize, const std::string& extra) {
    std::string h = "RIFF0000WAVE" + extra + "fmt ";
    auto put = [&](std::uint32_t v, int n) {
      for (int i = 0; i < n; ++i) { h.push_back(char((v >> (8 * i)) & 0xFF)); }
    };
    put(16, 4);
    put(1, 2);
    put(channels, 2);
    put(8000, 4);
    put(8000u * channels * bits / 8, 4);
    put(channels * bits / 8, 2);
    put(bits, 2);
    h += "data";
    put(dataSize, 4);
    return h;
  };
  // The length is given explicitly because the third byte is zero and would otherwise end the
  // string.
  auto eight = media::readWavFile(write("8.wav", header(1, 8, 4, "") + std::string("\x80\xFF\x00\x80", 4)));
  ASSERT_TRUE(eight.ok());
  // Samples of 8 bits are unsigned with silence at 128. They are moved to the signed range and
  // multiplied by 256: 0xFF gives 127 * 256 = 32512, and 0 gives -32768.
  EXPECT_EQ(eight.value().samples, (std::vector<std::int16_t>{0, 32512, -32768, 0}));
  // An odd chunk before the format is padded to an even size.
  auto padded = media::readWavFile(
      write("odd.wav", header(2, 16, 8, std::string("LIST\x03\0\0\0abc\0", 12)) + std::string(8, '\x01')));
  // The extra chunk says 3 bytes but takes 4. A reader that skipped only 3 would look for the
  // format one byte too early.
  ASSERT_TRUE(padded.ok());
  EXPECT_EQ(padded.value().format.channels, 2);
  // Eight bytes are four samples counted over both channels, which makes two frames.
  EXPECT_EQ(padded.value().samples.size(), 4u);
  // The header promises 1000 bytes and only 11 follow. Such a file is still read, with `truncated`
  // set.
  auto cut = media::readWavFile(write("cut.wav", header(1, 16, 1000, "") + std::string(11, '\x01')));
  ASSERT_TRUE(cut.ok());
  EXPECT_TRUE(cut.value().truncated);
  EXPECT_EQ(cut.value().samples.size(), 5u);  // the odd byte is dropped

  // Refused are 24 bit samples, a count of zero channels, text without a header and a file that
  // does not exist.
  EXPECT_FALSE(media::readWavFile(write("24.wav", header(1, 24, 6, "") + std::string(6, '\0'))).ok());
  EXPECT_FALSE(media::readWavFile(write("0ch.wav", header(0, 16, 2, "") + "ab")).ok());
  EXPECT_FALSE(media::readWavFile(write("text.wav", "hello")).ok());
  EXPECT_FALSE(media::readWavFile((dir_ / "none.wav").string()).ok());
}

TEST_F(AudioTest, SimulatedMicrophoneRepeatsAWavFile) {
  fs::path source = record("src.wav", 0.05);  // nothing: shorter than a chunk
  // A file without samples has nothing to repeat, so it is not accepted as a microphone.
  EXPECT_FALSE(backend_->setMicrophoneFile(source.string()).ok());
  // The values run from 0 to 799 and start again, so one chunk holds exactly one ramp.
  backend_->setMicrophoneSignal([](std::int64_t i) { return std::int16_t(i % 800); });
  source = record("src2.wav", 0.15);
  ASSERT_TRUE(backend_->setMicrophoneFile(source.string()).ok());
  backend_->setMicrophoneSignal(nullptr);
  // The file is set again after the signal has been cleared, so the samples of the copy come from
  // the file.
  ASSERT_TRUE(backend_->setMicrophoneFile(source.string()).ok());
  auto copy = media::readWavFile(record("copy.wav", 0.25).string()).value();
  // 0.25 s gives two full chunks, twice the length of the source. Sample 799 is the end of the
  // file and sample 800 its beginning again, without a gap.
  ASSERT_EQ(copy.samples.size(), 1600u);
  EXPECT_EQ(copy.samples[799], 799);
  EXPECT_EQ(copy.samples[800], 0);
}

TEST_F(AudioTest, RecordPermissionAnswersInsideTheCallOnceDecided) {
  auto& session = media::AudioSession::sharedInstance();
  std::vector<bool> answers;
  // After the reset in `SetUp` the permission is already decided, so the callback runs before this
  // call returns.
  session.requestRecordPermission([&](bool yes) { answers.push_back(yes); });
  EXPECT_EQ(answers, std::vector<bool>{true});
  // With an open decision the answer is given later through the run loop, and it is then stored,
  // here as denied.
  session.setRecordPermissionForTesting(media::AudioSession::RecordPermission::undetermined, /*answerWhenAsked=*/false);
  session.requestRecordPermission([&](bool yes) { answers.push_back(yes); });
  EXPECT_EQ(answers.size(), 1u);
  env_.runUntilIdle();
  EXPECT_EQ(answers, (std::vector<bool>{true, false}));
  EXPECT_EQ(session.recordPermission(), media::AudioSession::RecordPermission::denied);
}

TEST_F(AudioTest, SystemSoundRunsItsCompletionWhenDoneAndIsGoneOnceDisposed) {
  // Recording for 0.35 s leaves three full chunks, so the sound lasts 0.3 s.
  fs::path wav = record("ding.wav", 0.35);
  auto id = media::SystemSounds::create(wav.string());
  ASSERT_TRUE(id.ok());
  std::vector<media::SystemSounds::SoundId> done;
  // The completion disposes of its own sound while it is being called, so the service has to bear
  // an entry that vanishes during the callback.
  media::SystemSounds::addCompletion(id.value(), [&](auto sound) {
    done.push_back(sound);
    media::SystemSounds::dispose(sound);
  });
  media::SystemSounds::play(id.value());
  // The two steps end at 0.29 s and 0.31 s, one on either side of the sound's end.
  env_.fastForwardBy(0.29);
  EXPECT_TRUE(done.empty());
  env_.fastForwardBy(0.02);
  EXPECT_EQ(done, std::vector<media::SystemSounds::SoundId>{id.value()});
  EXPECT_FALSE(media::SystemSounds::existsForTesting(id.value()));
  media::SystemSounds::play(id.value());  // disposed: nothing
  env_.fastForwardBy(1);
  // Playing an identifier that has been disposed of is ignored, and the completion is not called a
  // second time.
  EXPECT_EQ(done.size(), 1u);
  EXPECT_FALSE(media::SystemSounds::create((dir_ / "none.caf").string()).ok());
}

}  // namespace
