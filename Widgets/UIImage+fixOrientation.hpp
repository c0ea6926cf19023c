#pragma once

#include "Platform/ui/Image.hpp"

/// Photos made upright for sending, and images turned by an angle.
namespace fixOrientation {

// The same image when its orientation is already up (or it is null); otherwise a new
// upright image of the image's size in points, at scale 1 (one pixel per point).
ui::ImagePtr fixOrientation(const ui::ImagePtr& image);
// The image turned clockwise by `degrees` on a canvas just large enough for it, at
// scale 1; null for a null image.
ui::ImagePtr imageRotatedByDegrees(const ui::ImagePtr& image, double degrees);

}  // namespace fixOrientation
