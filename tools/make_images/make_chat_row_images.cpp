// Draws the chat rows' images (bubble backgrounds, voice frames, picture fallbacks, the
// video play button, the location preview, the resend mark and the default avatar) into
// Resources/. Run once by hand after changing a drawing; the images are committed.
//
//   make_chat_row_images RESOURCES_DIR
//
// Built when configured with -DVRQ_IMAGE_TOOLS=ON (CI does, so it keeps compiling).
#include "Platform/ui/Color.hpp"
#include "Platform/ui/ImageContext.hpp"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

using ui::Color;
using ui::ImageContext;
using ui::Point;
using ui::Rect;
using ui::Size;

// Set once by main before any drawing; draw joins each file name to it.
std::filesystem::path gOut;

const Color kSentBubble = Color::fromRGB(0xA0, 0xE7, 0x5A);
const Color kSentBorder = Color::fromRGB(0x8C, 0xCB, 0x4E);
const Color kReceivedBubble = Color::white();
const Color kReceivedBorder = Color::fromRGB(0xD6, 0xD6, 0xD6);
const Color kWaveGrey = Color::fromRGB(0x55, 0x55, 0x55);

// Sizes and coordinates are in points, and at scale 2 each point is two pixels, so a {40, 50}
// image comes out 80 by 100 pixels, as the @2x in the file names says. An existing file of the
// same name is overwritten.
void draw(const std::string& file, Size size, const std::function<void(ImageContext&)>& paint) {
  ImageContext context(size, /*opaque=*/false, /*scale=*/2);
  paint(context);
  // PNG data holds zero bytes and newline bytes: binary mode keeps them untranslated, and the
  // write below goes by the string's size, not up to a terminator.
  std::ofstream out(gOut / file, std::ios::binary);
  const std::string bytes = context.image()->pngData();
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::printf("%s\n", (gOut / file).c_str());
}

// A rounded body with the arrow on the avatar's side, 16 points below the top, so that
// the caps (left 5 or 35, top 35) keep the arrow and the corners.
void bubble(ImageContext& c, Size size, bool arrowRight, const Color& fill, const Color& border) {
  const double arrow = 5;
  const double radius = 6;
  // The half points centre the 1-point border inside the image: a stroke along x = 0.5 covers 0 to
  // 1. For the 40-point sent bubble the body runs from 0.5 to 34.5 and the arrow's tip is at 39.5.
  const double left = arrowRight ? 0.5 : arrow + 0.5;
  const double right = arrowRight ? size.width - arrow - 0.5 : size.width - 0.5;
  const double top = 0.5;
  const double bottom = size.height - 0.5;
  const double tipY = 20;
  cairo_t* cr = c.cairo();
  cairo_new_path(cr);
  // The outline runs clockwise from the top left, since cairo's angles grow clockwise with y
  // pointing down. Each arc draws a straight line from the point before it, which makes the sides,
  // so the arrow's points must come in path order: downwards on the right side, upwards on the
  // left.
  cairo_arc(cr, left + radius, top + radius, radius, M_PI, 1.5 * M_PI);
  cairo_arc(cr, right - radius, top + radius, radius, 1.5 * M_PI, 2 * M_PI);
  if (arrowRight) {
    cairo_line_to(cr, right, tipY - 5);
    cairo_line_to(cr, size.width - 0.5, tipY);
    cairo_line_to(cr, right, tipY + 5);
  }
  cairo_arc(cr, right - radius, bottom - radius, radius, 0, 0.5 * M_PI);
  cairo_arc(cr, left + radius, bottom - radius, radius, 0.5 * M_PI, M_PI);
  if (!arrowRight) {
    cairo_line_to(cr, left, tipY + 5);
    cairo_line_to(cr, 0.5, tipY);
    cairo_line_to(cr, left, tipY - 5);
  }
  cairo_close_path(cr);
  cairo_set_source_rgba(cr, fill.r, fill.g, fill.b, fill.a);
  // Preserving keeps the path for the border's stroke, which goes over the fill's edge; a plain
  // fill would clear it.
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, border.r, border.g, border.b, border.a);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// A speaker dot with `arcs` sound waves, opening to the right or the left.
void voiceFrame(ImageContext& c, int arcs, bool openLeft) {
  cairo_t* cr = c.cairo();
  const double cx = openLeft ? 19 : 6;
  const double cy = 12.5;
  // A quarter turn around the opening direction: 135 to 225 degrees faces left, -45 to 45 faces
  // right.
  const double from = openLeft ? M_PI * 0.75 : -M_PI * 0.25;
  const double to = openLeft ? M_PI * 1.25 : M_PI * 0.25;
  cairo_set_source_rgba(cr, kWaveGrey.r, kWaveGrey.g, kWaveGrey.b, 1);
  cairo_new_path(cr);
  // Starting at the centre turns the arc into a filled wedge of radius 4.
  cairo_move_to(cr, cx, cy);
  cairo_arc(cr, cx, cy, 4, from, to);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_set_line_width(cr, 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The waves have radii 9, 14 and 19. With no arcs the loop is skipped and just the dot remains.
  for (int i = 1; i <= arcs; ++i) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, 4 + 5.0 * i, from, to);
    cairo_stroke(cr);
  }
}

void chatRowImages() {
  draw("chat_sender_bg@2x.png", {40, 50}, [](ImageContext& c) {
    bubble(c, {40, 50}, /*arrowRight=*/true, kSentBubble, kSentBorder);
  });
  draw("chat_receiver_bg@2x.png", {50, 50}, [](ImageContext& c) {
    bubble(c, {50, 50}, /*arrowRight=*/false, kReceivedBubble, kReceivedBorder);
  });
  // Frame i has i waves, from the bare dot to all three. The two name patterns differ: the
  // receiver's has no underscore before the number.
  for (int i = 0; i < 4; ++i) {
    draw("chat_sender_audio_playing_00" + std::to_string(i) + "@2x.png", {25, 25},
         [i](ImageContext& c) { voiceFrame(c, i, /*openLeft=*/true); });
    draw("chat_receiver_audio_playing00" + std::to_string(i) + "@2x.png", {25, 25},
         [i](ImageContext& c) { voiceFrame(c, i, /*openLeft=*/false); });
  }
  draw("chat_sender_audio_playing_full@2x.png", {25, 25}, [](ImageContext& c) { voiceFrame(c, 3, true); });
  draw("chat_receiver_audio_playing_full@2x.png", {25, 25}, [](ImageContext& c) { voiceFrame(c, 3, false); });

  draw("imageDownloadFail@2x.png", {120, 120}, [](ImageContext& c) {
    c.fillRoundedRect(Rect(0, 0, 120, 120), 4, Color::fromRGB(0xE4, 0xE4, 0xE4));
    cairo_t* cr = c.cairo();
    cairo_set_source_rgb(cr, 0.62, 0.62, 0.62);
    cairo_set_line_width(cr, 3);
    cairo_rectangle(cr, 30, 36, 60, 46);
    cairo_stroke(cr);
    cairo_move_to(cr, 34, 78);
    cairo_line_to(cr, 52, 56);
    cairo_line_to(cr, 64, 68);
    cairo_line_to(cr, 72, 60);
    cairo_line_to(cr, 86, 78);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_arc(cr, 76, 48, 5, 0, 2 * M_PI);
    cairo_fill(cr);
    // The crack of a picture that did not arrive.
    cairo_set_source_rgb(cr, 0.9, 0.3, 0.3);
    // Runs from y 30 to 88, past the frame's 36 to 82 at both ends, with the line width of 3 still
    // set from the frame.
    cairo_move_to(cr, 60, 30);
    cairo_line_to(cr, 54, 50);
    cairo_line_to(cr, 64, 60);
    cairo_line_to(cr, 56, 88);
    cairo_stroke(cr);
  });

  draw("chat_video_play@2x.png", {50, 50}, [](ImageContext& c) {
    cairo_t* cr = c.cairo();
    cairo_arc(cr, 25, 25, 23, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The corners average to (25, 25), so the triangle's centre of mass sits on the circle's
    // centre. It is filled with the white left from the ring.
    cairo_move_to(cr, 19, 14);
    cairo_line_to(cr, 37, 25);
    cairo_line_to(cr, 19, 36);
    cairo_close_path(cr);
    cairo_fill(cr);
  });

  draw("chat_location_preview@2x.png", {95, 95}, [](ImageContext& c) {
    // Painted from back to front: the streets cross the park and the river, and the
    // half-transparent band at the end darkens whatever lies under it.
    cairo_t* cr = c.cairo();
    c.fillRoundedRect(Rect(0, 0, 95, 95), 4, Color::fromRGB(0xEE, 0xEA, 0xDF));
    cairo_set_source_rgb(cr, 0.78, 0.9, 0.72);  // a park
    cairo_rectangle(cr, 12, 12, 28, 22);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.66, 0.82, 0.95);  // a river
    cairo_move_to(cr, 60, 0);
    cairo_curve_to(cr, 52, 30, 80, 45, 70, 95);
    cairo_line_to(cr, 80, 95);
    cairo_curve_to(cr, 90, 45, 62, 30, 70, 0);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);  // streets
    cairo_set_line_width(cr, 4);
    // Two separate lines in one path; the second move_to keeps them from being joined.
    cairo_move_to(cr, 0, 44);
    cairo_line_to(cr, 95, 40);
    cairo_move_to(cr, 30, 0);
    cairo_line_to(cr, 36, 95);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.91, 0.3, 0.24);  // the pin
    // The head's upper half and the point at (47, 48) are one shape. Its straight sides cut inside
    // the circle, so the lower half is filled separately to make the head round.
    cairo_arc(cr, 47, 30, 8, M_PI, 2 * M_PI);
    cairo_line_to(cr, 47, 48);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_arc(cr, 47, 30, 8, 0, M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_arc(cr, 47, 30, 3, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);  // the address band
    // From y 62 to the bottom edge at 95, which leaves the pin's point 14 points clear above it.
    cairo_rectangle(cr, 0, 62, 95, 33);
    cairo_fill(cr);
  });

  draw("messageSendFail@2x.png", {20, 20}, [](ImageContext& c) {
    cairo_t* cr = c.cairo();
    cairo_arc(cr, 10, 10, 9, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.93, 0.26, 0.21);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // An exclamation mark centred on x = 10: the bar ends at y 12 and the dot starts at 13.5.
    cairo_rectangle(cr, 9, 4.5, 2, 7.5);
    cairo_fill(cr);
    cairo_arc(cr, 10, 14.8, 1.3, 0, 2 * M_PI);
    cairo_fill(cr);
  });

  draw("chatListCellHead@2x.png", {40, 40}, [](ImageContext& c) {
    cairo_t* cr = c.cairo();
    c.fillRoundedRect(Rect(0, 0, 40, 40), 3, Color::fromRGB(0xC8, 0xCD, 0xD3));
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_arc(cr, 20, 15, 7, 0, 2 * M_PI);
    cairo_fill(cr);
    // The shoulders: the curve peaks at y 29.5, below the head, which ends at 22, and the bottom
    // edge cuts it off flat.
    cairo_move_to(cr, 6, 40);
    cairo_curve_to(cr, 7, 26, 33, 26, 34, 40);
    cairo_close_path(cr);
    cairo_fill(cr);
  });
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument is taken; otherwise nothing is drawn and the exit code is 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_chat_row_images RESOURCES_DIR\n");
    return 2;
  }
  gOut = argv[1];
  chatRowImages();
  return 0;
}
