// Draws the app's own launch, guide, tab, overlay, bar, calendar, badge, sign-in, mine-tab, dealer-shop,
// price-chart, order-screen, cart, community and chat images into Resources/.
// Run once by hand after changing a drawing; the images are committed.
//
//   make_images RESOURCES_DIR
//
// Built when configured with -DVRQ_IMAGE_TOOLS=ON (CI does, so it keeps compiling).
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/Renderer.hpp"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using ui::Color;
using ui::ImageContext;
using ui::Point;
using ui::Rect;
using ui::Size;

// Shared by all the drawing code through save(), which puts each file under it. main() sets it
// once from the command line before the first drawing; until then it is an empty path, and files
// would land in the current directory.
std::filesystem::path gOut;

const Color kTheme = Color::fromRGB(0x25, 0xAC, 0xDF);
const Color kOrange = Color::fromRGB(0xFE, 0x94, 0x00);
const Color kGrey = Color::fromRGB(146, 146, 146);

// Encodes the finished image and replaces any file of the same name. JPEG output has no
// transparency, so the callers that ask for it first cover their whole canvas with a gradient. The
// contexts are created with a scale of 2, which matches the @2x in the file names, so the
// coordinates in the drawing code are points, not pixels.
void save(const ui::ImagePtr& image, const std::string& file, bool jpeg = false) {
  // Binary mode keeps the bytes as encoded. In text mode some platforms would rewrite line-end
  // bytes and corrupt the image.
  std::ofstream out(gOut / file, std::ios::binary);
  const std::string bytes = jpeg ? image->jpegData(0.9) : image->pngData();
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::printf("%s\n", (gOut / file).c_str());
}

// Draws words through an off-screen label instead of cairo's text calls, so fonts and wrapping
// come from the ui library. The words are centred across `rect`; callers set the vertical position
// by choosing the rectangle's y and height.
void text(ImageContext& context, const std::string& words, const Rect& rect, double size, const Color& color,
          bool bold = false) {
  auto label = ui::Label::create(Rect(0, 0, rect.width(), rect.height()));
  label->setText(words);
  label->setFont(bold ? ui::Font::boldSystem(size) : ui::Font::system(size));
  label->setTextColor(color);
  label->setTextAlignment(ui::TextAlignment::center);
  // Zero lifts the limit on the number of lines. The section bodies of the about page need it,
  // since one of them contains a line break and the others are longer than their box is wide.
  label->setNumberOfLines(0);
  label->setBackgroundColor(Color::clear());
  context.saveState();
  // The label itself sits at (0, 0), so the context is moved to the target corner instead. The
  // save and restore around it keep this shift from moving whatever the caller draws next.
  context.translate(rect.x(), rect.y());
  ui::Renderer::renderInContext(*label, context);
  context.restoreState();
}

// Paints a top-to-bottom blend over the given size, starting at the context's origin. It covers
// anything drawn there before, so callers use it as their first layer. The alpha of both colours
// is ignored, because the stops are set with RGB only.
void verticalGradient(ImageContext& context, Size size, const Color& top, const Color& bottom) {
  cairo_t* cr = context.cairo();
  // The gradient line runs straight down from y = 0 to the full height, so the colour depends on y
  // alone and the x values can stay 0.
  cairo_pattern_t* pattern = cairo_pattern_create_linear(0, 0, 0, size.height);
  cairo_pattern_add_color_stop_rgb(pattern, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(pattern, 1, bottom.r, bottom.g, bottom.b);
  cairo_rectangle(cr, 0, 0, size.width, size.height);
  cairo_set_source(cr, pattern);
  cairo_fill(cr);
  // cairo_set_source took its own reference to the pattern, so this gives up just the one held
  // here. Without it each call would leak a pattern.
  cairo_pattern_destroy(pattern);
}

// A simple car seen from the side, `width` wide, its top left at `origin`.
void car(ImageContext& context, Point origin, double width, const Color& body, const Color& wheels) {
  // All vertical measures are fractions of this height, so the car keeps its shape at any width. A
  // width of 140 gives h = 58.8. The drawing runs from 0.05 h at the roof to 0.96 h under the
  // wheels, which matters when standing the car on a line.
  const double h = width * 0.42;
  context.setFillColor(body);
  // The body covers 0.38 h to 0.80 h. The cabin drawn next reaches down to 0.40 h, so the two
  // overlap slightly and show no gap between them.
  context.fillRoundedRect(Rect(origin.x, origin.y + h * 0.38, width, h * 0.42), h * 0.12, body);
  context.beginPath();
  context.moveTo({origin.x + width * 0.2, origin.y + h * 0.4});
  context.addLineTo({origin.x + width * 0.32, origin.y + h * 0.05});
  context.addLineTo({origin.x + width * 0.68, origin.y + h * 0.05});
  context.addLineTo({origin.x + width * 0.82, origin.y + h * 0.4});
  context.closePath();
  context.fillPath();
  context.setFillColor(wheels);
  // The wheel centres lie at a quarter and three quarters of the width, 0.79 h down. They are
  // drawn after the body because they overlap its lower edge; callers often pass the background
  // colour so that the wheels look cut out.
  for (double x : {0.25, 0.75}) {
    context.beginPath();
    context.addEllipseInRect(Rect(origin.x + width * x - h * 0.17, origin.y + h * 0.62, h * 0.34, h * 0.34));
    context.fillPath();
  }
}

// The drawing is placed relative to 36% of the height, so one function serves both screen sizes.
// At 480 points the car starts at y = 172.8 and the title at 252.8; at 568 points they move to
// about 204.5 and 284.5.
void launchImage(const std::string& file, Size size) {
  ImageContext context(size, true, 2);
  verticalGradient(context, size, kTheme, Color::fromRGB(0x12, 0x5E, 0x8C));
  car(context, {size.width / 2 - 70, size.height * 0.36}, 140, Color::white(), Color::fromRGB(0x12, 0x5E, 0x8C));
  text(context, "路骁会", Rect(0, size.height * 0.36 + 80, size.width, 44), 32, Color::white(), true);
  text(context, "买车 · 车险 · 保养 · 车友", Rect(0, size.height * 0.36 + 128, size.width, 24), 15,
       Color::fromWhite(1, 0.85));
  save(context.image(), file);
}

// Draws one of five guide pages that share a layout and differ in words and colours. `page` counts
// from 1 and must stay within 1 to 5, as it picks the table row directly.
void guideImage(int page) {
  struct Page {
    const char* title;
    const char* line;
    Color top;
    Color bottom;
  };
  const Page pages[] = {
      {"附近经销商", "地图上找到身边的4S店与报价", kTheme, Color::fromRGB(0x1B, 0x7F, 0xB0)},
      {"买车更省心", "车价、车险、保养一站比较", Color::fromRGB(0x2E, 0xB8, 0x8A), Color::fromRGB(0x1C, 0x85, 0x63)},
      {"车险与保养", "价格走势一目了然", kOrange, Color::fromRGB(0xD9, 0x6C, 0x00)},
      {"车友圈", "结识同城同需求的车友", Color::fromRGB(0x8E, 0x5C, 0xD9), Color::fromRGB(0x5F, 0x3A, 0xA6)},
      {"欢迎来到路骁会", "", Color::fromRGB(0x25, 0x3B, 0x55), Color::fromRGB(0x12, 0x1E, 0x2E)},
  };
  // The table counts from 0 and the pages from 1, so page 1 reads pages[0]. A new page needs a new
  // row here, a longer dot row below and a higher limit in main()'s loop.
  const Page& p = pages[page - 1];
  const Size size{320, 568};
  ImageContext context(size, true, 2);
  verticalGradient(context, size, p.top, p.bottom);
  context.beginPath();
  // A faint disc centred at (160, 210) behind the car. It has to be filled before car() is called,
  // or its translucent white would lie over the car.
  context.addEllipseInRect(Rect(70, 120, 180, 180));
  context.setFillColor(Color::fromWhite(1, 0.15));
  context.fillPath();
  car(context, {100, 180}, 120, Color::white(), p.bottom);
  text(context, p.title, Rect(0, 340, size.width, 40), 26, Color::white(), true);
  text(context, p.line, Rect(20, 388, size.width - 40, 24), 15, Color::fromWhite(1, 0.85));
  // The page dots stand 16 points apart, at x = 122, 138, 154, 170 and 186. The one for the
  // current page is solid white and the other four are at 40%.
  for (int i = 0; i < 5; ++i) {
    context.beginPath();
    context.addEllipseInRect(Rect(size.width / 2 - 38 + i * 16, 430, 8, 8));
    context.setFillColor(Color::fromWhite(1, i == page - 1 ? 1 : 0.4));
    context.fillPath();
  }
  if (page == 5) {
    // The start button's face; the button itself is invisible (150 × 35 at y = 568 − 72).
    const Rect button((size.width - 150) / 2, size.height - 72, 150, 35);
    // The radius is half of the height of 35, which turns both ends into half circles. With the
    // size of 320 × 568 the face lies at x = 85, y = 496.
    context.fillRoundedRect(button, 17.5, kOrange);
    text(context, "立即体验", Rect(button.x(), button.y() + 6, button.width(), 24), 16, Color::white(), true);
  }
  save(context.image(), "guide" + std::to_string(page) + "@2x.jpg", /*jpeg=*/true);
}

// Sets fill colour, stroke colour and line width before it calls `icon`, so the icon functions
// contain shapes but no colours. That lets main() make the normal and the selected image of a tab
// from the same function. Icons should stay above y = 28, where the caption begins.
void tabImage(const std::string& file, const std::string& name, const Color& color,
              const std::function<void(ImageContext&)>& icon) {
  ImageContext context({48, 44}, false, 2);
  context.setFillColor(color);
  context.setStrokeColor(color);
  context.setLineWidth(2);
  icon(context);
  text(context, name, Rect(0, 28, 48, 16), 11, color);
  save(context.image(), file);
}

// One closed outline makes both roof and walls: the eaves at x = 12 and 36 stick out 3 points
// beyond the walls at 15 and 33. The door is filled with the colour the caller has set, as no
// colour is chosen here.
void homeIcon(ImageContext& c) {
  c.beginPath();
  c.moveTo({24, 3});
  c.addLineTo({36, 13});
  c.addLineTo({33, 13});
  c.addLineTo({33, 25});
  c.addLineTo({15, 25});
  c.addLineTo({15, 13});
  c.addLineTo({12, 13});
  c.closePath();
  c.strokePath();
  c.fillRect(Rect(21, 17, 6, 8));
}

// The bubble is an outline while its tail is solid. The tail starts at y = 19, inside the ellipse
// that ends at y = 22, so the two join without a gap. The three dots begin at x = 17.5, 23 and
// 28.5.
void messageIcon(ImageContext& c) {
  c.beginPath();
  c.addEllipseInRect(Rect(12, 4, 24, 18));
  c.strokePath();
  c.beginPath();
  c.moveTo({17, 19});
  c.addLineTo({14, 26});
  c.addLineTo({22, 21});
  c.closePath();
  c.fillPath();
  for (int i = 0; i < 3; ++i) {
    c.beginPath();
    c.addEllipseInRect(Rect(17.5 + i * 5.5, 11.5, 3, 3));
    c.fillPath();
  }
}

// A single open line draws handle, basket and rim. It ends at (16, 9), where it meets the slanted
// post between (15, 5) and (18, 19), so the basket looks closed without closePath(), which would
// add an unwanted line back to the handle.
void cartIcon(ImageContext& c) {
  c.beginPath();
  c.moveTo({10, 5});
  c.addLineTo({15, 5});
  c.addLineTo({18, 19});
  c.addLineTo({34, 19});
  c.addLineTo({37, 9});
  c.addLineTo({16, 9});
  c.strokePath();
  for (double x : {19.0, 31.0}) {
    c.beginPath();
    c.addEllipseInRect(Rect(x - 2.5, 21, 5, 5));
    c.fillPath();
  }
}

void mineIcon(ImageContext& c) {
  c.beginPath();
  c.addEllipseInRect(Rect(18.5, 3, 11, 11));
  c.strokePath();
  c.beginPath();
  // With y growing downwards, an arc from pi to 2 pi passes its top at 3/2 pi. The shoulders
  // therefore peak at y = 17, three points under the head, and end level at y = 27, just above the
  // caption's box.
  c.addArc({24, 27}, 10, M_PI, 2 * M_PI, true);
  c.strokePath();
}

void backArrow() {
  ImageContext context({20, 30}, false, 2);
  context.setStrokeColor(Color::white());
  context.setLineWidth(2.5);
  context.beginPath();
  context.moveTo({11, 7});
  context.addLineTo({3, 15});
  context.addLineTo({11, 23});
  context.strokePath();
  save(context.image(), "ic_arrow_left_white@2x.png");
}

// The background of the login screen and of the need overlay (both ask for
// "loginbg.jpg"), so it carries no words of either: a dark blue night with a road
// running into the distance.
void loginBackground() {
  // The layers go from back to front: night gradient, road, dashes, glow. The later ones are
  // translucent, so they tint what lies beneath and would vanish if the opaque gradient came after
  // them.
  const Size size{320, 568};
  ImageContext context(size, true, 2);
  verticalGradient(context, size, Color::fromRGB(0x16, 0x2B, 0x45), Color::fromRGB(0x08, 0x10, 0x1A));
  cairo_t* cr = context.cairo();
  // The road: a wedge from the bottom edge to a vanishing point, with a dashed middle line.
  cairo_move_to(cr, 60, size.height);
  // The wedge narrows from 200 points at the bottom edge (60 to 260) to 12 points at the horizon,
  // y = 300. Both ends are centred on x = 160, the line the dashes follow.
  cairo_line_to(cr, 154, 300);
  cairo_line_to(cr, 166, 300);
  cairo_line_to(cr, 260, size.height);
  cairo_close_path(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.05);
  cairo_fill(cr);
  for (int i = 0; i < 7; ++i) {
    const double t0 = 0.08 + i * 0.14;
    const double t1 = t0 + 0.07;
    // Squaring t bunches the dashes near the horizon, which gives the perspective. The first runs
    // from t = 0.08 to 0.15, about y = 301.7 to 306.0, barely 4 points long. The last runs from
    // 0.92 to 0.99, about y = 527 to 563, some 36 points long.
    const double y0 = 300 + (size.height - 300) * t0 * t0;
    const double y1 = 300 + (size.height - 300) * t1 * t1;
    // Each move starts a separate piece of the same path, so the seven dashes are stroked together
    // after the loop with one width and colour.
    cairo_move_to(cr, 160, y0);
    cairo_line_to(cr, 160, y1);
  }
  cairo_set_line_width(cr, 2);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
  cairo_stroke(cr);
  // A glow on the horizon.
  cairo_pattern_t* glow = cairo_pattern_create_radial(160, 300, 0, 160, 300, 180);
  // The colour stays the same and just the alpha falls to 0 at the radius of 180. Fading to
  // nothing avoids a visible rim where the circle ends.
  cairo_pattern_add_color_stop_rgba(glow, 0, 0.15, 0.67, 0.87, 0.28);
  cairo_pattern_add_color_stop_rgba(glow, 1, 0.15, 0.67, 0.87, 0);
  // The rectangle covers y = 120 to 480, exactly 180 points above and below the glow's centre at
  // 300. The circle is wider than the image, so the full width is filled.
  cairo_rectangle(cr, 0, 120, size.width, 360);
  cairo_set_source(cr, glow);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);
  save(context.image(), "loginbg@2x.jpg", /*jpeg=*/true);
}

// The terms check box of the account forms: an empty rounded square and a ticked one.
void checkBox(const std::string& file, bool ticked) {
  const Size size{16, 16};
  ImageContext context(size, false, 2);
  if (ticked) {
    // Ticked and empty boxes have the same outer shape, so swapping the two images does not make
    // the box jump.
    context.fillRoundedRect(Rect(0.5, 0.5, 15, 15), 3, kTheme);
    context.setStrokeColor(Color::white());
    context.setLineWidth(2);
    context.beginPath();
    context.moveTo({4, 8.5});
    context.addLineTo({7, 11.5});
    context.addLineTo({12.5, 5});
    context.strokePath();
  } else {
    context.fillRoundedRect(Rect(0.5, 0.5, 15, 15), 3, Color::fromRGB(200, 200, 200));
    // The frame is not stroked: a white box is laid on a grey one that is 1 point larger on each
    // side. The inner radius is 2 instead of 3 so that the ring keeps its thickness round the
    // corners.
    context.fillRoundedRect(Rect(1.5, 1.5, 13, 13), 2, Color::white());
  }
  save(context.image(), file);
}

// The round counterpart of checkBox(), using circles in the same way. When not ticked, a white
// disc of 15 points on a grey one of 18 leaves a ring 1.5 points wide.
void agreeBox(const std::string& file, bool ticked) {
  ImageContext context({20, 20}, false, 2);
  context.beginPath();
  context.addEllipseInRect(Rect(1, 1, 18, 18));
  context.setFillColor(ticked ? kTheme : Color::fromRGB(200, 200, 200));
  context.fillPath();
  // Starts a fresh path for both branches, so that neither the tick's stroke nor the white fill
  // picks up the outer disc again.
  context.beginPath();
  if (ticked) {
    context.setStrokeColor(Color::white());
    context.setLineWidth(2);
    context.moveTo({5.5, 10.5});
    context.addLineTo({9, 14});
    context.addLineTo({15, 6.5});
    context.strokePath();
  } else {
    context.addEllipseInRect(Rect(2.5, 2.5, 15, 15));
    context.setFillColor(Color::white());
    context.fillPath();
  }
  save(context.image(), file);
}

void accountImages() {
  loginBackground();
  checkBox("chooseBg@2x.png", /*ticked=*/true);
  checkBox("unChooseBg@2x.png", /*ticked=*/false);
  // The first registration's terms box: round, 20 points.
  agreeBox("agreed@2x.png", /*ticked=*/true);
  agreeBox("agree@2x.png", /*ticked=*/false);
}

// Paints a 58-point disc and lets `glyph` draw on top of it. Unlike tabImage(), it leaves the
// disc's own colour as the fill colour, so a glyph has to set its colours first or it would be
// invisible against the disc.
void needImage(const std::string& file, const Color& color, const std::function<void(ImageContext&)>& glyph) {
  ImageContext context({60, 60}, false, 2);
  context.beginPath();
  context.addEllipseInRect(Rect(1, 1, 58, 58));
  context.setFillColor(color);
  context.fillPath();
  glyph(context);
  save(context.image(), file);
}

// A bar button background: a rounded pill whose right 15 points hold the arrow
// when there is one; the caps (left 5, right 15) keep both ends when it stretches.
void navTopButton(const std::string& file, bool highlighted, bool arrow) {
  ImageContext context({34, 30}, false, 2);
  // A pressed button answers in two ways: its fill gets brighter, from 18% to 35% white, while the
  // arrow, where there is one, dims to 70%.
  const Color fill = Color::fromWhite(1, highlighted ? 0.35 : 0.18);
  context.fillRoundedRect(Rect(0.5, 2.5, 33, 25), 5, fill);
  if (arrow) {
    context.setStrokeColor(Color::fromWhite(1, highlighted ? 0.7 : 1));
    context.setLineWidth(1.5);
    context.beginPath();
    // The arrow spans x = 23 to 28. The right cap begins at x = 34 − 15 = 19, so the arrow lies
    // wholly inside it and is not distorted when the middle stretches.
    context.moveTo({23, 10});
    context.addLineTo({28, 15});
    context.addLineTo({23, 20});
    context.strokePath();
  }
  save(context.image(), file);
}

// The placeholder frame: light grey with a thin border, stretched with 5-point caps.
void pictureBackground() {
  ImageContext context({20, 20}, true, 2);
  context.fillRoundedRect(Rect(0, 0, 20, 20), 0, Color::fromRGB(0xD6, 0xD6, 0xD6));
  // Leaves a 1-point border of the darker grey. Because that is thinner than the 5-point caps, the
  // border keeps its thickness when the image is stretched.
  context.fillRoundedRect(Rect(1, 1, 18, 18), 0, Color::fromRGB(0xEE, 0xEE, 0xEE));
  save(context.image(), "default_picture_bg@2x.png");
}

// The placeholder picture shown while a car or news image loads.
void pictureCrossbeam() {
  const Size size{98, 76};
  ImageContext context(size, false, 2);
  // The car starts 19 points from the left and is 60 wide, which leaves 19 points on the right of
  // the 98-point canvas as well.
  car(context, {19, 22}, 60, Color::fromRGB(0xC8, 0xC8, 0xC8), Color::fromRGB(0xB0, 0xB0, 0xB0));
  save(context.image(), "default_picture_crossbeam@2x.png");
}

// The pull-down header's backdrop: a pale blue-grey, a shade darker at the bottom edge
// where the list's content meets it. Stretched over the whole header.
void refreshBackground() {
  const Size size{32, 64};
  ImageContext context(size, true, 2);
  verticalGradient(context, size, Color::fromRGB(226, 231, 237), Color::fromRGB(214, 221, 229));
  // This line has to follow the gradient, which covers the whole canvas and would paint over it.
  context.fillRoundedRect(Rect(0, size.height - 1, size.width, 1), 0, Color::fromRGB(196, 205, 216));
  save(context.image(), "bg_refresh_dark@2x.png");
}

// The pull-down header's arrow, pointing up: the header turns it half a turn (pointing
// down, "pull") and back (pointing up, "release").
void refreshArrow() {
  const Size size{16, 40};
  const Color color = Color::fromRGB(87, 108, 137);
  ImageContext context(size, false, 2);
  // The shaft starts at y = 12 and the head's base is at y = 13. The 1-point overlap prevents a
  // hairline between them when the edges are smoothed.
  context.fillRoundedRect(Rect(6, 12, 4, 27), 1, color);
  context.setFillColor(color);
  context.beginPath();
  context.moveTo({8, 1});
  context.addLineTo({15, 13});
  context.addLineTo({1, 13});
  context.closePath();
  context.fillPath();
  save(context.image(), "refresh_arrow_light@2x.png");
}

// The calendar's month arrows and the badge background.
void calendarArrow(const std::string& file, bool pointsLeft) {
  ImageContext context({20, 20}, false, 2);
  context.setStrokeColor(Color::fromRGB(50, 50, 50));
  context.setLineWidth(2);
  context.beginPath();
  // The right arrow is the left one mirrored about the middle, x = 10: the tip moves from 6 to 14
  // and the open ends from 13 to 7. A change to one pair needs the matching change to the other.
  const double tip = pointsLeft ? 6 : 14;
  const double back = pointsLeft ? 13 : 7;
  context.moveTo({back, 3});
  context.addLineTo({tip, 10});
  context.addLineTo({back, 17});
  context.strokePath();
  save(context.image(), file);
}

// A red fill, a touch lighter at the top; the badge stretches it and rounds the corners.
void badgeBackground() {
  const Size size{18, 18};
  ImageContext context(size, false, 2);
  // The fill goes right into the corners, with no rounding here. Rounding it in the image as well
  // would show once the badge stretches the picture.
  verticalGradient(context, size, Color::fromRGB(0xFF, 0x5A, 0x4E), Color::fromRGB(0xE8, 0x2C, 0x24));
  save(context.image(), "bg_badge@2x.png");
}

void widgetKitImages() {
  calendarArrow("calendarLeftArrow@2x.png", /*pointsLeft=*/true);
  calendarArrow("calendarRightArrow@2x.png", /*pointsLeft=*/false);
  badgeBackground();
}

// The dealer shop and product list: the banner's close button, the shop's placeholder
// pictures, the VIP mark, the chooser's check mark, the news row's top mark and the
// product detail's shop button.
void dealerShopImages() {
  {
    ImageContext c({30, 30}, false, 2);
    c.setFillColor(Color::fromWhite(0, 0.45));
    c.beginPath();
    c.addEllipseInRect(Rect(3, 3, 24, 24));
    c.fillPath();
    c.setStrokeColor(Color::white());
    c.setLineWidth(2);
    c.beginPath();
    c.moveTo({10.5, 10.5});
    c.addLineTo({19.5, 19.5});
    // A second move starts a new piece without a connecting line, so both diagonals of the cross
    // belong to one path and one stroke. The other crosses in this program are built the same way.
    c.moveTo({19.5, 10.5});
    c.addLineTo({10.5, 19.5});
    c.strokePath();
    save(c.image(), "productlist_close@2x.png");
  }
  // Both placeholder pictures share one drawing and differ in file name and gradient. The lower
  // gradient colour is used again for the window, the door and the wheels, which makes them look
  // like holes in the shop front.
  for (const auto& [file, top, bottom] :
       {std::tuple{"sellerdefaulbg@2x.jpg", Color::fromRGB(0x7F, 0xC4, 0xE6), kTheme},
        std::tuple{"vrqdefaultbg@2x.jpg", Color::fromRGB(0xF5, 0xC2, 0x7A), kOrange}}) {
    const Size size{320, 200};
    ImageContext c(size, true, 2);
    verticalGradient(c, size, top, bottom);
    // A shop front: an awning over a window and a door.
    c.fillRoundedRect(Rect(90, 70, 140, 90), 0, Color::fromWhite(1, 0.9));
    for (int i = 0; i < 7; ++i) {
      // Seven stripes of 21.4 points run from x = 85 to 234.8, so the awning juts out about 5
      // points on each side of the front (90 to 230). Odd stripes are solid white and even ones
      // translucent.
      c.fillRoundedRect(Rect(85 + 21.4 * i, 55, 21.4, 22), 0, i % 2 ? Color::white() : Color::fromWhite(1, 0.55));
    }
    c.fillRoundedRect(Rect(102, 92, 60, 40), 2, bottom);
    // The door is 68 points high and ends at y = 160, level with the bottom of the front. The
    // window starts at the same y = 92 but ends at 132.
    c.fillRoundedRect(Rect(176, 92, 40, 68), 2, bottom);
    car(c, {30, 130}, 70, Color::fromWhite(1, 0.8), bottom);
    save(c.image(), file, /*jpeg=*/true);
  }
  {
    ImageContext c({44, 20}, false, 2);
    verticalGradient(c, {44, 20}, Color::fromRGB(0xFF, 0xC8, 0x3D), Color::fromRGB(0xF0, 0x9A, 0x00));
    text(c, "VIP", Rect(0, 1, 44, 18), 12, Color::white(), true);
    save(c.image(), "dealer_vip_flag@2x.png");
  }
  {
    ImageContext c({20, 20}, false, 2);
    c.setFillColor(Color::red());
    c.beginPath();
    c.addEllipseInRect(Rect(1, 1, 18, 18));
    c.fillPath();
    c.setStrokeColor(Color::white());
    c.setLineWidth(2);
    c.beginPath();
    c.moveTo({5.5, 10});
    c.addLineTo({8.5, 13.5});
    c.addLineTo({14.5, 6.5});
    c.strokePath();
    save(c.image(), "typeSelectFlag@2x.png");
  }
  {
    ImageContext c({32, 18}, false, 2);
    c.fillRoundedRect(Rect(0, 0, 32, 18), 3, Color::fromRGB(0xE8, 0x3B, 0x2F));
    text(c, "置顶", Rect(0, 1, 32, 16), 11, Color::white(), true);
    save(c.image(), "mesinfo_top@2x.png");
  }
  {
    ImageContext c({22, 22}, false, 2);
    c.setFillColor(kGrey);
    c.beginPath();
    c.moveTo({2, 9});
    c.addLineTo({11, 2});
    c.addLineTo({20, 9});
    c.closePath();
    c.fillPath();
    // The wall begins at y = 9, exactly at the base of the roof triangle, and both use the same
    // grey, so they read as one house. The white door is laid over it and reaches the bottom edge
    // at y = 20.
    c.fillRoundedRect(Rect(4, 9, 14, 11), 1, kGrey);
    c.fillRoundedRect(Rect(9, 13, 4, 7), 0, Color::white());
    save(c.image(), "product_detail_go_dealer@2x.png");
  }
}

// The order detail, refund form and refund detail: the banner's tick, the header's
// person and phone, the order mark, the row arrow, the contact and gift buttons, the
// counter's frame, the method and reason marks and the two payment logos.
void orderScreenImages() {
  const Color green = Color::fromRGB(0x2E, 0xB8, 0x4A);
  // Works in fractions of the icon's side `s`, so the same tick fits discs of different sizes. For
  // s = 20 the corners are (5.4, 10.4), (8.8, 13.6) and (14.8, 6.8). It leaves its stroke colour
  // and line width set in the context, so anything stroked later must set its own.
  auto tick = [](ImageContext& c, double s, const Color& color, double width) {
    c.setStrokeColor(color);
    c.setLineWidth(width);
    c.beginPath();
    c.moveTo({s * 0.27, s * 0.52});
    c.addLineTo({s * 0.44, s * 0.68});
    c.addLineTo({s * 0.74, s * 0.34});
    c.strokePath();
  };
  {
    ImageContext c({16, 16}, false, 2);
    c.setFillColor(Color::white());
    c.beginPath();
    c.addEllipseInRect(Rect(0.5, 0.5, 15, 15));
    c.fillPath();
    tick(c, 16, Color::fromRGB(85, 104, 126), 2);
    save(c.image(), "suc_flag@2x.png");
  }
  {
    ImageContext c({15, 15}, false, 2);
    c.setFillColor(kGrey);
    c.beginPath();
    c.addEllipseInRect(Rect(4.5, 1, 6, 6));
    c.fillPath();
    c.fillRoundedRect(Rect(2, 8, 11, 6.5), 3, kGrey);
    save(c.image(), "order_detail_user@2x.png");
  }
  {
    ImageContext c({15, 15}, false, 2);
    c.fillRoundedRect(Rect(3.5, 0.5, 8, 14), 1.5, kGrey);
    // The screen leaves 1.3 points of the phone's body on the left and right. The round button
    // below it is centred on the same x = 7.5.
    c.fillRect(Rect(4.8, 2.5, 5.4, 9), Color::white());
    c.beginPath();
    c.addEllipseInRect(Rect(6.8, 12.2, 1.4, 1.4));
    c.setFillColor(Color::white());
    c.fillPath();
    save(c.image(), "order_detail_iphone@2x.png");
  }
  {
    ImageContext c({15, 15}, false, 2);
    c.fillRoundedRect(Rect(1.5, 0.5, 12, 14), 1.5, kOrange);
    for (double y : {4.0, 7.0, 10.0}) { c.fillRect(Rect(4, y, 7, 1.2), Color::white()); }
    save(c.image(), "order_detail_info_flag@2x.png");
  }
  // The right arrow and the talk icon are the product detail's.
  {
    ImageContext c({20, 20}, false, 2);
    c.fillRoundedRect(Rect(2, 8, 16, 11), 1.5, kOrange);
    // The lid overlaps the box by 1 point (y = 8 to 9) and sticks out 1 point on each side. The
    // white ribbon crosses both, so it comes after them.
    c.fillRoundedRect(Rect(1, 5, 18, 4), 1, kOrange);
    c.fillRect(Rect(9, 5, 2, 14), Color::white());
    c.setStrokeColor(kOrange);
    c.setLineWidth(1.5);
    c.beginPath();
    // The two loops of the bow touch at x = 10, the middle of the ribbon. They are stroked last
    // and so lie on top of the lid's edge.
    c.addEllipseInRect(Rect(5, 1, 5, 4));
    c.addEllipseInRect(Rect(10, 1, 5, 4));
    c.strokePath();
    save(c.image(), "getGiftInfo@2x.png");
  }
  {
    ImageContext c({95, 20}, false, 2);
    c.fillRoundedRect(Rect(0.5, 0.5, 94, 19), 2, Color::fromRGB(220, 220, 220));
    c.fillRoundedRect(Rect(1, 1, 93, 18), 2, Color::white());
    c.fillRect(Rect(20, 1, 0.8, 18), Color::fromRGB(220, 220, 220));
    // The dividers make outer cells of equal width: the left one ends at x = 20 and the right one
    // begins at 74.2 + 0.8 = 75, leaving 20 points to the edge at 95. The count gets the space
    // between.
    c.fillRect(Rect(74.2, 1, 0.8, 18), Color::fromRGB(220, 220, 220));
    save(c.image(), "num_cal_bg@2x.png");
  }
  {
    ImageContext c({20, 20}, false, 2);
    c.setStrokeColor(Color::fromRGB(200, 200, 200));
    c.setLineWidth(1.2);
    c.beginPath();
    // The stroke of 1.2 is centred on the circle, so the ring's outer size is 18.2 points. That is
    // close to the 18-point disc of the chosen mark, and the mark hardly changes size when tapped.
    c.addEllipseInRect(Rect(1.5, 1.5, 17, 17));
    c.strokePath();
    save(c.image(), "back_pay_nochoiced@2x.png");
  }
  {
    ImageContext c({20, 20}, false, 2);
    c.setFillColor(kTheme);
    c.beginPath();
    c.addEllipseInRect(Rect(1, 1, 18, 18));
    c.fillPath();
    tick(c, 20, Color::white(), 2);
    save(c.image(), "back_pay_choiced@2x.png");
  }
  {
    ImageContext c({20, 20}, false, 2);
    c.fillRoundedRect(Rect(0, 0, 20, 20), 4, Color::fromRGB(0x00, 0x9F, 0xE8));
    text(c, "支", Rect(0, 1.5, 20, 17), 13, Color::white(), true);
    save(c.image(), "alipay_pay_icon@2x.png");
  }
  {
    ImageContext c({20, 20}, false, 2);
    c.fillRoundedRect(Rect(0, 0, 20, 20), 4, green);
    c.setFillColor(Color::white());
    c.beginPath();
    c.addEllipseInRect(Rect(2.5, 4, 10, 8));
    c.fillPath();
    // This second bubble is slightly translucent. Where it overlaps the first it stays pure white,
    // and where it lies on the green tile it looks a little darker, so the first bubble seems to
    // be in front.
    c.setFillColor(Color::fromWhite(1, 0.85));
    c.beginPath();
    c.addEllipseInRect(Rect(8, 8, 9.5, 7.5));
    c.fillPath();
    c.setFillColor(green);
    for (double x : {5.5, 9.0}) {
      c.beginPath();
      // Each eye is 1.6 points wide, so half of that is taken off x to centre it at 5.5 and 9.0.
      // They use the tile's green and look like holes.
      c.addEllipseInRect(Rect(x - 0.8, 6.6, 1.6, 1.6));
      c.fillPath();
    }
    save(c.image(), "wechat_pay_icon@2x.png");
  }
}

// The mine tab's menu icons: a white glyph on a rounded tile of its own colour, 30 × 30.
void mineMenuIcon(const std::string& file, const Color& tile, const std::function<void(ImageContext&)>& glyph) {
  // Prepares white fill, white stroke and a line width of 2, so a glyph can draw at once and
  // override just what it needs. The order matters: the tile comes first and the glyph on top.
  ImageContext context({30, 30}, false, 2);
  context.fillRoundedRect(Rect(1, 1, 28, 28), 7, tile);
  context.setFillColor(Color::white());
  context.setStrokeColor(Color::white());
  context.setLineWidth(2);
  glyph(context);
  save(context.image(), file);
}

// The profile's pictures: the header's backdrop, the avatar placeholder and the about page.
void mineImages() {
  mineMenuIcon("mine_shopbag@2x.png", kOrange, [](ImageContext& c) {
    c.fillRoundedRect(Rect(8, 11, 14, 12), 2, Color::white());
    c.setStrokeColor(Color::white());
    c.beginPath();
    // The handle is a half circle of radius 4 whose ends stand on the bag's top edge at y = 11 and
    // whose top is at y = 7.
    c.addArc({15, 11}, 4, M_PI, 2 * M_PI, true);
    c.strokePath();
  });
  mineMenuIcon("mine_config@2x.png", Color::fromRGB(0x6C, 0x7A, 0x89), [](ImageContext& c) {
    for (int i = 0; i < 8; ++i) {
      // Eight teeth, one each 45 degrees, run from 6 to 10 points out from the centre (15, 15).
      // For i = 1 the line goes from about (19.2, 19.2) to (22.1, 22.1).
      const double a = i * M_PI / 4;
      c.beginPath();
      c.moveTo({15 + 6 * std::cos(a), 15 + 6 * std::sin(a)});
      c.addLineTo({15 + 10 * std::cos(a), 15 + 10 * std::sin(a)});
      c.setLineWidth(3);
      c.strokePath();
    }
    c.beginPath();
    // The ring has radius 6, just where the teeth begin. Drawn afterwards with a width of 2.5, it
    // covers their inner ends and joins them into a gear.
    c.addEllipseInRect(Rect(9, 9, 12, 12));
    c.setLineWidth(2.5);
    c.strokePath();
  });
  mineMenuIcon("mine_info@2x.png", kTheme, [](ImageContext& c) {
    c.beginPath();
    c.addEllipseInRect(Rect(13.5, 7, 3, 3));
    c.fillPath();
    c.fillRoundedRect(Rect(13.5, 12, 3, 11), 1, Color::white());
  });
  mineMenuIcon("mine_note@2x.png", Color::fromRGB(0x2E, 0xB8, 0x8A), [](ImageContext& c) {
    // The page's outline uses the line width of 2 set by mineMenuIcon(). The width is lowered for
    // the text lines straight after it, so the two statements cannot be swapped without thinning
    // the frame.
    c.strokeRect(Rect(8, 7, 14, 17));
    c.setLineWidth(1.5);
    for (double y : {12.0, 16.0, 20.0}) {
      c.beginPath();
      c.moveTo({11, y});
      c.addLineTo({19, y});
      c.strokePath();
    }
  });

  {  // A head and shoulders in grey on a lighter disc, drawn for a 60-point avatar.
    ImageContext context({60, 60}, true, 2);
    context.fillRoundedRect(Rect(0, 0, 60, 60), 0, Color::fromRGB(0xE4, 0xE7, 0xEB));
    context.setFillColor(Color::fromRGB(0xB4, 0xBC, 0xC6));
    context.beginPath();
    context.addEllipseInRect(Rect(20, 11, 20, 20));
    context.fillPath();
    context.beginPath();
    // The arc's centre lies on the bottom edge, so the fill gives a half disc that runs out of the
    // picture. Its top is at y = 60 − 22 = 38, seven points below the head.
    context.addArc({30, 60}, 22, M_PI, 2 * M_PI, true);
    context.fillPath();
    save(context.image(), "defaultAvator@2x.png");
  }

  {  // Dusk over a road with a car; the header shows its lower 240 points.
    const Size size{320, 320};
    ImageContext context(size, true, 2);
    verticalGradient(context, size, Color::fromRGB(0x1B, 0x3A, 0x5C), Color::fromRGB(0x5C, 0xB6, 0xE0));
    context.beginPath();
    // The header's visible part starts at y = 80 in this 320-point picture. The sun's top at y =
    // 96 and everything drawn after it are below that line; something placed higher would be cut
    // off.
    context.addEllipseInRect(Rect(228, 96, 44, 44));
    context.setFillColor(Color::fromRGBA(1, 0.93, 0.75, 0.9));
    context.fillPath();
    context.fillRoundedRect(Rect(0, 250, size.width, 70), 0, Color::fromRGB(0x3A, 0x44, 0x50));
    // Lane dashes of 24 points at x = 10, 56, 102, 148, 194, 240 and 286. The last ends at 310,
    // and the next start, 332, is past the width and ends the loop.
    for (double x = 10; x < size.width; x += 46) {
      context.fillRoundedRect(Rect(x, 283, 24, 4), 2, Color::fromWhite(1, 0.8));
    }
    // For a width of 110 the wheels end at about y = 205 + 44.4 = 249.4, so the car stands on the
    // road's upper edge at 250. A change of width needs a new y to keep it there.
    car(context, {150, 205}, 110, Color::white(), Color::fromRGB(0x1B, 0x3A, 0x5C));
    save(context.image(), "avatar_bg@2x.jpg", /*jpeg=*/true);
  }

  {  // The about page, one tall picture of 1011 points.
    const Size size{320, 1011};
    ImageContext context(size, true, 2);
    verticalGradient(context, size, Color::fromRGB(0xF7, 0xF9, 0xFB), Color::fromRGB(0xE3, 0xEA, 0xF1));
    context.fillRoundedRect(Rect(0, 0, size.width, 260), 0, kTheme);
    car(context, {size.width / 2 - 60, 60}, 120, Color::white(), kTheme);
    text(context, "路骁会", Rect(0, 150, size.width, 44), 30, Color::white(), true);
    text(context, "买车 · 车险 · 保养 · 车友", Rect(0, 200, size.width, 24), 15, Color::fromWhite(1, 0.85));
    struct Section {
      const char* title;
      const char* body;
    };
    const Section sections[] = {
        {"我们是谁", "路骁会是面向车主的汽车服务平台，连接身边的经销商与同城车友。"},
        {"买车", "按品牌与需求找到附近的4S店，比较车价、查看价格走势，在线下单更省心。"},
        {"车险与保养", "多家经销商的车险方案与保养套餐一目了然，支付宝安全支付。"},
        {"车友圈", "发布车友话题、点赞评论，结识同城同需求的车友，随时聊天交流。"},
        {"联系我们", "客服邮箱 service@velotrix.cn\n工作日 9:00 - 18:00"},
    };
    // The first card starts 30 points below the blue header. With a step of 140 the cards begin at
    // 290, 430, 570, 710 and 850, and the last one ends at 974. A sixth section would not fit into
    // the 1011 points without a taller picture.
    double y = 290;
    for (const Section& section : sections) {
      context.fillRoundedRect(Rect(16, y, size.width - 32, 124), 8, Color::white());
      context.fillRoundedRect(Rect(size.width / 2 - 12, y + 44, 24, 3), 1.5, kOrange);
      text(context, section.title, Rect(16, y + 12, size.width - 32, 26), 17, Color::fromRGB(71, 71, 71), true);
      // Positions inside a card count from its top: title 12 to 38, orange rule 44 to 47, body 56
      // to 116, in a card 124 high. The body's box is 256 points wide, so a longer text wraps but
      // has just 60 points of height.
      text(context, section.body, Rect(32, y + 56, size.width - 64, 60), 14, Color::fromRGB(110, 110, 110));
      y += 140;
    }
    text(context, "© 路骁会 velotrix", Rect(0, size.height - 40, size.width, 20), 12, Color::fromRGB(171, 171, 171));
    save(context.image(), "aboutUs@2x.jpg", /*jpeg=*/true);
  }
}

// The home tab's images: the bar's list and map glyphs, the notice bar's speaker and
// filter, the need button, the map pins, the avatar placeholder, the rating stars and
// the VIP mark.
void listGlyph() {
  ImageContext context({24, 24}, false, 2);
  context.setFillColor(Color::white());
  for (double y : {5.0, 11.0, 17.0}) {
    // A radius of half the side turns the square into a dot. The bar beside it is 2 points high
    // and starts half a point lower, so both are centred on y + 1.5.
    context.fillRoundedRect(Rect(3, y, 3, 3), 1.5, Color::white());
    context.fillRoundedRect(Rect(8, y + 0.5, 13, 2), 1, Color::white());
  }
  save(context.image(), "ic_list@2x.png");
}

void mapGlyph() {
  ImageContext context({24, 24}, false, 2);
  context.setStrokeColor(Color::white());
  context.setLineWidth(1.8);
  context.beginPath();
  context.moveTo({3, 6});
  context.addLineTo({9, 4});
  context.addLineTo({15, 6});
  context.addLineTo({21, 4});
  context.addLineTo({21, 18});
  context.addLineTo({15, 20});
  context.addLineTo({9, 18});
  context.addLineTo({3, 20});
  context.closePath();
  // The folds are added to the same path as two more pieces, from corner to corner of the zigzag
  // outline. closePath() has to come first, because it closes the piece begun last.
  context.moveTo({9, 4});
  context.addLineTo({9, 18});
  context.moveTo({15, 6});
  context.addLineTo({15, 20});
  context.strokePath();
  save(context.image(), "map@2x.png");
}

void noticeSpeaker() {
  ImageContext context({18, 14}, false, 2);
  const Color color = Color::fromRGB(254, 148, 0);
  context.setFillColor(color);
  context.beginPath();
  context.moveTo({1, 5});
  context.addLineTo({4, 5});
  context.addLineTo({8, 1.5});
  context.addLineTo({8, 12.5});
  context.addLineTo({4, 9});
  context.addLineTo({1, 9});
  context.closePath();
  context.fillPath();
  context.setStrokeColor(color);
  context.setLineWidth(1.3);
  for (double r : {3.5, 6.5}) {
    context.beginPath();
    // Angles from −0.8 to 0.8 open to the right, about 46 degrees up and down. The two sound waves
    // share the centre (9, 7), so they stay parallel, and the outer one reaches x = 15.5.
    context.addArc({9, 7}, r, -0.8, 0.8, true);
    context.strokePath();
  }
  save(context.image(), "ad_voice@2x.png");
}

void filterFunnel() {
  ImageContext context({20, 20}, false, 2);
  context.setFillColor(Color::fromRGB(120, 120, 120));
  context.beginPath();
  context.moveTo({3, 4});
  context.addLineTo({17, 4});
  context.addLineTo({11.5, 10.5});
  context.addLineTo({11.5, 16.5});
  // The spout is cut at a slant, from y = 16.5 on the right to 15 on the left. Both of its sides
  // start at y = 10.5, where the funnel has narrowed to 3 points.
  context.addLineTo({8.5, 15});
  context.addLineTo({8.5, 10.5});
  context.closePath();
  context.fillPath();
  save(context.image(), "filtericon@2x.png");
}

void needButton() {
  ImageContext context({40, 40}, false, 2);
  context.beginPath();
  context.addEllipseInRect(Rect(1, 1, 38, 38));
  context.setFillColor(kOrange);
  context.fillPath();
  text(context, "需求", Rect(0, 11, 40, 18), 12, Color::white(), true);
  save(context.image(), "choice_icon@2x.png");
}

// A map pin: a drop with a white dot, its tip at the bottom centre.
void mapPin(const std::string& file, const Color& color, const std::string& mark) {
  ImageContext context({26, 36}, false, 2);
  context.setFillColor(color);
  context.beginPath();
  // The arc starts low on the left at about (4.1, 18.5), runs over the top and ends at about
  // (21.9, 18.5), leaving the bottom open. The line to the tip and closePath() form the two
  // straight sides.
  context.addArc({13, 12}, 11, M_PI * 0.8, M_PI * 0.2, true);
  context.addLineTo({13, 34});
  context.closePath();
  context.fillPath();
  context.beginPath();
  context.addEllipseInRect(Rect(5, 4, 16, 16));
  context.setFillColor(Color::white());
  context.fillPath();
  // The mark takes the pin's own colour because it stands on the white disc. The box is 16 points
  // wide, enough for one character at size 10.
  text(context, mark, Rect(5, 4.5, 16, 15), 10, color, true);
  save(context.image(), file);
}

void star(const std::string& file, const Color& color) {
  ImageContext context({13, 13}, false, 2);
  context.setFillColor(color);
  context.beginPath();
  for (int i = 0; i < 10; ++i) {
    // The ten corners alternate between radius 6.3 (points) and 2.6 (notches), 36 degrees apart,
    // starting straight up. Corner 0 is at (6.5, 0.7) and corner 1 at about (8.0, 4.9).
    const double r = i % 2 == 0 ? 6.3 : 2.6;
    const double a = -M_PI / 2 + i * M_PI / 5;
    // The centre is at y = 7 and not 6.5, because a star reaches less far down than up: the lower
    // points end at about 12.1. The shift leaves similar gaps, 0.7 above and 0.9 below.
    const Point p{6.5 + r * std::cos(a), 7 + r * std::sin(a)};
    if (i == 0) {
      context.moveTo(p);
    } else {
      context.addLineTo(p);
    }
  }
  context.closePath();
  context.fillPath();
  save(context.image(), file);
}

void vipMark() {
  ImageContext context({30, 16}, false, 2);
  context.fillRoundedRect(Rect(0, 0, 30, 16), 3, Color::fromRGB(0xF5, 0x4E, 0x3C));
  text(context, "VIP", Rect(0, 1, 30, 14), 10, Color::white(), true);
  save(context.image(), "vip_mark@2x.png");
}

// The search field of the brand chooser: a rounded white box and a magnifier.
void searchImages() {
  {
    ImageContext context({200, 28}, false, 2);
    context.fillRoundedRect(Rect(0.5, 0.5, 199, 27), 5, Color::fromRGB(200, 200, 200));
    context.fillRoundedRect(Rect(1.5, 1.5, 197, 25), 4.5, Color::white());
    save(context.image(), "bg_input_box@2x.png");
  }
  ImageContext context({14, 14}, false, 2);
  context.setStrokeColor(kGrey);
  context.setLineWidth(1.6);
  context.beginPath();
  context.addEllipseInRect(Rect(1.5, 1.5, 8.5, 8.5));
  context.strokePath();
  context.setLineWidth(2);
  context.beginPath();
  // The handle starts where the lens ends. The lens is centred at 5.75 with radius 4.25, so its
  // edge on the diagonal is at about 5.75 + 3.0 = 8.75.
  context.moveTo({8.8, 8.8});
  context.addLineTo({12.8, 12.8});
  context.strokePath();
  save(context.image(), "ic_seek@2x.png");
}

// The activity news filter and the add-friend search's back button.
void peopleImages() {
  {
    ImageContext context({14, 14}, false, 2);
    context.setFillColor(Color::fromRGB(124, 124, 124));
    context.beginPath();
    context.moveTo({1, 2});
    context.addLineTo({13, 2});
    context.addLineTo({8.2, 7.6});
    context.addLineTo({8.2, 12.8});
    context.addLineTo({5.8, 11.6});
    context.addLineTo({5.8, 7.6});
    context.closePath();
    context.fillPath();
    save(context.image(), "filter_ic@2x.png");
  }
}

void homeTabImages() {
  listGlyph();
  mapGlyph();
  noticeSpeaker();
  filterFunnel();
  needButton();
  mapPin("normal_pin@2x.png", kTheme, "商");
  // This is the same red as in vipMark(), so the pin on the map and the mark match. The colours
  // are written out in both places and have to be changed together.
  mapPin("vip_pin@2x.png", Color::fromRGB(0xF5, 0x4E, 0x3C), "V");
  mapPin("normal_customer_pin@2x.png", Color::fromRGB(0x2E, 0xB8, 0x8A), "友");
  star("star_yellow@2x.png", Color::fromRGB(0xFF, 0xB4, 0x00));
  star("star_gray@2x.png", Color::fromRGB(0xD2, 0xD2, 0xD2));
  vipMark();
}

// The price chart pages: the month button's face, the calculator icon and the scale under
// the maintenance slider.
void chartImages() {
  {
    ImageContext c({155, 33}, false, 2);
    c.fillRoundedRect(Rect(0.5, 0.5, 154, 32), 5, Color::fromRGB(200, 200, 200));
    c.fillRoundedRect(Rect(1.5, 1.5, 152, 30), 4.5, Color::white());
    // A small calendar on the left, an opening arrow on the right.
    c.fillRoundedRect(Rect(12, 9, 15, 14), 2, kTheme);
    // The white page leaves 1.5 points of blue at the sides and bottom but 4 points at the top,
    // which forms the calendar's heading. The two rings drawn next stick out 2 points above it.
    c.fillRoundedRect(Rect(13.5, 13, 12, 8.5), 1, Color::white());
    c.fillRoundedRect(Rect(15, 7, 2, 4), 1, kTheme);
    c.fillRoundedRect(Rect(22, 7, 2, 4), 1, kTheme);
    c.setFillColor(kGrey);
    c.beginPath();
    c.moveTo({133, 14});
    c.addLineTo({143, 14});
    c.addLineTo({138, 20});
    c.closePath();
    c.fillPath();
    save(c.image(), "monthSelect@2x.png");
  }
  {
    ImageContext c({20, 20}, false, 2);
    c.fillRoundedRect(Rect(3, 1, 14, 18), 2.5, kTheme);
    c.fillRoundedRect(Rect(5, 3, 10, 4.5), 1, Color::white());
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) {
        // The nine keys step 3.6 points across and 3.3 down. The last one ends at x = 14.6, y =
        // 17.8, which stays inside the body (3 to 17, 1 to 19).
        c.fillRoundedRect(Rect(5 + col * 3.6, 9 + row * 3.3, 2.4, 2.2), 0.5, Color::white());
      }
    }
    save(c.image(), "product_detail_price_cal_icon@2x.png");
  }
  {
    ImageContext c({230, 12}, false, 2);
    c.setStrokeColor(Color::fromRGB(190, 190, 190));
    c.setLineWidth(1);
    c.beginPath();
    c.moveTo({5, 2.5});
    c.addLineTo({225, 2.5});
    for (int i = 0; i <= 20; ++i) {
      const double x = 5.5 + i * 11;
      c.moveTo({x, 2.5});
      // There are 21 ticks, 11 points apart, from x = 5.5 to 225.5. Each fifth one, starting with
      // the first, goes down to y = 11 and the others stop at 7. Base line and ticks form one path
      // with a single stroke.
      c.addLineTo({x, i % 5 == 0 ? 11.0 : 7.0});
    }
    c.strokePath();
    save(c.image(), "slider_bottom@2x.png");
  }
}

// The cart: the round selection marks of lines, groups and select-all, the quantity
// stepper's frame ("-" | count | "+") and the delete bin.
void cartImages() {
  const Color orange = Color::fromRGB(255, 114, 11);
  const Color line = Color::fromRGB(190, 190, 190);
  // Writes both states in one pass. The outer disc has the same size in each; the empty mark puts
  // a white disc of 14 points on the grey one of 16, which leaves a 1-point ring.
  for (bool selected : {false, true}) {
    ImageContext c({18, 18}, false, 2);
    c.beginPath();
    c.addEllipseInRect(Rect(1, 1, 16, 16));
    c.setFillColor(selected ? orange : line);
    c.fillPath();
    c.beginPath();
    if (selected) {
      c.setStrokeColor(Color::white());
      c.setLineWidth(1.8);
      c.moveTo({5, 9.5});
      c.addLineTo({8, 12.5});
      c.addLineTo({13.5, 6});
      c.strokePath();
    } else {
      c.addEllipseInRect(Rect(2, 2, 14, 14));
      c.setFillColor(Color::white());
      c.fillPath();
    }
    save(c.image(), selected ? "shop_select@2x.png" : "shop_normal@2x.png");
  }
  {
    ImageContext c({90, 24}, false, 2);
    c.fillRoundedRect(Rect(0.5, 0.5, 89, 23), 3, line);
    c.fillRoundedRect(Rect(1, 1, 88, 22), 2.5, Color::white());
    c.fillRoundedRect(Rect(30, 1, 0.5, 22), 0, line);
    // The divider ends at x = 60 and the first one starts at 30, so the frame splits into thirds
    // of about 30 points for minus, count and plus.
    c.fillRoundedRect(Rect(59.5, 1, 0.5, 22), 0, line);
    save(c.image(), "shop_num@2x.png");
  }
  {
    ImageContext c({22, 22}, false, 2);
    const Color grey = Color::fromRGB(150, 150, 150);
    c.fillRoundedRect(Rect(4, 4.5, 14, 1.6), 0.8, grey);  // the lid
    c.fillRoundedRect(Rect(8.5, 2.5, 5, 2.4), 1, grey);   // its handle
    c.fillRoundedRect(Rect(5.5, 7, 11, 13), 1.5, grey);   // the bin
    // Three white slots at x = 8, 10.4 and 12.8, each 1.2 wide, run from 8 to 14. That centres
    // them on x = 11, the middle of the bin.
    c.fillRoundedRect(Rect(8, 9, 1.2, 9), 0.6, Color::white());
    c.fillRoundedRect(Rect(10.4, 9, 1.2, 9), 0.6, Color::white());
    c.fillRoundedRect(Rect(12.8, 9, 1.2, 9), 0.6, Color::white());
    save(c.image(), "car_del@2x.png");
  }
}

}  // namespace

// A tab glyph (drawn round (24, 14) in a 48-point box) centred in a square icon.
void glyphIcon(const std::string& file, double side, double scale, const Color& color,
               const std::function<void(ImageContext&)>& glyph) {
  ImageContext c({side, side}, false, 2);
  c.setFillColor(color);
  c.setStrokeColor(color);
  c.setLineWidth(2);
  // Calls apply to the glyph in reverse: first (24, 14) moves to the origin, then the glyph is
  // scaled about it, then it goes to the middle of the icon. With side 30 and scale 0.95, the roof
  // corner (36, 13) lands at (26.4, 14.05). Another order would scale it about a different point
  // and push it off centre.
  c.translate(side / 2, side / 2);
  c.scaleBy(scale, scale);
  c.translate(-24, -14);
  glyph(c);
  save(c.image(), file);
}

// A chevron of `size` pointing right, up or down.
void chevron(const std::string& file, Size size, const Color& color, char direction) {
  // The tips are kept 1 to 2 points inside the canvas, because half of the line width falls
  // outside the path and would be clipped at the edge.
  ImageContext c(size, false, 2);
  c.setStrokeColor(color);
  c.setLineWidth(1.6);
  c.beginPath();
  const double w = size.width, h = size.height;
  // `direction` is 'r' for right or 'u' for up; anything else points down. For size 8 × 12 and 'r'
  // the corners are (1.5, 1), (6.5, 6) and (1.5, 11).
  if (direction == 'r') {
    c.moveTo({1.5, 1});
    c.addLineTo({w - 1.5, h / 2});
    c.addLineTo({1.5, h - 1});
  } else if (direction == 'u') {
    c.moveTo({1, h - 2});
    c.addLineTo({w / 2, 2});
    c.addLineTo({w - 1, h - 2});
  } else {
    c.moveTo({1, 2});
    c.addLineTo({w / 2, h - 2});
    c.addLineTo({w - 1, 2});
  }
  c.strokePath();
  save(c.image(), file);
}

// The product detail: bottom bar, navigation bar, menu, offer rows, comments, pop-up.
void productDetailImages() {
  glyphIcon("product_detail_go_talk@2x.png", 22, 0.72, kGrey, messageIcon);
  glyphIcon("product_detail_comment@2x.png", 30, 0.95, Color::white(), messageIcon);
  glyphIcon("product_detail_home@2x.png", 30, 0.95, Color::white(), homeIcon);
  // The cart glyph is 27 points wide and the home and message glyphs 24. The smaller scale evens
  // that out: 27 × 0.85 and 24 × 0.95 both come to about 23 points.
  glyphIcon("product_detail_cart@2x.png", 30, 0.85, Color::white(), cartIcon);
  {
    ImageContext c({30, 30}, false, 2);
    c.setStrokeColor(Color::white());
    c.setLineWidth(2);
    c.setFillColor(Color::white());
    c.beginPath();
    c.moveTo({15, 5});
    c.addLineTo({26, 25});
    c.addLineTo({4, 25});
    c.closePath();
    c.strokePath();
    // fillRect() without a colour uses the fill colour set above, so the mark inside the triangle
    // depends on that call. The long bar and the small square below it form the exclamation mark.
    c.fillRect(Rect(14, 11, 2, 8));
    c.fillRect(Rect(14, 21, 2, 2));
    save(c.image(), "product_detail_warning@2x.png");
  }
  {
    ImageContext c({30, 30}, false, 2);
    // Dots of 4 points with a radius of 2 at x = 5.5, 13 and 20.5. The last ends at 24.5, so the
    // row is centred on x = 15.
    for (int i = 0; i < 3; ++i) { c.fillRoundedRect(Rect(5.5 + i * 7.5, 13, 4, 4), 2, Color::white()); }
    save(c.image(), "product_detail_more@2x.png");
  }
  {
    // The menu's backdrop: a dark translucent panel as big as the menu (a pattern that
    // starts at the menu's origin).
    ImageContext c({128, 121}, false, 2);
    // The panel leaves the top 4 points free for the pointer, whose tip is at (110, 0). The
    // pointer's base touches the panel at y = 4 without overlapping it, as two layers of the
    // translucent colour would show as a darker strip.
    c.fillRoundedRect(Rect(0, 4, 128, 117), 4, Color::fromWhite(0.1, 0.85));
    c.setFillColor(Color::fromWhite(0.1, 0.85));
    c.beginPath();
    c.moveTo({104, 4});
    c.addLineTo({110, 0});
    c.addLineTo({116, 4});
    c.closePath();
    c.fillPath();
    save(c.image(), "product_detail_item_bg@2x.png");
  }
  chevron("ic_right_arrow@2x.png", {8, 12}, kGrey, 'r');
  chevron("ic_arrow_red_up@2x.png", {16, 10}, Color::fromRGB(0xE8, 0x3B, 0x2F), 'u');
  chevron("ic_arrow_black_down@2x.png", {16, 10}, Color::fromWhite(0.25), 'd');
  {
    ImageContext c({70, 70}, false, 2);
    const Color light = Color::fromRGB(200, 200, 200);
    c.fillRoundedRect(Rect(8, 12, 54, 38), 10, light);
    c.setFillColor(light);
    c.beginPath();
    c.moveTo({20, 48});
    // The tail starts at y = 48, inside the bubble that ends at y = 50. Both have the same opaque
    // grey, so the overlap does not show.
    c.addLineTo({16, 60});
    c.addLineTo({32, 49});
    c.closePath();
    c.fillPath();
    for (int i = 0; i < 3; ++i) { c.fillRoundedRect(Rect(22 + i * 10, 29, 6, 6), 3, Color::white()); }
    save(c.image(), "no_comment@2x.png");
  }
  {
    ImageContext c({40, 40}, false, 2);
    c.setStrokeColor(Color::white());
    c.setLineWidth(2);
    c.beginPath();
    c.addEllipseInRect(Rect(2, 2, 36, 36));
    c.strokePath();
    c.beginPath();
    c.moveTo({13, 13});
    c.addLineTo({27, 27});
    c.moveTo({27, 13});
    c.addLineTo({13, 27});
    c.strokePath();
    save(c.image(), "guide_order_details_close@2x.png");
  }
}

// The chat input bar: the strip's background, its round buttons, the record button's
// background, the more panel's buttons, the record overlay's level pictures, the emoji
// panel's delete key and the location screen's back button.
void chatRoundButton(const std::string& file, const Color& color,
                     const std::function<void(ImageContext&, const Color&)>& glyph) {
  ImageContext c({36, 36}, false, 2);
  c.setStrokeColor(color);
  c.setFillColor(color);
  c.setLineWidth(1.3);
  c.beginPath();
  c.addEllipseInRect(Rect(3.5, 3.5, 29, 29));
  c.strokePath();
  // The glyph comes after the ring so that it may change the line width freely. It gets the colour
  // as an argument too, because fillRoundedRect() needs one passed in and does not take it from
  // the context.
  glyph(c, color);
  save(c.image(), file);
}

// Draws a microphone in proportion to `scale`, so the small bar button (scale 1) and the large
// record overlay (scale 3.2) share it. It changes the context's stroke colour and line width and
// leaves them changed.
void chatMicrophone(ImageContext& c, Point centre, double scale, const Color& color) {
  const double w = 6 * scale;
  const double h = 11 * scale;
  c.fillRoundedRect(Rect(centre.x - w / 2, centre.y - h * 0.75, w, h), w / 2, color);
  c.setStrokeColor(color);
  c.setLineWidth(1.3 * scale);
  c.beginPath();
  // From 0 to pi the arc runs through its bottom and forms the cradle under the capsule. At scale
  // 1 the radius is 5.7 against the capsule's half width of 3, which leaves a gap between them.
  c.addArc({centre.x, centre.y - h * 0.05}, w * 0.95, 0, M_PI, true);
  c.strokePath();
  c.beginPath();
  c.moveTo({centre.x, centre.y + w * 0.9});
  // The stem runs from 0.9 to 1.4 times the capsule's width below the centre, 5.4 to 8.4 points at
  // scale 1. It starts just under the cradle's lowest point at about 5.15, and the foot lies
  // across its lower end.
  c.addLineTo({centre.x, centre.y + w * 1.4});
  c.moveTo({centre.x - w * 0.6, centre.y + w * 1.4});
  c.addLineTo({centre.x + w * 0.6, centre.y + w * 1.4});
  c.strokePath();
}

void chatInputImages() {
  const Color line = Color::fromRGB(0x8A, 0x8A, 0x8A);
  {
    ImageContext c({20, 46}, true, 2);
    c.fillRect(Rect(0, 0, 20, 46), Color::fromRGB(0xF4, 0xF4, 0xF6));
    c.fillRect(Rect(0, 0, 20, 0.5), Color::fromWhite(0.75));
    save(c.image(), "messageToolbarBg@2x.png");
  }
  // These glyphs are drawn round (18, 18), the centre of the 36-point button, and rely on the
  // colours that chatRoundButton() has already set.
  auto mic = [](ImageContext& c, const Color& color) { chatMicrophone(c, {18, 18}, 1, color); };
  auto keyboard = [](ImageContext& c, const Color& color) {
    c.setLineWidth(1.2);
    c.beginPath();
    c.addRect(Rect(9.5, 12.5, 17, 11));
    c.strokePath();
    for (int row = 0; row < 2; ++row) {
      // Two rows of four keys start at x = 11.5, 15.1, 18.7 and 22.3. The space bar below them is
      // a single wider bar, so the block stays inside the frame from 9.5 to 26.5.
      for (int col = 0; col < 4; ++col) { c.fillRect(Rect(11.5 + col * 3.6, 14.5 + row * 3, 2, 1.6), color); }
    }
    c.fillRect(Rect(13, 20.5, 10, 1.6), color);
  };
  auto face = [](ImageContext& c, const Color& color) {
    c.fillRoundedRect(Rect(13.5, 13, 3, 3.4), 1.5, color);
    c.fillRoundedRect(Rect(19.5, 13, 3, 3.4), 1.5, color);
    c.setLineWidth(1.4);
    c.beginPath();
    // Angles from 0.2 pi to 0.8 pi pass through pi / 2, the lowest point, so the arc curves down
    // like a smile.
    c.addArc({18, 18}, 6, 0.2 * M_PI, 0.8 * M_PI, true);
    c.strokePath();
  };
  // The colour argument has no name because the plus is only stroked, with the colour already set
  // in the context. The argument must stay so that the lambda fits chatRoundButton().
  auto plus = [](ImageContext& c, const Color&) {
    c.setLineWidth(1.5);
    c.beginPath();
    c.moveTo({18, 10.5});
    c.addLineTo({18, 25.5});
    c.moveTo({10.5, 18});
    c.addLineTo({25.5, 18});
    c.strokePath();
  };
  chatRoundButton("chatBar_record@2x.png", line, mic);
  chatRoundButton("chatBar_keyboard@2x.png", line, keyboard);
  chatRoundButton("chatBar_face@2x.png", line, face);
  chatRoundButton("chatBar_faceSelected@2x.png", kTheme, face);
  chatRoundButton("chatBar_more@2x.png", line, plus);
  chatRoundButton("chatBar_moreSelected@2x.png", kTheme, plus);
  for (const auto& [file, fill] : {std::tuple{"chatBar_recordBg@2x.png", Color::fromWhite(0.98)},
                                   std::tuple{"chatBar_recordSelectedBg@2x.png", Color::fromWhite(0.84)}}) {
    ImageContext c({30, 36}, false, 2);
    c.fillRoundedRect(Rect(0.5, 0.5, 29, 35), 6, Color::fromWhite(0.72));
    // The inner fill is inset by half a point on each side, which leaves a thin darker border.
    // Just this fill differs between the normal and the pressed background.
    c.fillRoundedRect(Rect(1, 1, 28, 34), 5.5, fill);
    save(c.image(), file);
  }

  // The more panel: a white tile with a coloured picture; pressed, the tile greys.
  struct MoreButton {
    // The file name without its ending. The loop below adds "Selected" for the pressed image and
    // then "@2x.png", so one entry yields two files.
    const char* name;
    Color color;
    // Draws on a tile of 50 × 50 points and sets its own colours, as the loop sets none for it. It
    // is called once for each state, on a new context.
    std::function<void(ImageContext&)> glyph;
  };
  const MoreButton buttons[] = {
      {"chatBar_colorMore_photo", Color::fromRGB(0x2E, 0xB8, 0x8A),
       [](ImageContext& c) {
         c.fillRoundedRect(Rect(12, 14, 26, 22), 3, Color::fromRGB(0x2E, 0xB8, 0x8A));
         c.setFillColor(Color::white());
         c.beginPath();
         c.moveTo({14, 33});
         c.addLineTo({22, 23});
         c.addLineTo({28, 29});
         c.addLineTo({31, 26});
         c.addLineTo({36, 33});
         c.closePath();
         c.fillPath();
         c.beginPath();
         c.addEllipseInRect(Rect(29, 17, 5, 5));
         c.fillPath();
       }},
      {"chatBar_colorMore_location", Color::fromRGB(0xE8, 0x5B, 0x3B),
       [](ImageContext& c) {
         c.setFillColor(Color::fromRGB(0xE8, 0x5B, 0x3B));
         c.beginPath();
         // Built like mapPin(): the arc runs over the top from about (17.9, 24.6) to (32.1, 24.6),
         // and the lines to (25, 38) close the drop.
         c.addArc({25, 21}, 8, M_PI * 0.85, M_PI * 0.15, true);
         c.addLineTo({25, 38});
         c.closePath();
         c.fillPath();
         c.setFillColor(Color::white());
         c.beginPath();
         c.addEllipseInRect(Rect(22, 18, 6, 6));
         c.fillPath();
       }},
      {"chatBar_colorMore_camera", kTheme,
       [](ImageContext& c) {
         c.fillRoundedRect(Rect(11, 17, 28, 19), 3, kTheme);
         c.fillRoundedRect(Rect(19, 13, 12, 6), 2, kTheme);
         c.setFillColor(Color::white());
         c.beginPath();
         // The lens is made of two discs with the same centre, (25, 26): a white one of 12 points
         // and a blue one of 6 on top. Drawn in the other order, the white disc would hide the
         // blue one.
         c.addEllipseInRect(Rect(19, 20, 12, 12));
         c.fillPath();
         c.setFillColor(kTheme);
         c.beginPath();
         c.addEllipseInRect(Rect(22, 23, 6, 6));
         c.fillPath();
       }},
      {"chatBar_colorMore_audioCall", kOrange,
       [](ImageContext& c) {
         c.setStrokeColor(kOrange);
         c.setLineWidth(5);
         c.beginPath();
         // The last argument is false here, so the arc runs the other way, from the upper left
         // through the lower left to the lower right. This is the handset's curve; the two rounded
         // blocks cover its ends near (17.9, 17.9) and (32.1, 32.1).
         c.addArc({25, 25}, 10, M_PI * 1.25, M_PI * 0.25, false);
         c.strokePath();
         c.fillRoundedRect(Rect(13, 13, 9, 8), 2.5, kOrange);
         c.fillRoundedRect(Rect(29, 29, 8, 9), 2.5, kOrange);
       }},
      {"chatBar_colorMore_videoCall", Color::fromRGB(0x8E, 0x5C, 0xD9),
       [](ImageContext& c) {
         const Color purple = Color::fromRGB(0x8E, 0x5C, 0xD9);
         c.fillRoundedRect(Rect(10, 17, 21, 16), 3, purple);
         c.setFillColor(purple);
         c.beginPath();
         // The triangle starts at x = 32, one point to the right of the camera's body, which ends
         // at 31. The gap sets the lens apart from the body.
         c.moveTo({32, 25});
         c.addLineTo({40, 19});
         c.addLineTo({40, 31});
         c.closePath();
         c.fillPath();
       }},
  };
  for (const auto& button : buttons) {
    for (bool pressed : {false, true}) {
      // A new context for each state keeps the colours and widths that a glyph sets from carrying
      // over into the next image.
      ImageContext c({50, 50}, false, 2);
      c.fillRoundedRect(Rect(0.5, 0.5, 49, 49), 10, Color::fromWhite(0.78));
      c.fillRoundedRect(Rect(1, 1, 48, 48), 9.5, pressed ? Color::fromWhite(0.86) : Color::white());
      button.glyph(c);
      save(c.image(), std::string(button.name) + (pressed ? "Selected" : "") + "@2x.png");
    }
  }

  // The record overlay's level: a white microphone and beside it eight bars, lit from the
  // bottom as the level rises (picture 001 none, 020 all).
  for (int number = 1; number <= 20; ++number) {
    ImageContext c({120, 130}, false, 2);
    c.setFillColor(Color::white());
    c.setStrokeColor(Color::white());
    chatMicrophone(c, {46, 62}, 3.2, Color::white());
    // Integer division rounds down, and the added 1 makes the first bar light as soon as there is
    // any level. Picture 1 gives 0, picture 2 gives 0 + 1 = 1, picture 10 gives 3 + 1 = 4. Picture
    // 20 gives 9, which lights all eight bars because the test below is bar < lit.
    const int lit = (number - 1) * 8 / 19 + (number > 1 ? 1 : 0);
    for (int bar = 0; bar < 8; ++bar) {
      // Bar 0 is the lowest, at y = 88, and bar 7 the highest, at y = 32. They widen upwards from
      // 8 to 25.5 points, so the longest ends at x = 97.5, inside the 120-point canvas.
      const double y = 88 - bar * 8;
      const double width = 8 + bar * 2.5;
      c.fillRoundedRect(Rect(72, y, width, 4.5), 2, Color::fromWhite(1, bar < lit ? 1 : 0.25));
    }
    char file[64];
    // Three digits with leading zeros give 001 to 020. The whole name is 29 characters long, so it
    // fits the buffer together with its end mark.
    std::snprintf(file, sizeof file, "VoiceSearchFeedback%03d@2x.png", number);
    save(c.image(), file);
  }

  {
    ImageContext c({30, 30}, false, 2);
    const Color grey = Color::fromWhite(0.4);
    c.setStrokeColor(grey);
    c.setLineWidth(1.4);
    c.beginPath();
    c.moveTo({4, 15});
    c.addLineTo({10, 8});
    c.addLineTo({26, 8});
    c.addLineTo({26, 22});
    c.addLineTo({10, 22});
    c.closePath();
    c.strokePath();
    c.beginPath();
    // The cross is centred on (17.5, 15), to the right of the middle, because the key's pointed
    // left side takes up x = 4 to 10.
    c.moveTo({14, 11.5});
    c.addLineTo({21, 18.5});
    c.moveTo({21, 11.5});
    c.addLineTo({14, 18.5});
    c.strokePath();
    save(c.image(), "faceDelete@2x.png");
  }
  {
    ImageContext c({44, 44}, false, 2);
    c.setStrokeColor(Color::white());
    c.setLineWidth(2.5);
    c.beginPath();
    c.moveTo({19, 14});
    c.addLineTo({11, 22});
    c.addLineTo({19, 30});
    c.strokePath();
    save(c.image(), "back@2x.png");
  }
}

// The message tab's menu, the friend page's request row and marks, and the pending
// requests' placeholder pictures.
void friendImages() {
  {
    ImageContext c({44, 44}, false, 2);  // three white lines with dots: a menu
    c.setFillColor(Color::white());
    for (double y : {14.0, 21.0, 28.0}) {
      c.beginPath();
      // The dot is 3 points high and the bar 2, and each is offset by half its height, so both are
      // centred on y.
      c.addEllipseInRect(Rect(11, y - 1.5, 3, 3));
      c.fillPath();
      c.fillRect(Rect(17, y - 1, 16, 2));
    }
    save(c.image(), "mes_menu@2x.png");
  }
  {
    ImageContext c({30, 30}, false, 2);  // a person with a plus on an orange disc
    c.setFillColor(kOrange);
    c.beginPath();
    c.addEllipseInRect(Rect(0, 0, 30, 30));
    c.fillPath();
    c.setFillColor(Color::white());
    c.beginPath();
    c.addEllipseInRect(Rect(8, 6, 9, 9));
    c.fillPath();
    c.beginPath();
    c.addEllipseInRect(Rect(4, 16, 17, 14));
    c.fillPath();
    // The plus is two white bars crossing at (24, 13), to the right of the head. They use the fill
    // colour set for the head and shoulders.
    c.fillRect(Rect(20, 12, 8, 2));
    c.fillRect(Rect(23, 9, 2, 8));
    save(c.image(), "newFriends@2x.png");
  }
  for (bool selected : {false, true}) {
    ImageContext c({20, 20}, false, 2);
    c.beginPath();
    // Both branches use this one circle: the selected mark fills it and then starts a new path for
    // the tick, the other one strokes it as a ring.
    c.addEllipseInRect(Rect(1, 1, 18, 18));
    if (selected) {
      c.setFillColor(kTheme);
      c.fillPath();
      c.setStrokeColor(Color::white());
      c.setLineWidth(2);
      c.beginPath();
      c.moveTo({5.5, 10});
      c.addLineTo({8.5, 13.5});
      c.addLineTo({14.5, 6.5});
      c.strokePath();
    } else {
      c.setStrokeColor(kGrey);
      c.setLineWidth(1.2);
      c.strokePath();
    }
    save(c.image(), selected ? "friend_selected@2x.png" : "friend_select@2x.png");
  }
  for (bool group : {false, true}) {
    ImageContext c({40, 40}, false, 2);  // one or two grey heads on a light tile
    c.setFillColor(Color::fromRGB(0xD8, 0xDD, 0xE3));
    c.fillRect(Rect(0, 0, 40, 40));
    c.setFillColor(Color::white());
    // A single person stands in the middle at x = 20 and a pair at 14 and 26. The pair's heads
    // touch at x = 20 and their shoulders overlap from 16 to 24, which merges them because
    // everything is white.
    const std::vector<double> centres = group ? std::vector<double>{14, 26} : std::vector<double>{20};
    for (double x : centres) {
      c.beginPath();
      c.addEllipseInRect(Rect(x - 6, 8, 12, 12));
      c.fillPath();
      c.beginPath();
      // The ellipse reaches down to y = 44, past the 40-point canvas. The edge cuts it off, so the
      // shoulders seem to continue below the picture.
      c.addEllipseInRect(Rect(x - 10, 22, 20, 22));
      c.fillPath();
    }
    save(c.image(), group ? "groupPrivateHeader@2x.png" : "chatListCellHead@2x.png");
  }
}

// A heart whose two lobes touch the top of `r` and whose point is at its bottom centre.
void heart(ImageContext& c, const Rect& r) {
  // Only builds the path; the caller fills or strokes it. Four lobe radii make up the width, so
  // the lobes meet exactly in the middle. For the rectangle (3.5, 5, 13, 11.8) the radius is 3.25,
  // the notch is at (10, 8.25) and the point at (10, 16.8).
  const double lobe = r.width() / 4;
  c.beginPath();
  c.moveTo({r.x() + r.width() / 2, r.y() + r.height()});
  // The arc call joins the tip to its start, low on the left lobe, with a straight line. It then
  // runs over the top to the notch, where the second arc begins; closePath() draws the right side
  // back to the tip.
  c.addArc({r.x() + lobe, r.y() + lobe}, lobe, M_PI * 0.75, M_PI * 2, true);
  c.addArc({r.x() + lobe * 3, r.y() + lobe}, lobe, M_PI, M_PI * 2.25, true);
  c.closePath();
}

// Half an ellipse standing on a flat bottom: a shoulder under a head.
void dome(ImageContext& c, double centreX, double bottom, double rx, double ry) {
  cairo_t* cr = c.cairo();
  cairo_save(cr);
  cairo_translate(cr, centreX, bottom);
  // Scaling turns the unit circle into an ellipse, so `rx` and `ry` must not be 0, which cairo
  // rejects as an invalid matrix. For (20, 24.5, 7, 5.5) the dome spans x = 13 to 27 and peaks at
  // y = 19.
  cairo_scale(cr, rx, ry);
  cairo_new_path(cr);
  cairo_arc(cr, 0, 0, 1, M_PI, M_PI * 2);
  cairo_close_path(cr);
  // cairo keeps the current path across a restore, so the shape stays while the scaling goes. The
  // fill that follows uses the colour the caller has set.
  cairo_restore(cr);
  c.fillPath();
}

// An outlined camera on a 26-point square; the chat buttons reuse it shifted.
void cameraOutline(ImageContext& c, const Color& color) {
  c.setStrokeColor(color);
  c.setLineWidth(1.5);
  c.strokeRect(Rect(2.75, 8.25, 20.5, 13.75));
  c.beginPath();
  // The hump is left open: both ends stand on the body's top edge at y = 8.25, which already draws
  // the missing side. The lens below is centred on the same x = 13.
  c.moveTo({8.75, 8.25});
  c.addLineTo({9.75, 4.75});
  c.addLineTo({16.25, 4.75});
  c.addLineTo({17.25, 8.25});
  c.strokePath();
  c.beginPath();
  c.addEllipseInRect(Rect(9.25, 10.75, 7.5, 7.5));
  c.strokePath();
}

// A light rounded button with a blue glyph and a grey caption, for the chat's photo sheet.
void talkButton(const std::string& file, const std::string& caption, const std::function<void(ImageContext&)>& glyph) {
  ImageContext c({150, 40}, false, 2);
  c.fillRoundedRect(Rect(0.5, 0.5, 149, 39), 5, Color::fromWhite(220.0 / 255));
  c.fillRoundedRect(Rect(1.5, 1.5, 147, 37), 4, Color::fromWhite(247.0 / 255));
  // The caption is drawn after the glyph in the same context, so a glyph that moves the context
  // must move it back. It has the space between the border and x = 58, where the caption's box
  // starts.
  glyph(c);
  text(c, caption, Rect(58, 10, 60, 20), 14, Color::fromWhite(102.0 / 255));
  save(c.image(), file);
}

// Community posts and the group chat: like, comment, location, share and photo buttons.
void talkImages() {
  const Color likeGrey = Color::fromWhite(170.0 / 255);
  {
    ImageContext c({14, 14}, false, 2);  // an outlined heart: the like count's mark
    heart(c, Rect(2.75, 4, 8.5, 7.8));
    c.setStrokeColor(likeGrey);
    c.setLineWidth(1.5);
    c.strokePath();
    save(c.image(), "zan_flag@2x.png");
  }
  {
    ImageContext c({20, 20}, false, 2);
    heart(c, Rect(3.5, 5, 13, 11.8));
    c.setFillColor(Color::fromWhite(150.0 / 255));
    c.fillPath();
    save(c.image(), "zan_ic@2x.png");
  }
  {
    ImageContext c({14, 14}, false, 2);  // a speech bubble with its tail bottom left
    c.setStrokeColor(likeGrey);
    c.setLineWidth(1.5);
    cairo_t* cr = c.cairo();
    const double x = 1.25, y = 1.75, w = 11.5, h = 8.75, r = 2.5;
    // cairo_arc draws a line from the current point if there is one. Clearing the path first keeps
    // a stray line out of the bubble; afterwards the same behaviour draws the straight sides
    // between the four corner arcs.
    cairo_new_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, M_PI * 1.5);
    cairo_close_path(cr);
    c.strokePath();
    c.setFillColor(likeGrey);
    c.beginPath();
    // The tail begins at y = 10, half a point above the bubble's lower edge at 10.5. The 1.5-point
    // outline covers that seam, so tail and bubble look like one shape.
    c.moveTo({3.5, 10});
    c.addLineTo({6.5, 10});
    c.addLineTo({3.75, 13.5});
    c.closePath();
    c.fillPath();
    save(c.image(), "comment_flag@2x.png");
  }
  {
    ImageContext c({26, 26}, false, 2);
    cameraOutline(c, Color::fromWhite(140.0 / 255));
    save(c.image(), "takePhoto@2x.png");
  }
  {
    ImageContext c({12, 14}, false, 2);  // a blue map pin with a white hole
    const Point centre{6, 5.5};
    const double radius = 4.5, tipY = 13.5;
    // The angle at the centre between straight down and the point where a line from the tip just
    // touches the circle. Here acos(4.5 / 8) is about 0.97, or 56 degrees, so the sides run into
    // the curve without a corner. The tip has to stay outside the circle, or acos has no result.
    const double spread = std::acos(radius / (tipY - centre.y));
    c.beginPath();
    c.moveTo({centre.x, tipY});
    c.addArc(centre, radius, M_PI / 2 + spread, M_PI * 2.5 - spread, true);
    c.closePath();
    c.setFillColor(kTheme);
    c.fillPath();
    c.beginPath();
    c.addEllipseInRect(Rect(centre.x - 1.6, centre.y - 1.6, 3.2, 3.2));
    c.setFillColor(Color::white());
    c.fillPath();
    save(c.image(), "loc_ic@2x.png");
  }
  for (bool selected : {false, true}) {
    ImageContext c({26, 26}, false, 2);  // two white bubbles on a disc: share to WeChat
    c.beginPath();
    c.addEllipseInRect(Rect(1, 1, 24, 24));
    // The disc's colour is the one difference between the two images. The two bubbles are both
    // plain white, so where they overlap they merge into one shape.
    c.setFillColor(selected ? Color::fromRGB(26, 173, 25) : Color::fromWhite(190.0 / 255));
    c.fillPath();
    c.setFillColor(Color::white());
    c.beginPath();
    c.addEllipseInRect(Rect(3.5, 6.5, 13.5, 11));
    c.fillPath();
    c.beginPath();
    c.addEllipseInRect(Rect(10, 11, 10.5, 8));
    c.fillPath();
    save(c.image(), selected ? "syn_weixin_selected@2x.png" : "syn_weixin_gray@2x.png");
  }
  talkButton("talk_takePhoto@2x.png", "拍照上传", [](ImageContext& c) {
    // Moves the 26-point camera drawing into the button's left part, with its body at x = 31.75 to
    // 52.25. The opposite shift at the end puts the context back for the caption that talkButton()
    // draws next.
    c.translate(29, 7);
    cameraOutline(c, kTheme);
    c.translate(-29, -7);
  });
  talkButton("talk_picture@2x.png", "相册选择", [](ImageContext& c) {
    c.setStrokeColor(kTheme);
    c.setLineWidth(1.5);
    c.strokeRect(Rect(31.75, 12.25, 20, 15.5));
    c.beginPath();
    // The hills are an open line inside the frame from (31.75, 12.25) to (51.75, 27.75); its ends
    // come near the left and right sides. The small circle above them is the sun.
    c.moveTo({32.25, 26});
    c.addLineTo({38.75, 19});
    c.addLineTo({43.5, 24});
    c.addLineTo({46, 21});
    c.addLineTo({51.5, 26.5});
    c.strokePath();
    c.beginPath();
    c.addEllipseInRect(Rect(44.5, 14, 4, 4));
    c.strokePath();
  });
  {
    ImageContext c({16, 16}, false, 2);
    c.setStrokeColor(Color::fromWhite(51.0 / 255));
    c.setLineWidth(1.8);
    c.beginPath();
    c.moveTo({2.75, 2.75});
    c.addLineTo({13.25, 13.25});
    c.moveTo({13.25, 2.75});
    c.addLineTo({2.75, 13.25});
    c.strokePath();
    save(c.image(), "close_black_ic@2x.png");
  }
  {
    ImageContext c({24, 52}, false, 2);  // a tall slate arrow pointing up
    c.setFillColor(Color::fromRGB(87, 108, 137));
    c.beginPath();
    // One outline of seven corners, mirrored about x = 12, makes head and shaft together, so there
    // is no seam between them.
    c.moveTo({12, 2.5});
    c.addLineTo({21.5, 20});
    c.addLineTo({15, 20});
    c.addLineTo({15, 50});
    c.addLineTo({9, 50});
    c.addLineTo({9, 20});
    c.addLineTo({2.5, 20});
    c.closePath();
    c.fillPath();
    save(c.image(), "arrow@2x.png");
  }
  {
    ImageContext c({40, 40}, true, 2);  // three white people on the light tile: a public group
    c.fillRect(Rect(0, 0, 40, 40), Color::fromRGB(0xD8, 0xDD, 0xE3));
    c.setFillColor(Color::white());
    // The two people at the sides are smaller and stand lower than the one in the middle. Their
    // shoulders overlap the middle ones, from x = 13 to 16 and 24 to 27, and merge into one white
    // group.
    for (double x : {10.0, 30.0}) {
      c.beginPath();
      c.addEllipseInRect(Rect(x - 3, 14.5, 6, 6));
      c.fillPath();
      dome(c, x, 26.5, 6, 4.5);
    }
    c.beginPath();
    c.addEllipseInRect(Rect(16, 9, 8, 8));
    c.fillPath();
    dome(c, 20, 24.5, 7, 5.5);
    save(c.image(), "groupPublicHeader@2x.png");
  }
}

// Takes exactly one argument, the output folder, and ends with status 2 after a usage line
// otherwise. Each drawing makes its own context and writes its own files, so the calls below may
// be reordered or extended freely.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_images RESOURCES_DIR\n");
    return 2;
  }
  // This must come before the first drawing, as save() builds its paths from it. The folder has to
  // exist already, because opening a file for writing does not create folders.
  gOut = argv[1];

  launchImage("Default@2x.png", {320, 480});
  launchImage("Default-568h@2x.png", {320, 568});
  for (int page = 1; page <= 5; ++page) { guideImage(page); }

  // Tab images come in pairs with the same caption and icon function: grey for the normal state
  // and the theme colour for the selected one. Changing an icon function therefore updates both.
  tabImage("tab_home@2x.png", "首页", kGrey, homeIcon);
  tabImage("tab_home_sel@2x.png", "首页", kTheme, homeIcon);
  tabImage("tab_message@2x.png", "消息", kGrey, messageIcon);
  tabImage("tab_message_sel@2x.png", "消息", kTheme, messageIcon);
  tabImage("tab_cart@2x.png", "购物车", kGrey, cartIcon);
  tabImage("tab_cart_sel@2x.png", "购物车", kTheme, cartIcon);
  tabImage("tab_mine@2x.png", "我的", kGrey, mineIcon);
  tabImage("tab_mine_sel@2x.png", "我的", kTheme, mineIcon);

  backArrow();
  navTopButton("nav_top_detail_btn@2x.png", /*highlighted=*/false, /*arrow=*/false);
  navTopButton("nav_top_detail_btn_sel@2x.png", /*highlighted=*/true, /*arrow=*/false);
  navTopButton("nav_top_right_arrow_btn@2x.png", /*highlighted=*/false, /*arrow=*/true);
  navTopButton("nav_top_right_arrow_btn_sel@2x.png", /*highlighted=*/true, /*arrow=*/true);
  pictureBackground();
  pictureCrossbeam();
  refreshBackground();
  refreshArrow();
  // The wheels are given the disc's blue, so they look like holes in the white car. At 36 points
  // wide the car leaves 12 points on each side of the 60-point image.
  needImage("want_buy_car@2x.png", kTheme, [](ImageContext& c) { car(c, {12, 20}, 36, Color::white(), kTheme); });
  needImage("want_buy_insurance@2x.png", Color::fromRGB(0x2E, 0xB8, 0x8A), [](ImageContext& c) {
    c.setFillColor(Color::white());
    c.beginPath();
    c.moveTo({30, 14});
    c.addLineTo({43, 19});
    c.addLineTo({41, 34});
    c.addLineTo({30, 46});
    c.addLineTo({19, 34});
    c.addLineTo({17, 19});
    c.closePath();
    c.fillPath();
  });
  needImage("want_buy_maintain@2x.png", kOrange, [](ImageContext& c) {
    c.setStrokeColor(Color::white());
    c.setLineWidth(5);
    c.beginPath();
    c.moveTo({21, 39});
    // The handle ends inside the stroke of the ring drawn next: (36, 24) is about 4.95 from the
    // ring's centre, and the stroke covers 4.5 to 8.5. This closes the joint and leaves the ring's
    // hole open.
    c.addLineTo({36, 24});
    c.strokePath();
    c.beginPath();
    c.addEllipseInRect(Rect(33, 14, 13, 13));
    c.setLineWidth(4);
    c.strokePath();
  });
  needImage("want_buy_nothing@2x.png", Color::fromRGB(0x8E, 0x5C, 0xD9), [](ImageContext& c) {
    c.setFillColor(Color::white());
    for (double x : {20.0, 30.0, 40.0}) {
      c.beginPath();
      c.addEllipseInRect(Rect(x - 3.5, 26.5, 7, 7));
      c.fillPath();
    }
  });
  needImage("want_close@2x.png", Color::fromWhite(1, 0.2), [](ImageContext& c) {
    c.setStrokeColor(Color::white());
    c.setLineWidth(3);
    c.beginPath();
    c.moveTo({21, 21});
    c.addLineTo({39, 39});
    c.moveTo({39, 21});
    c.addLineTo({21, 39});
    c.strokePath();
  });
  widgetKitImages();
  dealerShopImages();
  accountImages();
  mineImages();
  homeTabImages();
  searchImages();
  chartImages();
  orderScreenImages();
  cartImages();
  productDetailImages();
  chatInputImages();
  friendImages();
  peopleImages();
  talkImages();
  return 0;
}
