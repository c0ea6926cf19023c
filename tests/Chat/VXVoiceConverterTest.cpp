/*
 * Checks the conversion between WAV and AMR files in both directions, through the C functions and
 * the class that wraps them. Nearly all the numbers follow from one frame: 160 samples at 8 kHz,
 * or 20 ms, which is 320 bytes of PCM and 32 bytes of AMR. The C functions return the number of
 * frames, with 0 for failure, while the class returns 0 for success and 1 for failure. Some files
 * come from sox, so the results are held against a second implementation, and others are built
 * byte by byte.
 */
#include "Chat/VXVoiceConverter.hpp"

#include "tests/Chat/VoiceTestFiles.hpp"

#include <gtest/gtest.h>

namespace {

using voicetest::quoted;
namespace fs = std::filesystem;

// Six bytes in a file; the terminating zero is never written, because the tests use the array as a
// C string.
constexpr char kMagic[] = "#!AMR\n";

// Gives each test a temporary directory of its own, so file names can repeat between tests.
// Everything in it is removed at the end, subfolders included.
class VXVoiceConverterTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = voicetest::makeTempDir();
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path path(const std::string& name) const { return dir_ / name; }

  // A mono 16-bit 8 kHz WAV made by sox from a generated voice-like signal.
  fs::path soxWav(const std::string& name, double seconds) {
    fs::path out = path(name);
    // A failure is recorded without ending the test, as an ASSERT cannot be used in a function
    // that returns a value. The test then goes on with a path that may not exist.
    EXPECT_TRUE(voicetest::run("sox -n -r 8000 -c 1 -b 16 " + quoted(out) + " synth " + std::to_string(seconds) +
                               " sine 180-900 sine 1200-2400 tremolo 4 60 gain -6"))
        << "sox is needed (scripts/setup installs it)";
    return out;
  }

  fs::path dir_;
};

TEST_F(VXVoiceConverterTest, OneSecondEncodesToFiftyMode7FramesAndSoxReadsThem) {
  fs::path wav = soxWav("one.wav", 1.0);
  fs::path amr = path("one.amr");
  // The last two arguments are the channels and the bits per sample. One second is 8000 / 160 = 50
  // frames.
  EXPECT_EQ(wav_to_amr_file(wav.c_str(), amr.c_str(), 1, 16), 50);
  std::string bytes = voicetest::readBytes(amr);
  // That is 6 + 1600 = 1606 bytes, with no padding or trailer after the last frame.
  ASSERT_EQ(bytes.size(), 6u + 50 * 32);
  EXPECT_EQ(bytes.substr(0, 6), kMagic);
  // Frame i starts at 6 + 32 * i, so a single frame of another length would shift all header bytes
  // after it.
  for (int i = 0; i < 50; ++i) { ASSERT_EQ(std::uint8_t(bytes[6 + 32 * i]), 0x3C) << "frame " << i; }

  fs::path back = path("sox-decoded.wav");
  ASSERT_TRUE(voicetest::run("sox -t amr-nb " + quoted(amr) + " -b 16 " + quoted(back)));
  EXPECT_EQ(voicetest::soxSampleCount(back), 8000);
  // The codec keeps the voice: the decoded level is close to the original's.
  double original = voicetest::rms(voicetest::samplesOf(voicetest::readBytes(wav), 44));
  double decoded = voicetest::rms(voicetest::samplesOf(voicetest::readBytes(back), 44));
  // The codec is lossy and samples cannot be compared one by one, so only the loudness is, with a
  // margin of 35 percent. The 44 above is the size of the header in front of the samples in sox's
  // files.
  EXPECT_NEAR(decoded / original, 1.0, 0.35);
}

TEST_F(VXVoiceConverterTest, SixtySecondsMakeThreeThousandFramesAndAPartialFrameIsDropped) {
  fs::path wav = soxWav("minute.wav", 60.0);
  EXPECT_EQ(wav_to_amr_file(wav.c_str(), path("minute.amr").c_str(), 1, 16), 3000);
  EXPECT_EQ(fs::file_size(path("minute.amr")), 6u + 3000 * 32);

  // 8100 samples are 50 full frames and 100 samples over; the rest is dropped instead of being
  // filled up with silence to a 51st frame.
  voicetest::writeBytes(path("8100.wav"), voicetest::wavBytes({}, voicetest::toneBytes(8100)));
  EXPECT_EQ(wav_to_amr_file(path("8100.wav").c_str(), path("8100.amr").c_str(), 1, 16), 50);
}

TEST_F(VXVoiceConverterTest, DecodesSoxAmrIntoThe48ByteHeaderWav) {
  fs::path wav = soxWav("src.wav", 1.0);
  fs::path amr = path("sox.amr");
  // The compression value asks sox for mode 7, the mode our own encoder writes.
  ASSERT_TRUE(voicetest::run("sox " + quoted(wav) + " -t amr-nb -C 7 " + quoted(amr)));
  fs::path out = path("ours.wav");
  EXPECT_EQ(amr_to_wav_file(amr.c_str(), out.c_str()), 50);

  std::string bytes = voicetest::readBytes(out);
  // 48 bytes of header and 50 * 320 = 16000 bytes of samples.
  ASSERT_EQ(bytes.size(), 16048u);
  std::string expected = "RIFF";
  // The RIFF size leaves out its own 8 bytes: 16048 - 8 = 16040.
  voicetest::le32(expected, 16040);
  expected += "WAVEfmt ";
  // A format chunk of 20 bytes, 4 more than plain PCM needs, is what makes the header 12 + 8 + 20
  // + 8 = 48 bytes long instead of 44.
  voicetest::le32(expected, 20);
  voicetest::le16(expected, 1);
  voicetest::le16(expected, 1);
  voicetest::le32(expected, 8000);
  // Bytes per second: 8000 samples of 2 bytes.
  voicetest::le32(expected, 16000);
  voicetest::le16(expected, 2);
  voicetest::le16(expected, 16);
  voicetest::le32(expected, 0);  // extra format bytes and filler
  expected += "data";
  voicetest::le32(expected, 16000);
  EXPECT_EQ(bytes.substr(0, 48), expected);

  // sox takes our WAV as it is, and it holds the voice.
  EXPECT_EQ(voicetest::soxSampleCount(out), 8000);
  double original = voicetest::rms(voicetest::samplesOf(voicetest::readBytes(wav), 44));
  // Our samples start at 48 and those of sox at 44; a wrong offset would read header bytes as
  // sound.
  EXPECT_NEAR(voicetest::rms(voicetest::samplesOf(bytes, 48)) / original, 1.0, 0.35);
}

TEST_F(VXVoiceConverterTest, RoundTripThroughTheClassAnswersZeroOnSuccessAndOneOnFailure) {
  fs::path wav = soxWav("voice.wav", 2.0);
  EXPECT_EQ(VXVoiceConverter::wavToAmr(wav.string(), path("voice.amr").string()), 0);
  // The file checks answer 1 for yes, unlike the conversions, where 1 means failure.
  EXPECT_EQ(VXVoiceConverter::isAMRFile(path("voice.amr").string()), 1);
  EXPECT_EQ(VXVoiceConverter::amrToWav(path("voice.amr").string(), path("back.wav").string()), 0);
  EXPECT_EQ(fs::file_size(path("back.wav")), 48u + 100 * 320);

  // One letter of the magic is wrong while the bytes after it look like frames, so only the check
  // of the magic can refuse the file.
  voicetest::writeBytes(path("wrong.amr"), "#!AMX\n" + std::string(64, '\x3C'));
  EXPECT_EQ(amr_to_wav_file(path("wrong.amr").c_str(), path("wrong.wav").c_str()), 0);
  EXPECT_EQ(VXVoiceConverter::amrToWav(path("wrong.amr").string(), path("wrong.wav").string()), 1);
  EXPECT_FALSE(fs::exists(path("wrong.wav")));
  EXPECT_EQ(VXVoiceConverter::wavToAmr(path("missing.wav").string(), path("missing.amr").string()), 1);
  // A source that cannot be opened leaves no output. This differs from a WAV that opens but holds
  // nothing to convert, which leaves a file with the magic alone.
  EXPECT_FALSE(fs::exists(path("missing.amr")));
}

TEST_F(VXVoiceConverterTest, ConvertsUnderAPathThatIsNotAscii) {
  // The name mixes spaces, accents and Chinese characters, so a conversion of the path to a
  // narrower character set on the way would lose the file.
  fs::path folder = dir_ / "语音 voix é";
  fs::create_directories(folder);
  fs::path wav = folder / "录音.wav";
  voicetest::writeBytes(wav, voicetest::wavBytes({}, voicetest::toneBytes(8000)));
  EXPECT_EQ(VXVoiceConverter::wavToAmr(wav.string(), (folder / "录音.amr").string()), 0);
  EXPECT_EQ(VXVoiceConverter::amrToWav((folder / "录音.amr").string(), (folder / "播放.wav").string()), 0);
  EXPECT_EQ(fs::file_size(folder / "播放.wav"), 16048u);
}

// An AMR file that ends right after the magic counts as one frame and gives a WAV of 48 + 320 =
// 368 bytes. A file with even one byte after the magic is treated otherwise: a lone header byte
// fails and leaves no WAV.
TEST_F(VXVoiceConverterTest, AmrWithTheMagicAloneDecodesOneSilentFrame) {
  voicetest::writeBytes(path("empty.amr"), kMagic);
  EXPECT_EQ(amr_to_wav_file(path("empty.amr").c_str(), path("empty.wav").c_str()), 1);
  EXPECT_EQ(fs::file_size(path("empty.wav")), 48u + 320);
}

TEST_F(VXVoiceConverterTest, FramesOfAnotherModeAreSkippedToTheFirstFramesHeaderByte) {
  fs::path wav = soxWav("src.wav", 0.1);  // 5 frames
  ASSERT_EQ(wav_to_amr_file(wav.c_str(), path("src.amr").c_str(), 1, 16), 5);
  std::string frames = voicetest::readBytes(path("src.amr")).substr(6);
  // A 4.75 kbit/s frame (header 0x04, 12 bytes) wedged between the first two frames.
  std::string mixed = kMagic + frames.substr(0, 32) + "\x04" + std::string(12, '\x11') + frames.substr(32);
  // The decoder takes the first frame's header byte as the pattern and skips forward until it
  // meets that byte again. None of the 13 wedged bytes equals it, so all 5 real frames are found
  // and the foreign one is not counted.
  voicetest::writeBytes(path("mixed.amr"), mixed);
  EXPECT_EQ(amr_to_wav_file(path("mixed.amr").c_str(), path("mixed.wav").c_str()), 5);
}

TEST_F(VXVoiceConverterTest, WriteWavHeaderWritesAtTheFilePosition) {
  std::FILE* f = std::fopen(path("h.bin").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // Two bytes in front show that the header goes to the current position and that the function
  // does not rewind the file.
  std::fputs("xy", f);
  write_wav_header(f, 3000);
  std::fclose(f);
  std::string bytes = voicetest::readBytes(path("h.bin"));
  // 2 + 48 bytes. With the shift of 2 the data tag sits at 2 + 40 = 42 and its size at 46.
  ASSERT_EQ(bytes.size(), 50u);
  EXPECT_EQ(bytes.substr(2, 4), "RIFF");
  EXPECT_EQ(bytes.substr(42, 4), "data");
  std::string size;
  // The function takes a number of frames and works out the bytes itself: 3000 * 320 = 960000.
  voicetest::le32(size, 3000 * 320);
  EXPECT_EQ(bytes.substr(46, 4), size);
}

TEST_F(VXVoiceConverterTest, TellsAmrAndId3FilesByTheirFirstBytes) {
  struct Case {
    const char* bytes;
    size_t size;
    int amr;
    int id3;
  } cases[] = {
      {"#!AMR\n\x3C", 7, 1, 0}, {"#!AMR\n", 6, 1, 0}, {"#!AMR", 5, 0, 0},
      {"ID3\x04", 4, 0, 1},     {"ID", 2, 0, 0},      {"", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bytes, c.size));
    voicetest::writeBytes(path("f"), std::string(c.bytes, c.size));
    EXPECT_EQ(is_amr_file(path("f").c_str()), c.amr);
    EXPECT_EQ(is_id3_file(path("f").c_str()), c.id3);
  }
  EXPECT_EQ(is_amr_file(path("none").c_str()), 0);
  EXPECT_EQ(VXVoiceConverter::isMP3File(path("none").string()), 0);
}

TEST_F(VXVoiceConverterTest, ReadsEveryPcmLayoutTheCallerNames) {
  struct Case {
    std::uint16_t channels, bits;
  } cases[] = {{1, 8}, {2, 8}, {1, 16}, {2, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.bits << " bits");
    // One second in each layout, for example 8000 * 2 * 16 / 8 = 32000 bytes for 16-bit stereo, so
    // the result is 50 frames for all four if channels and sample size are read correctly.
    std::string data(size_t(8000) * c.channels * c.bits / 8, '\x40');
    voicetest::writeBytes(path("l.wav"), voicetest::wavBytes({16, c.channels, c.bits, "", -1}, data));
    EXPECT_EQ(wav_to_amr_file(path("l.wav").c_str(), path("l.amr").c_str(), c.channels, c.bits), 50);
  }
  // Three channels are refused, yet the output has been opened by then: the 1606 bytes of the last
  // case are replaced by the 6 of the magic.
  EXPECT_EQ(wav_to_amr_file(path("l.wav").c_str(), path("l.amr").c_str(), 3, 16), 0);
  EXPECT_EQ(fs::file_size(path("l.amr")), 6u);  // the magic alone
}

// Damaged and hostile files: each converts what is sound or fails with 0, and never
// reads or writes out of bounds (the sanitizer build runs this table).
struct HostileWav {
  const char* name;
  std::string bytes;
  // The frames expected back, which also fix the output size; 0 stands for failure.
  int frames;
};

TEST_F(VXVoiceConverterTest, HostileWavFilesConvertWhatIsSoundOrFail) {
  using voicetest::chunk;
  using voicetest::wavBytes;
  const std::string second = voicetest::toneBytes(8000);
  // A wrong data size is cut to the bytes present, while another chunk running past the end makes
  // the file fail, since the data chunk behind it cannot be found. A size of 320 * 3 stops after 3
  // frames although more samples follow. In the case without a data chunk, 36 is the offset of the
  // tag: 12 + 8 + 16.
  const HostileWav cases[] = {
      {"format 20 then other chunks",
       wavBytes({20, 1, 16, chunk("LIST", 4, "abcd") + chunk("fact", 4, "1234"), -1}, second), 50},
      {"format 18 (with its extra-size field)", wavBytes({18, 1, 16, chunk("LIST", 2, "ab"), -1}, second), 50},
      {"chunk size past the end", wavBytes({16, 1, 16, chunk("LIST", 0x7FFFFFF0u, "abcd"), -1}, second), 0},
      {"data size past the end", wavBytes({16, 1, 16, "", 0x7FFFFFF0}, second), 50},
      {"data size shorter than the file", wavBytes({16, 1, 16, "", 320 * 3}, second), 3},
      {"truncated mid-frame", wavBytes({}, voicetest::toneBytes(8000 + 80)), 50},
      {"no samples", wavBytes({}, ""), 0},
      {"zero channels", wavBytes({16, 0, 16, "", -1}, second), 0},
      {"64-bit samples", wavBytes({16, 1, 64, "", -1}, second), 0},
      {"no data chunk", wavBytes({}, second).replace(36, 4, "junk"), 0},
      {"RIFF header only", std::string("RIFF\x04\0\0\0WAVE", 12), 0},
      {"empty file", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    voicetest::writeBytes(path("h.wav"), c.bytes);
    // The caller names mono and 16 bits in every case, so the refusals for zero channels and
    // 64-bit samples come from the file's own header.
    EXPECT_EQ(wav_to_amr_file(path("h.wav").c_str(), path("h.amr").c_str(), 1, 16), c.frames);
    EXPECT_EQ(fs::file_size(path("h.amr")), 6u + size_t(c.frames) * 32);
  }
}

TEST_F(VXVoiceConverterTest, HostileAmrFilesConvertWhatIsSoundOrFail) {
  fs::path wav = soxWav("src.wav", 0.1);
  ASSERT_EQ(wav_to_amr_file(wav.c_str(), path("src.amr").c_str(), 1, 16), 5);
  // 6 + 5 * 32 = 166 bytes. Cutting off 10 spoils only the fifth frame, and the first 26 do not
  // hold even one.
  const std::string good = voicetest::readBytes(path("src.amr"));
  struct Case {
    const char* name;
    std::string bytes;
    int frames;
  } cases[] = {
      {"cut-off last frame", good.substr(0, good.size() - 10), 4},
      {"cut-off first frame", good.substr(0, 6 + 20), 0},
      {"unknown frame type (comfort noise)", kMagic + std::string("\x44") + std::string(40, '\x44'), 0},
      {"no-data frames", kMagic + std::string(40, '\x7C'), 0},
      {"a lone header byte", kMagic + std::string("\x3C"), 0},
      {"garbage after good frames", good + std::string(100, '\xFF'), 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    voicetest::writeBytes(path("h.amr"), c.bytes);
    // The cases share one output name, so a WAV left by an earlier case would make the check for a
    // missing file below fail.
    fs::remove(path("h.wav"));
    EXPECT_EQ(amr_to_wav_file(path("h.amr").c_str(), path("h.wav").c_str()), c.frames);
    if (c.frames > 0) {
      EXPECT_EQ(fs::file_size(path("h.wav")), 48u + size_t(c.frames) * 320);
    } else {
      EXPECT_FALSE(fs::exists(path("h.wav")));  // a failed voice leaves nothing to play
    }
  }
}

// A voice longer than ours can be (a peer's, 5.8 MB of AMR) is refused as a broken one:
// no WAV of gigabytes, none at all; an hour is still a voice.
TEST_F(VXVoiceConverterTest, AVoiceLongerThanTheLimitIsRefused) {
  // 50 frames make a second, so an hour is 3600 * 50 = 180000 frames: 5.76 MB of AMR, or 57.6 MB
  // as WAV.
  const long long limit = VXVoiceConverter::kMaxSeconds * 50LL;
  const std::string frame = std::string("\x3C") + std::string(31, '\0');  // silence at 12.2 kbit/s
  std::string hour = kMagic;
  // Reserves the whole size at once, so the loop does not move megabytes again and again while the
  // string grows.
  hour.reserve(hour.size() + size_t(limit + 1) * frame.size());
  for (long long i = 0; i < limit; ++i) { hour += frame; }

  // A single frame over the limit is enough, and the voice is refused as a whole instead of being
  // cut to the limit.
  voicetest::writeBytes(path("long.amr"), hour + frame);
  EXPECT_EQ(amr_to_wav_file(path("long.amr").c_str(), path("long.wav").c_str()), 0);
  EXPECT_FALSE(fs::exists(path("long.wav")));
  EXPECT_EQ(VXVoiceConverter::amrToWav(path("long.amr").string(), path("long.wav").string()), 1);
  EXPECT_FALSE(fs::exists(path("long.wav")));

  // Bytes that are no frame of its kind do not count.
  voicetest::writeBytes(path("hour.amr"), hour + std::string(frame.size() * 2, '\x44'));
  EXPECT_EQ(amr_to_wav_file(path("hour.amr").c_str(), path("hour.wav").c_str()), limit);
  EXPECT_EQ(fs::file_size(path("hour.wav")), 48u + size_t(limit) * 320);
}

}  // namespace
