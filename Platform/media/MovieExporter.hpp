#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/media/WavFile.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace media {

/// Turns a picked movie into an MP4 (H.264 video, AAC audio) that a phone can start
/// playing before it has all of it (the index at the front of the file).
class MovieExporter : public std::enable_shared_from_this<MovieExporter> {
 public:
  static constexpr std::string_view kPresetHighestQuality = "HighestQuality";
  static constexpr std::string_view kFileTypeMpeg4 = "public.mpeg-4";
  enum class Status { waiting, exporting, completed, failed };

  // The presets offered for a file: the highest quality one when it holds a video
  // stream we can decode, none otherwise (not a movie, unreadable, missing).
  static std::vector<std::string> exportPresetsCompatibleWithAsset(const std::string& moviePath);
  static std::shared_ptr<MovieExporter> create(std::string moviePath, std::string preset);

  void setOutputPath(std::string path) { outputPath_ = std::move(path); }
  const std::string& outputPath() const { return outputPath_; }
  void setOutputFileType(std::string type) { fileType_ = std::move(type); }
  void setShouldOptimizeForNetworkUse(bool optimize) { networkOptimized_ = optimize; }

  // Exports on the calling thread (the chat screen waits for its movie); the output
  // file is replaced. A failure leaves no output file.
  base::Status exportSynchronously();
  // Exports on a worker; the completion runs once on the main run loop.
  void exportAsynchronously(std::function<void()> completion);
  Status status() const { return status_; }
  const base::Error& error() const { return error_; }

 private:
  MovieExporter(std::string moviePath, std::string preset)
      : moviePath_(std::move(moviePath)), preset_(std::move(preset)) {}

  std::string moviePath_;
  std::string preset_;
  std::string outputPath_;
  std::string fileType_ = std::string(kFileTypeMpeg4);
  bool networkOptimized_ = false;
  Status status_ = Status::waiting;
  base::Error error_;
};

/// A picture as 8-bit RGB rows.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3
};

/// What a movie file holds, as far as a player or a message needs it.
struct MovieInfo {
  double duration = 0;  // seconds
  int width = 0;        // as displayed (rotation applied)
  int height = 0;
  bool hasAudio = false;
  std::string videoCodec;
};

base::Result<MovieInfo> readMovieInfo(const std::string& moviePath);
// The frame shown at `seconds` (the last one when the movie is shorter), upright as the
// movie's rotation says.
base::Result<RgbImage> movieFrameAt(const std::string& moviePath, double seconds);
// The sound of any file the libraries read (CAF, MP3, AAC, a movie's track...) as 16-bit
// samples at its own rate, 1 or 2 channels.
base::Result<WavData> decodeSoundFile(const std::string& path);
// JPEG bytes of the image at the given quality (1-100).
base::Result<std::string> encodeJpeg(const RgbImage& image, int quality);

}  // namespace media
