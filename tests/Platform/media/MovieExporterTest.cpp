/*
 * Builds small movie files with FFmpeg and runs them through the exporter, the movie reader, the
 * thumbnail path and the player. Clips are generated on the spot, so the tests know their size,
 * length and rotation beforehand and compare the results with those numbers. The fixture gives
 * each test its own temporary directory and a task environment. Completion callbacks of the
 * asynchronous export and of the player arrive only while that environment is run, so tests check
 * that nothing has been reported, then run the loop and check again.
 */
#include "Platform/media/MovieExporter.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/media/MoviePlayer.hpp"

#include <turbojpeg.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Opens in binary mode and copies the whole stream buffer, so zero bytes and line ends in the
// container survive and its box names can be searched for.
std::string readMovieBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes a small camera-like clip: MPEG-4 Part 2 video (a moving gradient, 10 fps) and
// 16-bit PCM stereo sound, in a QuickTime file, optionally marked as turned by 90°.
bool writeClip(const fs::path& path, double seconds, int width, int height, bool rotated) {
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, "mov", path.c_str()) < 0) { return false; }
  const AVCodec* vcodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  const AVCodec* acodec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
  AVCodecContext* v = avcodec_alloc_context3(vcodec);
  v->width = width;
  v->height = height;
  v->pix_fmt = AV_PIX_FMT_YUV420P;
  // Video timestamps count tenths of a second, so frame i simply gets pts i.
  v->time_base = {1, 10};
  v->framerate = {10, 1};
  // Asks the encoder to put its headers in the context's extradata instead of in the packets,
  // which is where a QuickTime file stores them.
  v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVCodecContext* a = avcodec_alloc_context3(acodec);
  a->sample_fmt = AV_SAMPLE_FMT_S16;
  a->sample_rate = 22050;
  av_channel_layout_default(&a->ch_layout, 2);
  a->time_base = {1, 22050};
  bool ok = avcodec_open2(v, vcodec, nullptr) >= 0 && avcodec_open2(a, acodec, nullptr) >= 0;
  AVStream* vs = avformat_new_stream(out, nullptr);
  AVStream* as = avformat_new_stream(out, nullptr);
  // Parameters are copied after the codecs are opened, because only then does the video context
  // hold the extradata that the flag above asked for.
  avcodec_parameters_from_context(vs->codecpar, v);
  avcodec_parameters_from_context(as->codecpar, a);
  vs->time_base = v->time_base;
  as->time_base = a->time_base;
  if (rotated) {
    // The display matrix is side data of the stream and has to be there before the file header is
    // written. The pixels themselves stay unturned at width by height.
    auto* matrix =
        reinterpret_cast<int32_t*>(av_stream_new_side_data(vs, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
    av_display_rotation_set(matrix, -90);  // shown turned clockwise by 90°
  }
  ok = ok && avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
  AVPacket* pkt = av_packet_alloc();
  // Writes out the packets an encoder has ready. Receiving fails both when the encoder wants more
  // input and when it is fully flushed, so one loop serves both cases. The muxer may have changed
  // a stream's time base while writing the header, hence the rescaling. Writing takes over the
  // packet's data and leaves it blank, so one packet can be reused.
  auto drain = [&](AVCodecContext* c, AVStream* s) {
    while (avcodec_receive_packet(c, pkt) >= 0) {
      pkt->stream_index = s->index;
      av_packet_rescale_ts(pkt, c->time_base, s->time_base);
      av_interleaved_write_frame(out, pkt);
    }
  };
  const int frames = int(seconds * 10);
  // 2205 samples last exactly one video frame of 0.1 s, so both streams end together: a clip of
  // 1.0 s has 10 frames and 22050 samples per channel.
  const int audioPerFrame = 22050 / 10;
  for (int i = 0; ok && i < frames; ++i) {
    AVFrame* f = av_frame_alloc();
    f->format = v->pix_fmt;
    f->width = width;
    f->height = height;
    av_frame_get_buffer(f, 0);
    for (int y = 0; y < height; ++y) {
      // Rows are addressed through linesize, which may be larger than the width because of
      // padding. The sum wraps at 256: x 175, y 143 in frame 9 gives 390, stored as 134.
      for (int x = 0; x < width; ++x) { f->data[0][y * f->linesize[0] + x] = uint8_t(x + y + i * 8); }
    }
    // YUV420P halves the chroma planes in both directions, so a 176x144 picture has 88x72 values
    // in each.
    for (int y = 0; y < height / 2; ++y) {
      for (int x = 0; x < width / 2; ++x) {
        f->data[1][y * f->linesize[1] + x] = uint8_t(128 + y);
        f->data[2][y * f->linesize[2] + x] = uint8_t(64 + x);
      }
    }
    f->pts = i;
    avcodec_send_frame(v, f);
    av_frame_free(&f);
    drain(v, vs);

    AVFrame* s = av_frame_alloc();
    s->format = a->sample_fmt;
    s->nb_samples = audioPerFrame;
    s->sample_rate = a->sample_rate;
    av_channel_layout_copy(&s->ch_layout, &a->ch_layout);
    av_frame_get_buffer(s, 0);
    auto* samples = reinterpret_cast<int16_t*>(s->data[0]);
    for (int n = 0; n < audioPerFrame; ++n) {
      // The phase counts samples from the start of the clip, not of the frame, so the 440 Hz tone
      // runs on without a jump between frames.
      int16_t value = int16_t(8000 * std::sin((i * audioPerFrame + n) * 2 * M_PI * 440 / 22050));
      samples[2 * n] = samples[2 * n + 1] = value;
    }
    // The audio time base is one sample: frame 3 starts at 6615, which is 0.3 s, the same moment
    // as video pts 3.
    s->pts = int64_t(i) * audioPerFrame;
    avcodec_send_frame(a, s);
    av_frame_free(&s);
    drain(a, as);
  }
  // A null frame starts the flush. The packets an encoder still holds must be drained before the
  // trailer, which completes the file's index.
  avcodec_send_frame(v, nullptr);
  drain(v, vs);
  avcodec_send_frame(a, nullptr);
  drain(a, as);
  if (ok) { ok = av_write_trailer(out) >= 0; }
  av_packet_free(&pkt);
  avcodec_free_context(&v);
  avcodec_free_context(&a);
  avio_closep(&out->pb);
  avformat_free_context(out);
  return ok;
}

class MovieExporterTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters inside this string, so the directory's real name can be
    // read from it only after the call.
    std::string pattern = (fs::temp_directory_path() / "vrq-movie-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  base::test::TaskEnvironment env_;
  fs::path dir_;
};

TEST_F(MovieExporterTest, ExportsAPickedMovieToANetworkReadyMp4WithAThumbnail) {
  fs::path movie = dir_ / "capture.MOV";
  ASSERT_TRUE(writeClip(movie, 1.0, 176, 144, /*rotated=*/true));
  ASSERT_EQ(media::MovieExporter::exportPresetsCompatibleWithAsset(movie.string()),
            std::vector<std::string>{std::string(media::MovieExporter::kPresetHighestQuality)});

  auto exporter =
      media::MovieExporter::create(movie.string(), std::string(media::MovieExporter::kPresetHighestQuality));
  fs::path mp4 = dir_ / "capture.mp4";
  exporter->setOutputPath(mp4.string());
  exporter->setShouldOptimizeForNetworkUse(true);
  exporter->setOutputFileType(std::string(media::MovieExporter::kFileTypeMpeg4));
  auto status = exporter->exportSynchronously();
  ASSERT_TRUE(status.ok()) << status.error().text;
  EXPECT_EQ(exporter->status(), media::MovieExporter::Status::completed);

  auto info = media::readMovieInfo(mp4.string());
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info.value().videoCodec, "h264");
  // The source sound is PCM; the test asks only that the exported movie still has an audio track,
  // not which codec it uses.
  EXPECT_TRUE(info.value().hasAudio);
  EXPECT_NEAR(info.value().duration, 1.0, 0.15);
  EXPECT_EQ(info.value().width, 144);  // the rotation travels with the movie
  EXPECT_EQ(info.value().height, 176);
  // Network use: the index comes before the media data.
  std::string bytes = readMovieBytes(mp4);
  auto moov = bytes.find("moov");
  auto mdat = bytes.find("mdat");
  ASSERT_NE(moov, std::string::npos);
  ASSERT_NE(mdat, std::string::npos);
  EXPECT_LT(moov, mdat);

  auto frame = media::movieFrameAt(mp4.string(), 0.5);
  ASSERT_TRUE(frame.ok()) << frame.error().text;
  EXPECT_EQ(frame.value().width, 144);  // upright
  EXPECT_EQ(frame.value().height, 176);
  auto jpeg = media::encodeJpeg(frame.value(), 80);
  ASSERT_TRUE(jpeg.ok());
  // Only the JPEG header is parsed, which is enough to learn the size. The call returns 0 on
  // success, and it fills the subsampling and colour space too, though they are not compared.
  tjhandle tj = tjInitDecompress();
  int w = 0, h = 0, sub = 0, colorspace = 0;
  EXPECT_EQ(tjDecompressHeader3(tj, reinterpret_cast<const unsigned char*>(jpeg.value().data()), jpeg.value().size(),
                                &w, &h, &sub, &colorspace),
            0);
  tjDestroy(tj);
  EXPECT_EQ(w, 144);
  EXPECT_EQ(h, 176);
}

TEST_F(MovieExporterTest, AsynchronousExportCompletesOnTheMainLoop) {
  fs::path movie = dir_ / "clip.mov";
  ASSERT_TRUE(writeClip(movie, 0.5, 64, 48, /*rotated=*/false));
  auto exporter =
      media::MovieExporter::create(movie.string(), std::string(media::MovieExporter::kPresetHighestQuality));
  // No file type and no network option are set here, so the export has to complete with the
  // exporter's own defaults.
  exporter->setOutputPath((dir_ / "clip.mp4").string());
  int completions = 0;
  exporter->exportAsynchronously([&] { ++completions; });
  // The callback may not run inside exportAsynchronously; it has to wait for the loop that
  // runUntil drives below.
  EXPECT_EQ(completions, 0);
  ASSERT_TRUE(env_.runUntil([&] { return completions > 0; }, 60));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(exporter->status(), media::MovieExporter::Status::completed);
  EXPECT_TRUE(fs::exists(dir_ / "clip.mp4"));
}

TEST_F(MovieExporterTest, WhatIsNotAMovieIsOfferedNoPresetAndFailsWithoutOutput) {
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // exporter looks at it.
  std::ofstream(dir_ / "note.mov") << "not a movie at all";
  EXPECT_TRUE(media::MovieExporter::exportPresetsCompatibleWithAsset((dir_ / "note.mov").string()).empty());
  EXPECT_TRUE(media::MovieExporter::exportPresetsCompatibleWithAsset((dir_ / "missing.mov").string()).empty());
  auto exporter = media::MovieExporter::create((dir_ / "note.mov").string(),
                                               std::string(media::MovieExporter::kPresetHighestQuality));
  exporter->setOutputPath((dir_ / "note.mp4").string());
  EXPECT_FALSE(exporter->exportSynchronously().ok());
  EXPECT_EQ(exporter->status(), media::MovieExporter::Status::failed);
  // A failed export must leave no file under the output path, or a caller could take it for a
  // finished movie.
  EXPECT_FALSE(fs::exists(dir_ / "note.mp4"));
  EXPECT_FALSE(media::movieFrameAt((dir_ / "note.mov").string(), 0).ok());
}

TEST_F(MovieExporterTest, MoviePlayerRunsForTheMovieOnTheAppsClock) {
  fs::path movie = dir_ / "play.mov";
  ASSERT_TRUE(writeClip(movie, 1.0, 64, 48, /*rotated=*/false));
  auto player = media::MoviePlayer::create(movie.string());
  player->setMovieSourceType(media::MoviePlayer::SourceType::file);
  std::vector<media::MoviePlayer::FinishReason> ends;
  player->setFinishHandler([&](auto reason) { ends.push_back(reason); });
  ASSERT_TRUE(player->prepareToPlay());
  const double duration = player->duration();
  EXPECT_NEAR(duration, 1.0, 0.15);
  player->play();
  EXPECT_EQ(player->playbackState(), media::MoviePlayer::State::playing);
  // The clock is moved by hand, so the end can be pinned closely: for a clip of 1.0 s nothing is
  // reported at 0.99 s, and the end is reported at 1.0 s.
  env_.fastForwardBy(duration - 0.01);
  EXPECT_TRUE(ends.empty());
  env_.fastForwardBy(0.01);
  EXPECT_EQ(ends, std::vector<media::MoviePlayer::FinishReason>{media::MoviePlayer::FinishReason::playbackEnded});

  player->play();
  player->stop();
  env_.runUntilIdle();
  // The list still holds playbackEnded from the first run, so only its last entry tells how the
  // second one ended.
  EXPECT_EQ(ends.back(), media::MoviePlayer::FinishReason::userExited);

  auto broken = media::MoviePlayer::create((dir_ / "missing.mov").string());
  std::vector<media::MoviePlayer::FinishReason> brokenEnds;
  broken->setFinishHandler([&](auto reason) { brokenEnds.push_back(reason); });
  broken->play();
  EXPECT_TRUE(brokenEnds.empty());  // reported on the run loop, not inside play
  env_.runUntilIdle();
  EXPECT_EQ(brokenEnds, std::vector<media::MoviePlayer::FinishReason>{media::MoviePlayer::FinishReason::playbackError});
}

}  // namespace
