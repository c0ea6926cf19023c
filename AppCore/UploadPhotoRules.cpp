/*
 * Decides by fixed thresholds how far a photo is shrunk and how hard its JPEG is recompressed;
 * plain arithmetic with no state.
 */
#include "AppCore/UploadPhotoRules.hpp"

namespace upload {
namespace {

constexpr double kTallLimit = 1136;
constexpr double kShortLimit = 960;
constexpr double kNarrowWidth = 640;
constexpr size_t kUnit = 1024;

}  // namespace

std::optional<ui::Size> scaledPhotoSize(ui::Size size, bool tallScreen) {
  double w = size.width;
  double h = size.height;
  double limit = tallScreen ? kTallLimit : kShortLimit;
  if (w > h) {
    if (w > 2 * h) {  // wide panorama: only its short side is limited, to 1136 on every screen
      // 4000 x 1500 becomes about 3029 x 1136, so the long side may stay above the limit.
      if (h > kTallLimit) { return ui::Size{w * kTallLimit / h, kTallLimit}; }
      return std::nullopt;
    }
    if (w > limit) { return ui::Size{limit, h * limit / w}; }  // landscape
    return std::nullopt;
  }
  // Also keeps a zero width away from the divisions below.
  if (w < kNarrowWidth) { return std::nullopt; }                           // narrow portraits are never scaled
  if (h > 2 * w) { return ui::Size{kNarrowWidth, h * kNarrowWidth / w}; }  // tall panorama
  if (h > limit) { return ui::Size{w * limit / h, limit}; }                // portrait and square
  return std::nullopt;
}

size_t jpegTargetLength(size_t length) {
  if (length <= 600 * kUnit) { return 200 * kUnit; }
  if (length <= 1000 * kUnit) { return 300 * kUnit; }
  if (length <= 2000 * kUnit) { return 400 * kUnit; }
  if (length <= 3000 * kUnit) { return 800 * kUnit; }
  if (length <= 4000 * kUnit) { return 1200 * kUnit; }
  // Above 4000 units the target falls back to the smallest one.
  return 200 * kUnit;
}

double jpegRecompressionQuality(size_t length) {
  if (length == 0) { return 1; }
  // 500 units give 200 / 500 = 0.4; 100 units give 2. Zero was answered above to avoid dividing by
  // it.
  return static_cast<double>(jpegTargetLength(length)) / static_cast<double>(length);
}

}  // namespace upload
