/*
 * Transcodes movies to MP4, reads their basic facts, extracts a still picture and decodes sound
 * files through libav, and encodes JPEGs through TurboJPEG. Each libav job begins with
 * openInput(), which turns a failed library load into an error before other libav pointers are
 * used. In an export, packets run through decode, conversion and encode into the muxer, with audio
 * passing a FIFO that recuts it to the encoder's frame size. MovieExporter adds the checks, status
 * and cleanup around that, and its asynchronous form works on a copy and reports back on the main
 * run loop.
 */
#include "Platform/media/MovieExporter.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}
#include "Platform/base/Queues.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/SharedLibrary.hpp"

#include <turbojpeg.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace media {

namespace {

// libav is opened on first use: it and its codecs are most of the libraries a launch
// would otherwise load, and only a picked video needs them.
#define VRQ_AV_FUNCTIONS(X)             \
  X(av_audio_fifo_alloc)                \
  X(av_audio_fifo_free)                 \
  X(av_audio_fifo_read)                 \
  X(av_audio_fifo_size)                 \
  X(av_audio_fifo_write)                \
  X(av_channel_layout_copy)             \
  X(av_channel_layout_default)          \
  X(av_channel_layout_uninit)           \
  X(av_dict_free)                       \
  X(av_dict_set)                        \
  X(av_display_rotation_get)            \
  X(av_find_best_stream)                \
  X(av_frame_alloc)                     \
  X(av_frame_free)                      \
  X(av_frame_get_buffer)                \
  X(av_frame_move_ref)                  \
  X(av_frame_unref)                     \
  X(av_freep)                           \
  X(av_guess_frame_rate)                \
  X(av_interleaved_write_frame)         \
  X(av_log_set_level)                   \
  X(av_packet_alloc)                    \
  X(av_packet_free)                     \
  X(av_packet_rescale_ts)               \
  X(av_packet_unref)                    \
  X(av_read_frame)                      \
  X(av_rescale_q)                       \
  X(av_samples_alloc_array_and_samples) \
  X(av_seek_frame)                      \
  X(av_stream_get_side_data)            \
  X(av_stream_new_side_data)            \
  X(av_strerror)                        \
  X(av_write_trailer)                   \
  X(avcodec_alloc_context3)             \
  X(avcodec_find_decoder)               \
  X(avcodec_find_encoder)               \
  X(avcodec_find_encoder_by_name)       \
  X(avcodec_free_context)               \
  X(avcodec_get_name)                   \
  X(avcodec_open2)                      \
  X(avcodec_parameters_from_context)    \
  X(avcodec_parameters_to_context)      \
  X(avcodec_receive_frame)              \
  X(avcodec_receive_packet)             \
  X(avcodec_send_frame)                 \
  X(avcodec_send_packet)                \
  X(avformat_alloc_output_context2)     \
  X(avformat_close_input)               \
  X(avformat_find_stream_info)          \
  X(avformat_free_context)              \
  X(avformat_new_stream)                \
  X(avformat_open_input)                \
  X(avformat_write_header)              \
  X(avio_closep)                        \
  X(avio_open)                          \
  X(swr_alloc_set_opts2)                \
  X(swr_convert)                        \
  X(swr_free)                           \
  X(swr_get_out_samples)                \
  X(swr_init)                           \
  X(sws_freeContext)                    \
  X(sws_getCachedContext)               \
  X(sws_getContext)                     \
  X(sws_scale)

// Holds one pointer for each name in the list above, typed from the libav headers by decltype, so
// a call through it is checked like a direct one. A libav function used anywhere below must first
// be added to that list, or there is no member to call.
struct AvLibraries {
#define VRQ_AV_POINTER(name) decltype(&::name) name = nullptr;
  VRQ_AV_FUNCTIONS(VRQ_AV_POINTER)
#undef VRQ_AV_POINTER
  bool loaded = true;
  std::string error;
};

// Loads the libraries on the first call; initialisation of a function's static is thread-safe, so
// a worker and the main thread may both arrive first. The table is returned even when loading
// failed, with null pointers in it, so `loaded` has to be tested before a function is called.
// openInput() does that for the code below.
const AvLibraries& av() {
  static const AvLibraries* libraries = [] {
    auto* l = new AvLibraries;  // kept for the life of the process, as the libraries are
    // The major version comes from the headers this was compiled with. Struct fields are read
    // directly below, and their layout may differ between major versions.
    base::SharedLibrary opened[] = {
        base::SharedLibrary::open("libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR)),
        base::SharedLibrary::open("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR)),
        base::SharedLibrary::open("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)),
        base::SharedLibrary::open("libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR)),
        base::SharedLibrary::open("libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR)),
    };
    // The name list does not say which library a function lives in, so each library is tried in
    // turn until one has it. A missing name does not stop the binding; the first one missing is
    // kept for the message.
    auto bind = [&](auto*& function, const char* name) {
      for (auto& library : opened) {
        if (library.bind(function, name)) { return; }
      }
      l->loaded = false;
      if (l->error.empty()) { l->error = std::string("video support unavailable: no ") + name; }
    };
#define VRQ_AV_BIND(name) bind(l->name, #name);
    VRQ_AV_FUNCTIONS(VRQ_AV_BIND)
#undef VRQ_AV_BIND
    for (auto& library : opened) {
      // A library that did not open explains more than a missing function name, so its message
      // replaces the one left by bind.
      if (!library.loaded()) { l->error = "video support unavailable: " + library.error(); }
    }
    return l;
  }();
  return *libraries;
}

constexpr int kExportFailed = 1;

std::string avError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av().av_strerror(code, text, sizeof text);
  return text;
}

// With code 0 the message is `what` alone; otherwise libav's text for the code is appended. That
// lookup calls into libav, so a nonzero code must come from a libav call that has already run.
base::Error failure(std::string what, int code = 0) {
  return base::Error{kExportFailed, code ? what + ": " + avError(code) : what};
}

// These deleters let the unique_ptr aliases below release libav objects on each early return.
// Several libav functions take the address of the pointer in order to null it; here that is the
// local parameter, which is harmless.
struct InputDeleter {
  void operator()(AVFormatContext* c) const { av().avformat_close_input(&c); }
};
struct OutputDeleter {
  void operator()(AVFormatContext* c) const {
    // run() opens the file handle itself, and avformat_free_context() does not close it, so it is
    // closed first. After a failure before avio_open() the handle is still null and is skipped.
    if (c->pb && !(c->oformat->flags & AVFMT_NOFILE)) { av().avio_closep(&c->pb); }
    av().avformat_free_context(c);
  }
};
struct CodecDeleter {
  void operator()(AVCodecContext* c) const { av().avcodec_free_context(&c); }
};
struct FrameDeleter {
  void operator()(AVFrame* f) const { av().av_frame_free(&f); }
};
struct PacketDeleter {
  void operator()(AVPacket* p) const { av().av_packet_free(&p); }
};
struct SwsDeleter {
  void operator()(SwsContext* c) const { av().sws_freeContext(c); }
};
struct SwrDeleter {
  void operator()(SwrContext* c) const { av().swr_free(&c); }
};
struct FifoDeleter {
  void operator()(AVAudioFifo* f) const { av().av_audio_fifo_free(f); }
};
using Input = std::unique_ptr<AVFormatContext, InputDeleter>;
using Output = std::unique_ptr<AVFormatContext, OutputDeleter>;
using Codec = std::unique_ptr<AVCodecContext, CodecDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;

base::Result<Input> openInput(const std::string& path) {
  if (!av().loaded) { return failure(av().error); }
  // The libraries chat on stderr about every file; the app reports failures itself.
  static const bool quiet = (av().av_log_set_level(AV_LOG_ERROR), true);
  (void)quiet;
  AVFormatContext* raw = nullptr;
  int rc = av().avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
  if (rc < 0) { return failure("cannot open " + path, rc); }
  // Ownership starts here and not earlier because avformat_open_input() frees the context itself
  // when it fails.
  Input input(raw);
  // Reads ahead into the file to fill in stream details that some containers do not state in their
  // header. The codec parameters and duration used later depend on it.
  rc = av().avformat_find_stream_info(raw, nullptr);
  if (rc < 0) { return failure("cannot read " + path, rc); }
  return input;
}

base::Result<Codec> openDecoder(const AVStream* stream) {
  const AVCodec* codec = av().avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) { return failure("no decoder"); }
  Codec ctx(av().avcodec_alloc_context3(codec));
  if (!ctx) { return failure("out of memory"); }
  int rc = av().avcodec_parameters_to_context(ctx.get(), stream->codecpar);
  if (rc >= 0) {
    // Gives the decoder the unit of the packets' timestamps, and has to be set before the decoder
    // is opened.
    ctx->pkt_timebase = stream->time_base;
    rc = av().avcodec_open2(ctx.get(), codec, nullptr);
  }
  if (rc < 0) { return failure("cannot open decoder", rc); }
  return ctx;
}

// Clockwise degrees (0, 90, 180 or 270) a player turns the picture by.
int rotationOf(const AVStream* stream) {
  const auto* matrix =
      reinterpret_cast<const int32_t*>(av().av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
  if (!matrix) { return 0; }
  // libav reports the angle counterclockwise, hence the minus sign: a reported -90 becomes 90
  // clockwise. A matrix that cannot be inverted gives NaN, which is treated as no rotation.
  double theta = -std::round(av().av_display_rotation_get(matrix));
  if (std::isnan(theta)) { return 0; }
  int degrees = int(theta) % 360;
  // The % operator keeps the sign, so -90 stays -90 and needs 360 added to become 270.
  if (degrees < 0) { degrees += 360; }
  // Snaps to the nearest quarter turn in integer arithmetic: 100 gives 145 / 90 = 1, so 90, and
  // 350 gives 395 / 90 = 4, which % 4 wraps to 0.
  return (degrees + 45) / 90 % 4 * 90;
}

// Expects one of the four angles rotationOf() returns, and tightly packed rows of 3 bytes per
// pixel. Each source pixel is copied to its place in the turned picture, whose width and height
// swap on a quarter turn.
RgbImage rotate(const RgbImage& in, int degrees) {
  if (degrees == 0) { return in; }
  RgbImage out;
  const bool quarter = degrees == 90 || degrees == 270;
  out.width = quarter ? in.height : in.width;
  out.height = quarter ? in.width : in.height;
  out.rgb.resize(in.rgb.size());
  for (int y = 0; y < in.height; ++y) {
    for (int x = 0; x < in.width; ++x) {
      int nx = x, ny = y;
      // For a picture 4 wide and 2 high, the top left pixel (0, 0) goes to (1, 0), the top right
      // corner of the 2 by 4 result.
      if (degrees == 90) {
        nx = in.height - 1 - y;
        ny = x;
      } else if (degrees == 180) {
        nx = in.width - 1 - x;
        ny = in.height - 1 - y;
      } else if (degrees == 270) {
        nx = y;
        ny = in.width - 1 - x;
      }
      std::memcpy(&out.rgb[size_t(ny * out.width + nx) * 3], &in.rgb[size_t(y * in.width + x) * 3], 3);
    }
  }
  return out;
}

/// One export: decode, convert (yuv420p video; AAC's planar float audio in 1024-sample
/// frames), encode, interleave into an MP4.
class Transcoder {
 public:
  Transcoder(const std::string& in, const std::string& out, bool faststart)
      : inPath_(in), outPath_(out), faststart_(faststart) {}

  // The order is fixed by the muxer: streams must exist before the header is written, the header
  // before packets, and the trailer comes last. An early return can leave a partial file behind,
  // which exportSynchronously() removes.
  base::Status run() {
    auto input = openInput(inPath_);
    if (!input.ok()) { return input.error(); }
    in_ = std::move(input.value());
    int videoIndex = av().av_find_best_stream(in_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex < 0) { return failure("no video stream"); }
    // Passing the video stream as the related one favours sound that belongs to the same
    // programme. A negative index means there is no sound, and the export goes on with pictures
    // alone.
    int audioIndex = av().av_find_best_stream(in_.get(), AVMEDIA_TYPE_AUDIO, -1, videoIndex, nullptr, 0);

    AVFormatContext* rawOut = nullptr;
    int rc = av().avformat_alloc_output_context2(&rawOut, nullptr, "mp4", outPath_.c_str());
    if (rc < 0 || !rawOut) { return failure("cannot make the MP4 writer", rc); }
    out_.reset(rawOut);

    if (auto s = setUpVideo(in_->streams[videoIndex]); !s.ok()) { return s; }
    if (audioIndex >= 0) {
      if (auto s = setUpAudio(in_->streams[audioIndex]); !s.ok()) { return s; }
    }
    rc = av().avio_open(&out_->pb, outPath_.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) { return failure("cannot create " + outPath_, rc); }
    AVDictionary* options = nullptr;
    // Asks the muxer to move the index to the front of the file when finishing, so that playback
    // can begin before the whole file has been downloaded.
    if (faststart_) { av().av_dict_set(&options, "movflags", "+faststart", 0); }
    rc = av().avformat_write_header(out_.get(), &options);
    // avformat_write_header() leaves the options it did not use in the dictionary, so it is freed
    // before the result is looked at.
    av().av_dict_free(&options);
    if (rc < 0) { return failure("cannot write the MP4 header", rc); }

    Packet packet(av().av_packet_alloc());
    Frame frame(av().av_frame_alloc());
    if (!packet || !frame) { return failure("out of memory"); }
    while ((rc = av().av_read_frame(in_.get(), packet.get())) >= 0) {
      base::Status s = base::Ok{};
      if (packet->stream_index == videoIndex) {
        s = decode(video_, packet.get(), frame.get());
      } else if (packet->stream_index == audioIndex && audio_.decoder) {
        s = decode(audio_, packet.get(), frame.get());
      }
      av().av_packet_unref(packet.get());
      if (!s.ok()) { return s; }
    }
    // The loop ends on any negative code, and only end of file counts as success. Another read
    // error must not pass for a shorter but complete movie.
    if (rc != AVERROR_EOF) { return failure("cannot read the movie", rc); }
    // A null packet makes the decoder hand out the frames it was holding back, and these still
    // pass through the encoder. The encoder can therefore be flushed only afterwards, since it
    // accepts no frames once it has been given null.
    if (auto s = decode(video_, nullptr, frame.get()); !s.ok()) { return s; }
    if (auto s = encodeVideo(nullptr); !s.ok()) { return s; }
    if (audio_.decoder) {
      if (auto s = decode(audio_, nullptr, frame.get()); !s.ok()) { return s; }
      // Between decoder and encoder, sound may still wait in the FIFO as less than a full frame.
      // It has to go out before the encoder is flushed.
      if (auto s = drainAudio(/*flush=*/true); !s.ok()) { return s; }
      if (auto s = encodeAudio(nullptr); !s.ok()) { return s; }
    }
    // Writes the index of samples, without which players cannot find anything in the file.
    rc = av().av_write_trailer(out_.get());
    if (rc < 0) { return failure("cannot finish the MP4", rc); }
    return base::Ok{};
  }

 private:
  // The decoding and encoding ends of one stream. The codecs are owned here, while `in` and `out`
  // are borrowed from the contexts in in_ and out_.
  struct Track {
    Codec decoder;
    Codec encoder;
    AVStream* in = nullptr;
    AVStream* out = nullptr;
    bool isVideo = false;
  };

  base::Status setUpVideo(AVStream* stream) {
    auto decoder = openDecoder(stream);
    if (!decoder.ok()) { return decoder.error(); }
    video_.decoder = std::move(decoder.value());
    video_.in = stream;
    video_.isVideo = true;
    // Falls back by steps: libx264 by name, then whichever H.264 encoder the library offers, then
    // MPEG-4 Part 2.
    const AVCodec* codec = av().avcodec_find_encoder_by_name("libx264");
    if (!codec) { codec = av().avcodec_find_encoder(AV_CODEC_ID_H264); }
    if (!codec) { codec = av().avcodec_find_encoder(AV_CODEC_ID_MPEG4); }
    if (!codec) { return failure("no video encoder"); }
    video_.encoder.reset(av().avcodec_alloc_context3(codec));
    AVCodecContext* enc = video_.encoder.get();
    // Clearing the lowest bit turns 1081 into 1080; convertVideo() scales the picture to that size
    // rather than cropping it. A size of 1 becomes 0 and is refused below.
    enc->width = video_.decoder->width & ~1;  // 4:2:0 needs even sizes
    enc->height = video_.decoder->height & ~1;
    if (enc->width <= 0 || enc->height <= 0) { return failure("the movie has no picture size"); }
    enc->sample_aspect_ratio = video_.decoder->sample_aspect_ratio;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;  // else x264 keeps 4:4:4, which phones do not play
    // Keeps the source's own tick, so the uneven frame times of a variable-rate movie are not
    // rounded to a frame grid. The guessed frame rate below is set only when it is known.
    enc->time_base = stream->time_base;
    AVRational rate = av().av_guess_frame_rate(in_.get(), stream, nullptr);
    if (rate.num > 0 && rate.den > 0) { enc->framerate = rate; }
    // MP4 keeps the codec's configuration in the file header instead of repeating it in the
    // stream. The flag works only if it is set before the encoder is opened.
    if (out_->oformat->flags & AVFMT_GLOBALHEADER) { enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER; }
    AVDictionary* options = nullptr;
    // These options are private to libx264, so the fallback encoders are not given them. The crf
    // value asks for constant quality rather than a fixed bit rate, and a lower number means
    // better pictures and larger files.
    if (std::strcmp(codec->name, "libx264") == 0) {
      av().av_dict_set(&options, "preset", "veryfast", 0);
      av().av_dict_set(&options, "crf", "20", 0);
    }
    int rc = av().avcodec_open2(enc, codec, &options);
    av().av_dict_free(&options);
    if (rc < 0) { return failure("cannot open the video encoder", rc); }
    video_.out = av().avformat_new_stream(out_.get(), nullptr);
    if (!video_.out) { return failure("out of memory"); }
    // Must follow avcodec_open2(), which produces the configuration data that is copied to the
    // stream here.
    av().avcodec_parameters_from_context(video_.out->codecpar, enc);
    video_.out->time_base = enc->time_base;
    // Keep the rotation: a phone's portrait movie is stored sideways with a matrix.
    size_t matrixSize = 0;
    if (const uint8_t* matrix = av().av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &matrixSize)) {
      if (uint8_t* copy = av().av_stream_new_side_data(video_.out, AV_PKT_DATA_DISPLAYMATRIX, matrixSize)) {
        std::memcpy(copy, matrix, matrixSize);
      }
    }
    return base::Ok{};
  }

  // Returning Ok with audio_.decoder still null means "no sound in the export", and run() tests
  // for that. Once the decoder has opened, a later failure here fails the whole export.
  base::Status setUpAudio(AVStream* stream) {
    auto decoder = openDecoder(stream);
    if (!decoder.ok()) { return base::Ok{}; }  // an audio track we cannot read is left out
    audio_.decoder = std::move(decoder.value());
    audio_.in = stream;
    const AVCodec* codec = av().avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) { return failure("no AAC encoder"); }
    audio_.encoder.reset(av().avcodec_alloc_context3(codec));
    AVCodecContext* enc = audio_.encoder.get();
    enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
    enc->sample_rate = audio_.decoder->sample_rate > 0 ? audio_.decoder->sample_rate : 44100;
    int channels = audio_.decoder->ch_layout.nb_channels;
    // Sound with more than two channels is mixed down by the resampler: 6 channels become 2, and
    // mono stays mono.
    av().av_channel_layout_default(&enc->ch_layout, channels >= 2 ? 2 : 1);
    enc->bit_rate = 128000;
    // One tick is one sample, which lets drainAudio() use its running sample count as the
    // timestamp.
    enc->time_base = AVRational{1, enc->sample_rate};
    if (out_->oformat->flags & AVFMT_GLOBALHEADER) { enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER; }
    int rc = av().avcodec_open2(enc, codec, nullptr);
    if (rc < 0) { return failure("cannot open the audio encoder", rc); }
    audio_.out = av().avformat_new_stream(out_.get(), nullptr);
    if (!audio_.out) { return failure("out of memory"); }
    av().avcodec_parameters_from_context(audio_.out->codecpar, enc);
    audio_.out->time_base = enc->time_base;

    AVChannelLayout inLayout{};
    // Some files give just a number of channels and no arrangement. The resampler needs a real
    // layout, so the default one for that number is used, or mono when even the number is missing.
    if (audio_.decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || channels <= 0) {
      av().av_channel_layout_default(&inLayout, channels > 0 ? channels : 1);
    } else {
      av().av_channel_layout_copy(&inLayout, &audio_.decoder->ch_layout);
    }
    SwrContext* swr = nullptr;
    rc = av().swr_alloc_set_opts2(&swr, &enc->ch_layout, enc->sample_fmt, enc->sample_rate, &inLayout,
                                  audio_.decoder->sample_fmt, audio_.decoder->sample_rate, 0, nullptr);
    // swr_alloc_set_opts2() has made its own copy of the layout by now.
    av().av_channel_layout_uninit(&inLayout);
    resampler_.reset(swr);
    if (rc < 0 || av().swr_init(swr) < 0) { return failure("cannot convert the sound", rc); }
    // Decoded frames rarely match the encoder's frame size, so samples collect here in between.
    // 4096 is just the starting room per channel; the FIFO grows when more is written.
    fifo_.reset(av().av_audio_fifo_alloc(enc->sample_fmt, enc->ch_layout.nb_channels, 4096));
    if (!fifo_) { return failure("out of memory"); }
    return base::Ok{};
  }

  // Sends one packet, or null to drain, and passes on each frame that comes out. Receiving until
  // the decoder has nothing more leaves it ready for the next packet. The same frame is reused for
  // each step, so its data is released after conversion.
  base::Status decode(Track& track, const AVPacket* packet, AVFrame* frame) {
    int rc = av().avcodec_send_packet(track.decoder.get(), packet);
    if (rc < 0 && rc != AVERROR_EOF) { return base::Ok{}; }  // a damaged packet is skipped
    while ((rc = av().avcodec_receive_frame(track.decoder.get(), frame)) >= 0) {
      base::Status s = track.isVideo ? convertVideo(frame) : convertAudio(frame);
      av().av_frame_unref(frame);
      if (!s.ok()) { return s; }
    }
    return base::Ok{};
  }

  base::Status convertVideo(AVFrame* frame) {
    AVCodecContext* enc = video_.encoder.get();
    // sws_getCachedContext() takes over the old scaler and returns it or a replacement, so
    // release() is needed to avoid freeing it twice. Asking again for each frame also copes with a
    // movie whose picture size or format changes midway.
    scaler_.reset(av().sws_getCachedContext(scaler_.release(), frame->width, frame->height,
                                            AVPixelFormat(frame->format), enc->width, enc->height, enc->pix_fmt,
                                            SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler_) { return failure("cannot convert the picture"); }
    // A new frame is made each time because the encoder may keep a reference to the one it was
    // given. Format and size must be set before av_frame_get_buffer(), which computes the buffer
    // from them.
    Frame out(av().av_frame_alloc());
    out->format = enc->pix_fmt;
    out->width = enc->width;
    out->height = enc->height;
    if (av().av_frame_get_buffer(out.get(), 0) < 0) { return failure("out of memory"); }
    av().sws_scale(scaler_.get(), frame->data, frame->linesize, 0, frame->height, out->data, out->linesize);
    int64_t pts = frame->best_effort_timestamp;
    // If the last stamp was 100 and the next frame says 100 or 98, it gets 101.
    if (pts == AV_NOPTS_VALUE || pts <= lastVideoPts_) { pts = lastVideoPts_ + 1; }  // encoders need rising stamps
    lastVideoPts_ = pts;
    out->pts = av().av_rescale_q(pts, video_.in->time_base, enc->time_base);
    return encodeVideo(out.get());
  }

  base::Status convertAudio(AVFrame* frame) {
    AVCodecContext* enc = audio_.encoder.get();
    // An upper bound that includes samples the resampler still holds, so the buffer below is large
    // enough. The number actually produced is `n`.
    int outSamples = av().swr_get_out_samples(resampler_.get(), frame->nb_samples);
    if (outSamples <= 0) { return base::Ok{}; }
    uint8_t** converted = nullptr;
    if (av().av_samples_alloc_array_and_samples(&converted, nullptr, enc->ch_layout.nb_channels, outSamples,
                                                enc->sample_fmt, 0) < 0) {
      return failure("out of memory");
    }
    int n = av().swr_convert(resampler_.get(), converted, outSamples, const_cast<const uint8_t**>(frame->extended_data),
                             frame->nb_samples);
    if (n > 0) { av().av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(converted), n); }
    // There were two allocations: one block with the samples of all channels, which converted[0]
    // points to, and the array of channel pointers. The block goes first, as it is reached through
    // the array.
    av().av_freep(&converted[0]);
    av().av_freep(&converted);
    return drainAudio(/*flush=*/false);
  }

  // Cuts the FIFO into encoder-sized frames. With 2500 samples waiting and a frame size of 1024,
  // two frames go out and 452 samples stay for the next call. With flush they go out as a short
  // frame, which AAC accepts only as the last one, so run() flushes once, at the end.
  base::Status drainAudio(bool flush) {
    AVCodecContext* enc = audio_.encoder.get();
    const int frameSize = enc->frame_size > 0 ? enc->frame_size : 1024;
    while (av().av_audio_fifo_size(fifo_.get()) >= frameSize || (flush && av().av_audio_fifo_size(fifo_.get()) > 0)) {
      const int n = std::min(frameSize, av().av_audio_fifo_size(fifo_.get()));
      Frame out(av().av_frame_alloc());
      out->nb_samples = n;
      out->format = enc->sample_fmt;
      out->sample_rate = enc->sample_rate;
      av().av_channel_layout_copy(&out->ch_layout, &enc->ch_layout);
      if (av().av_frame_get_buffer(out.get(), 0) < 0) { return failure("out of memory"); }
      av().av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(out->data), n);
      // The stamp is the number of samples sent before this frame: 0, 1024, 2048 and so on.
      out->pts = audioSamples_;
      audioSamples_ += n;
      if (auto s = encodeAudio(out.get()); !s.ok()) { return s; }
    }
    return base::Ok{};
  }

  base::Status encodeVideo(const AVFrame* frame) { return encode(video_, frame); }
  base::Status encodeAudio(const AVFrame* frame) { return encode(audio_, frame); }

  // A null frame starts the final drain. One frame in does not mean one packet out: the encoder
  // may hold frames back to reorder them and later give several packets at once.
  base::Status encode(Track& track, const AVFrame* frame) {
    int rc = av().avcodec_send_frame(track.encoder.get(), frame);
    if (rc < 0 && rc != AVERROR_EOF) { return failure("cannot encode", rc); }
    Packet packet(av().av_packet_alloc());
    while ((rc = av().avcodec_receive_packet(track.encoder.get(), packet.get())) >= 0) {
      packet->stream_index = track.out->index;
      // The muxer may change the stream's time base while writing the header: read it now.
      av().av_packet_rescale_ts(packet.get(), track.encoder->time_base, track.out->time_base);
      // The muxer takes over the packet's data and leaves the packet blank, so it can be received
      // into again without an unref.
      rc = av().av_interleaved_write_frame(out_.get(), packet.get());
      if (rc < 0) { return failure("cannot write the MP4", rc); }
    }
    return base::Ok{};
  }

  std::string inPath_;
  std::string outPath_;
  bool faststart_;
  Input in_;
  Output out_;
  Track video_;
  Track audio_;
  std::unique_ptr<SwsContext, SwsDeleter> scaler_;
  std::unique_ptr<SwrContext, SwrDeleter> resampler_;
  std::unique_ptr<AVAudioFifo, FifoDeleter> fifo_;
  // Far below the stamps a movie carries in practice, so a first frame with a negative stamp keeps
  // it.
  int64_t lastVideoPts_ = INT64_MIN / 2;
  int64_t audioSamples_ = 0;
};

}  // namespace

// Offers the single preset when the movie opens and a decoder exists for its video stream;
// otherwise the list is empty. The decoder is looked up but not opened, so the export itself can
// still fail.
std::vector<std::string> MovieExporter::exportPresetsCompatibleWithAsset(const std::string& moviePath) {
  auto input = openInput(moviePath);
  if (!input.ok()) { return {}; }
  int video = av().av_find_best_stream(input.value().get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (video < 0 || !av().avcodec_find_decoder(input.value()->streams[video]->codecpar->codec_id)) { return {}; }
  return {std::string(kPresetHighestQuality)};
}

// Checks nothing yet: a wrong preset or path shows up at export. The result must be held by a
// shared_ptr because exportAsynchronously() calls shared_from_this().
std::shared_ptr<MovieExporter> MovieExporter::create(std::string moviePath, std::string preset) {
  return std::shared_ptr<MovieExporter>(new MovieExporter(std::move(moviePath), std::move(preset)));
}

// Blocks the calling thread until the export ends, and leaves the same outcome in status_ and
// error_ as it returns. Preset, file type and output path are checked before the output path is
// touched.
base::Status MovieExporter::exportSynchronously() {
  status_ = Status::exporting;
  base::Status result = base::Ok{};
  if (preset_ != kPresetHighestQuality) {
    result = failure("unknown preset " + preset_);
  } else if (fileType_ != kFileTypeMpeg4) {
    result = failure("unsupported file type " + fileType_);
  } else if (outputPath_.empty()) {
    result = failure("no output path");
  } else {
    std::remove(outputPath_.c_str());
    result = Transcoder(moviePath_, outputPath_, networkOptimized_).run();
    // A failed export leaves no half-written movie for a caller to mistake for a finished one.
    if (!result.ok()) { std::remove(outputPath_.c_str()); }
  }
  status_ = result.ok() ? Status::completed : Status::failed;
  error_ = result.ok() ? base::Error{} : result.error();
  return result;
}

void MovieExporter::exportAsynchronously(std::function<void()> completion) {
  // Set here as well as in the copy, so the caller sees `exporting` as soon as this returns.
  status_ = Status::exporting;
  // The worker gets copies; the reply on main updates this exporter, kept alive by it.
  auto self = shared_from_this();
  // Settings changed on this exporter after the call do not reach the running export. The copy
  // gets its own shared ownership, since copying enable_shared_from_this does not carry over the
  // original's.
  auto copy = std::shared_ptr<MovieExporter>(new MovieExporter(*this));
  base::dispatchGlobal([self, copy, completion = std::move(completion)]() mutable {
    (void)copy->exportSynchronously();  // the outcome travels in the copy's status and error
    base::RunLoop::main().postFromAnyThread([self, copy, completion = std::move(completion)] {
      // Both fields are written on the main run loop before the completion runs, so the completion
      // can read the outcome from the exporter.
      self->status_ = copy->status_;
      self->error_ = copy->error_;
      if (completion) { completion(); }
    });
  });
}

// A file without video is not an error: its size and codec keep their defaults. An unknown
// duration is likewise left at its default.
base::Result<MovieInfo> readMovieInfo(const std::string& moviePath) {
  auto input = openInput(moviePath);
  if (!input.ok()) { return input.error(); }
  AVFormatContext* in = input.value().get();
  MovieInfo info;
  // libav counts the duration in millionths of a second: 2500000 gives 2.5.
  if (in->duration != AV_NOPTS_VALUE) { info.duration = double(in->duration) / AV_TIME_BASE; }
  int video = av().av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (video >= 0) {
    const AVStream* s = in->streams[video];
    int rotation = rotationOf(s);
    // Gives the size as displayed. A movie stored as 1920 by 1080 with a 90 degree turn is
    // reported as 1080 by 1920, because 90 % 180 is not zero; with 180 the sides stay as they are.
    info.width = rotation % 180 ? s->codecpar->height : s->codecpar->width;
    info.height = rotation % 180 ? s->codecpar->width : s->codecpar->height;
    info.videoCodec = av().avcodec_get_name(s->codecpar->codec_id);
  }
  info.hasAudio = av().av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
  return info;
}

// Answers the first picture at or after the given time, or the last one decoded when the movie
// ends sooner, turned upright.
base::Result<RgbImage> movieFrameAt(const std::string& moviePath, double seconds) {
  auto input = openInput(moviePath);
  if (!input.ok()) { return input.error(); }
  AVFormatContext* in = input.value().get();
  int index = av().av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) { return failure("no video stream"); }
  AVStream* stream = in->streams[index];
  auto decoder = openDecoder(stream);
  if (!decoder.ok()) { return decoder.error(); }
  AVCodecContext* dec = decoder.value().get();
  // Seconds go to microseconds and then to the stream's ticks: 1.5 s becomes 1500000 and, with a
  // tick of 1/600 s, 900. A negative time counts as 0.
  const int64_t target =
      av().av_rescale_q(int64_t(std::max(0.0, seconds) * AV_TIME_BASE), AV_TIME_BASE_Q, stream->time_base);
  // Lands on a key frame at or before the target, since decoding cannot begin between key frames.
  // The frames from there up to the target are decoded and passed over.
  av().av_seek_frame(in, index, target, AVSEEK_FLAG_BACKWARD);  // a failed seek decodes from the start

  Packet packet(av().av_packet_alloc());
  Frame frame(av().av_frame_alloc());
  Frame best(av().av_frame_alloc());
  bool have = false;
  bool done = false;
  // Moves each decoded frame into `best`, so the latest one is at hand if the target is never
  // reached. `best` is released first because av_frame_move_ref() overwrites its destination
  // without freeing it.
  auto take = [&]() {
    while (av().avcodec_receive_frame(dec, frame.get()) >= 0) {
      av().av_frame_unref(best.get());
      av().av_frame_move_ref(best.get(), frame.get());
      have = true;
      int64_t pts = best->best_effort_timestamp;
      if (pts != AV_NOPTS_VALUE && pts >= target) {
        done = true;
        return;
      }
    }
  };
  while (!done && av().av_read_frame(in, packet.get()) >= 0) {
    if (packet->stream_index == index) {
      av().avcodec_send_packet(dec, packet.get());
      take();
    }
    av().av_packet_unref(packet.get());
  }
  // The wanted picture may still be inside the decoder when the file ends, so it is drained with a
  // null packet.
  if (!done) {
    av().avcodec_send_packet(dec, nullptr);
    take();
  }
  if (!have) { return failure("no picture in the movie"); }

  RgbImage image;
  image.width = best->width;
  image.height = best->height;
  image.rgb.resize(size_t(image.width) * size_t(image.height) * 3);
  std::unique_ptr<SwsContext, SwsDeleter> sws(
      av().sws_getContext(best->width, best->height, AVPixelFormat(best->format), image.width, image.height,
                          AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr));
  if (!sws) { return failure("cannot convert the picture"); }
  uint8_t* dst[4] = {image.rgb.data(), nullptr, nullptr, nullptr};
  // Rows are packed without padding, which is the layout rotate() relies on and encodeJpeg()
  // passes on.
  int dstStride[4] = {image.width * 3, 0, 0, 0};
  av().sws_scale(sws.get(), best->data, best->linesize, 0, best->height, dst, dstStride);
  return rotate(image, rotationOf(stream));
}

// Decodes the whole sound into memory as interleaved 16-bit samples at the file's own rate. Mono
// stays mono, and sound with more than two channels is mixed down to two.
base::Result<WavData> decodeSoundFile(const std::string& path) {
  auto input = openInput(path);
  if (!input.ok()) { return input.error(); }
  AVFormatContext* in = input.value().get();
  int index = av().av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (index < 0) { return failure("no sound in " + path); }
  auto decoder = openDecoder(in->streams[index]);
  if (!decoder.ok()) { return decoder.error(); }
  AVCodecContext* dec = decoder.value().get();
  WavData out;
  out.format.sampleRate = dec->sample_rate;
  out.format.channels = dec->ch_layout.nb_channels >= 2 ? 2 : 1;
  if (out.format.sampleRate <= 0) { return failure("no sample rate"); }
  AVChannelLayout outLayout{}, inLayout{};
  av().av_channel_layout_default(&outLayout, out.format.channels);
  if (dec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || dec->ch_layout.nb_channels <= 0) {
    av().av_channel_layout_default(&inLayout, std::max(1, dec->ch_layout.nb_channels));
  } else {
    av().av_channel_layout_copy(&inLayout, &dec->ch_layout);
  }
  SwrContext* raw = nullptr;
  int rc = av().swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, out.format.sampleRate, &inLayout,
                                    dec->sample_fmt, dec->sample_rate, 0, nullptr);
  av().av_channel_layout_uninit(&inLayout);
  av().av_channel_layout_uninit(&outLayout);
  std::unique_ptr<SwrContext, SwrDeleter> swr(raw);
  if (rc < 0 || av().swr_init(raw) < 0) { return failure("cannot convert the sound", rc); }
  Packet packet(av().av_packet_alloc());
  Frame frame(av().av_frame_alloc());
  auto take = [&] {
    while (av().avcodec_receive_frame(dec, frame.get()) >= 0) {
      const int room = av().swr_get_out_samples(raw, frame->nb_samples);
      if (room > 0) {
        // libav counts samples per channel, so the buffer is multiplied by the channel count. The
        // 16-bit format used here is interleaved, which is why one destination pointer is enough.
        std::vector<std::int16_t> chunk(size_t(room) * size_t(out.format.channels));
        uint8_t* dst = reinterpret_cast<uint8_t*>(chunk.data());
        int n = av().swr_convert(raw, &dst, room, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        // `n` is per channel too: 1024 in stereo adds 2048 values. The unused rest of the chunk is
        // not copied.
        if (n > 0) { out.samples.insert(out.samples.end(), chunk.begin(), chunk.begin() + n * out.format.channels); }
      }
      av().av_frame_unref(frame.get());
    }
  };
  while (av().av_read_frame(in, packet.get()) >= 0) {
    if (packet->stream_index == index) {
      av().avcodec_send_packet(dec, packet.get());
      take();
    }
    av().av_packet_unref(packet.get());
  }
  // Decoders can hold back the last frames; the null packet releases them.
  av().avcodec_send_packet(dec, nullptr);
  take();
  return out;
}

base::Result<std::string> encodeJpeg(const RgbImage& image, int quality) {
  // A 4 by 2 picture needs at least 4 * 2 * 3 = 24 bytes. Shorter data would make the compressor
  // read past the end.
  if (image.width <= 0 || image.height <= 0 || image.rgb.size() < size_t(image.width) * size_t(image.height) * 3) {
    return base::Error{1, "empty image"};
  }
  tjhandle tj = tjInitCompress();
  if (!tj) { return base::Error{1, "cannot start JPEG"}; }
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  // With a null buffer and size 0 the library allocates the output itself, so it has to be
  // released with tjFree(). Quality is clamped first: 0 becomes 1 and 150 becomes 100.
  int rc = tjCompress2(tj, image.rgb.data(), image.width, image.width * 3, image.height, TJPF_RGB, &jpeg, &size,
                       TJSAMP_420, std::clamp(quality, 1, 100), TJFLAG_FASTDCT);
  std::string out;
  // Copied out before the library's buffer is freed. The cleanup below runs whether or not
  // compression succeeded, and the result is tested after it.
  if (rc == 0) { out.assign(reinterpret_cast<const char*>(jpeg), size); }
  tjFree(jpeg);
  tjDestroy(tj);
  if (rc != 0) { return base::Error{1, "JPEG encoding failed"}; }
  return out;
}

}  // namespace media
