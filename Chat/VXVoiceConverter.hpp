#pragma once

#include <cstdio>
#include <string>

// The file handling around the AMR-NB codec. Plain functions with no state; every file
// they open is closed before they return. Paths are the bytes of the file name.

// Encodes a WAV file (its "data" chunk, cut into frames of 160 samples of the given
// layout: 1 or 2 channels, 8 or 16 bits) into an AMR-NB file of 12.2 kbit/s frames.
// Answers the number of frames written; 0 on failure. A last partial frame is dropped,
// and so is what lies past VXVoiceConverter::kMaxSeconds.
// Once the AMR file is open it holds at least the magic, even when no frame follows.
int wav_to_amr_file(const char* wavPath, const char* amrPath, int channels, int bitsPerSample);

// Decodes an AMR-NB file into a WAV file (8000 Hz, 16-bit, mono, 48-byte header).
// Answers the number of frames decoded; 0 on failure, in which case no WAV file is left.
// Every frame is read with the type of the first one; bytes of other frames are skipped.
// A file longer than VXVoiceConverter::kMaxSeconds is a failure.
int amr_to_wav_file(const char* amrPath, const char* wavPath);

// Writes the 48-byte WAV header for `frames` frames of 160 samples at the file's position.
void write_wav_header(std::FILE* file, int frames);

// 1 when the file starts with "#!AMR\n" / "ID3", else 0 (also for a missing or short file).
int is_amr_file(const char* path);
int is_id3_file(const char* path);

/// Converts voice files between the recorder's WAV and the chat service's AMR.
class VXVoiceConverter {
 public:
  VXVoiceConverter() = delete;
  // The longest voice message, either way: what we send is cut there, and a peer's longer
  // one is refused rather than made into a WAV of up to 4 GB (an hour is 57.6 MB).
  static constexpr int kMaxSeconds = 3600;

  // 0 when at least one frame was written, 1 otherwise (not a success flag). Always mono, 16-bit.
  static int wavToAmr(const std::string& wavPath, const std::string& amrSavePath);
  // 0 when at least one frame was decoded, 1 otherwise.
  static int amrToWav(const std::string& amrPath, const std::string& wavSavePath);
  static int isAMRFile(const std::string& path);
  static int isMP3File(const std::string& path);
};
