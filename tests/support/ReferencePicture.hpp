#pragma once

#include "Platform/ui/Image.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ui {
class View;
}  // namespace ui

namespace ui::test {

/// Every picture a test draws is compared with a reference a person has looked at:
/// tests/references/<test binary>/<file name>, kept at one pixel per point (a picture drawn
/// at scale 2 is halved first, by the same drawing each time) so that the set stays small
/// and a shift of half a point still shows. A pixel differs when a channel moves by more
/// than kReferenceChannelTolerance; up to kReferenceDifferentPixels may differ
/// (anti-aliasing). On a mismatch the picture drawn and a difference image (differing
/// pixels red over a faded copy of the reference) go to picture-diffs/<test binary>/ beside
/// the test binary. With VRQ_UPDATE_REFERENCES=1 in the environment the picture becomes the
/// reference instead (scripts/update-references).
inline constexpr int kReferenceChannelTolerance = 24;
inline constexpr int kReferenceDifferentPixels = 16;

// Compares `picture` with the reference named `fileName` (a file name, no folders).
::testing::AssertionResult matchesReference(const Image& picture, const std::string& fileName);

// The picture of `view` at `scale` written to `path` (for a person to look at) and
// compared with the reference named after the path's file name; a failed write or a
// mismatch fails the test. Answers whether the file was written.
bool writePicture(View& view, const std::filesystem::path& path, double scale = 2);
// The same for a picture already drawn.
bool writePicture(const ImagePtr& picture, const std::filesystem::path& path);

}  // namespace ui::test
