// Voice file conversion of 60 s of speech, WAV -> AMR and AMR -> WAV, side by side in one
// run: our converter, sox on the same file (a separate process, as a user would run it),
// and a bare opencore-amr loop over samples already in memory. Medians of several rounds.
// Targets: ours at most as slow as sox (ratio <= 1.0) and within 1.25x of the bare loop.
#include "Chat/VXVoiceConverter.hpp"

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr int kRounds = 9;
constexpr double kSeconds = 60;

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool sh(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double secondsOf(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void fail(const char* what) {
  std::fprintf(stderr, "VoiceConverterBench: %s\n", what);
  std::exit(1);
}

// 60 s of speech at 8 kHz, 16-bit mono: espeak-ng's voice when it is installed, else a
// voice-like generated signal.
void makeSpeech(const fs::path& dir, const fs::path& out) {
  const fs::path spoken = dir / "spoken.wav";
  const std::string text =
      "Voice messages travel as AMR files while the phone records and plays WAV files. "
      "This sentence is read again and again until a whole minute of speech is on disk, "
      "with pauses between the phrases as a person leaves them. ";
  std::string repeated;
  for (int i = 0; i < 12; ++i) { repeated += text; }
  if (sh("espeak-ng -s 150 -w '" + spoken.string() + "' \"" + repeated + "\"") &&
      sh("sox '" + spoken.string() + "' -r 8000 -c 1 -b 16 '" + out.string() + "' pad 0 60 trim 0 60")) {
    std::printf("speech: espeak-ng\n");
    return;
  }
  if (!sh("sox -n -r 8000 -c 1 -b 16 '" + out.string() +
          "' synth 60 sine 180-900 sine 1200-2400 tremolo 4 60 gain -6")) {
    fail("sox is needed (scripts/setup installs it)");
  }
  std::printf("speech: generated signal (espeak-ng not installed)\n");
}

// The codec alone: frames cut from samples in memory, output kept in memory.
size_t bareEncode(const std::vector<short>& pcm, std::string& amr) {
  void* enc = Encoder_Interface_init(0);
  amr.assign("#!AMR\n");
  unsigned char out[64];
  short frame[160];
  size_t frames = 0;
  for (size_t at = 0; at + 160 <= pcm.size(); at += 160) {
    std::copy_n(pcm.data() + at, 160, frame);  // the encoder writes into its input
    int n = Encoder_Interface_Encode(enc, MR122, frame, out, 0);
    amr.append(reinterpret_cast<const char*>(out), size_t(n));
    ++frames;
  }
  Encoder_Interface_exit(enc);
  return frames;
}

size_t bareDecode(const std::string& amr, std::vector<short>& pcm) {
  void* dec = Decoder_Interface_init();
  pcm.clear();
  short out[160];
  size_t frames = 0;
  for (size_t at = 6; at + 32 <= amr.size(); at += 32) {
    Decoder_Interface_Decode(dec, reinterpret_cast<const unsigned char*>(amr.data() + at), out, 0);
    pcm.insert(pcm.end(), out, out + 160);
    ++frames;
  }
  Decoder_Interface_exit(dec);
  return frames;
}

}  // namespace

int main() {
  std::string pattern = (fs::temp_directory_path() / "vrq-voice-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) { fail("no temp dir"); }
  const fs::path dir = pattern;
  const fs::path wav = dir / "speech.wav";
  makeSpeech(dir, wav);

  std::string wavBytes = readAll(wav);
  std::vector<short> pcm((wavBytes.size() - 44) / 2);
  for (size_t i = 0; i < pcm.size(); ++i) {
    pcm[i] = short(std::uint8_t(wavBytes[44 + 2 * i]) | std::uint8_t(wavBytes[45 + 2 * i]) << 8);
  }
  std::string bareAmr;
  std::vector<short> barePcm;
  const fs::path ours = dir / "ours.amr", oursWav = dir / "ours.wav";
  const fs::path soxAmr = dir / "sox.amr", soxWav = dir / "sox.wav";

  std::vector<double> encOurs, encSox, encBare, decOurs, decSox, decBare;
  int oursFrames = 0, decodedFrames = 0;
  size_t bareFrames = 0;
  for (int round = 0; round < kRounds; ++round) {  // interleaved, so that drift hits all three alike
    encOurs.push_back(secondsOf([&] { oursFrames = wav_to_amr_file(wav.c_str(), ours.c_str(), 1, 16); }));
    encSox.push_back(secondsOf([&] {
      if (!sh("sox '" + wav.string() + "' -t amr-nb -C 7 '" + soxAmr.string() + "'")) { fail("sox could not encode"); }
    }));
    encBare.push_back(secondsOf([&] { bareFrames = bareEncode(pcm, bareAmr); }));
    decOurs.push_back(secondsOf([&] { decodedFrames = amr_to_wav_file(ours.c_str(), oursWav.c_str()); }));
    decSox.push_back(secondsOf([&] {
      if (!sh("sox -t amr-nb '" + ours.string() + "' -b 16 '" + soxWav.string() + "'")) {
        fail("sox could not decode");
      }
    }));
    decBare.push_back(secondsOf([&] { bareDecode(bareAmr, barePcm); }));
  }
  if (oursFrames != 3000 || decodedFrames != 3000 || bareFrames != 3000) { fail("expected 3,000 frames"); }

  auto row = [](const char* what, double oursT, double soxT, double bareT) {
    std::printf(
        "%-10s ours %7.1f ms (RTF %.4f) | sox %7.1f ms (RTF %.4f) | bare %7.1f ms (RTF %.4f) | "
        "ours/sox %.2f  ours/bare %.2f\n",
        what, oursT * 1e3, oursT / kSeconds, soxT * 1e3, soxT / kSeconds, bareT * 1e3, bareT / kSeconds, oursT / soxT,
        oursT / bareT);
  };
  std::printf("60 s of 8 kHz speech, 3,000 frames; medians of %d rounds\n", kRounds);
  row("WAV->AMR", median(encOurs), median(encSox), median(encBare));
  row("AMR->WAV", median(decOurs), median(decSox), median(decBare));
  fs::remove_all(dir);
  return 0;
}
