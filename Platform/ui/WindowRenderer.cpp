/*
 * Composes the picture of a window, in points, into a cairo-backed context. Both drawFrame and
 * render settle layout and display first and then call drawWindow, which paints from back to
 * front: view tree, status bar, keyboard, banner, alerts. A keyboard that belongs above the alerts
 * is painted last instead. The two callers differ in the bitmap: drawFrame keeps frame_ from call
 * to call, while render makes a context each time and turns it into an image.
 */
#include "Platform/ui/WindowRenderer.hpp"

#include "Platform/base/Clock.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/GraphicsContext.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/KeyboardPanel.hpp"
#include "Platform/ui/ModalAlert.hpp"
#include "Platform/ui/Renderer.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TextLayout.hpp"
#include "Platform/ui/Window.hpp"

#include <cairo.h>
#include <fmt/format.h>

#include <cmath>
#include <fstream>

namespace ui {

namespace {

constexpr double kBeijingOffset = 8 * 3600;

std::string clockText() {
  // Shifting the time first lets plain division give local hours: a wall time of 300 seconds
  // becomes 29100, which prints as 8:05.
  double wall = base::Clock::current().wallNow() + kBeijingOffset;
  auto seconds = static_cast<long long>(std::floor(wall));
  // The remainder of a negative number is negative in C++, so a day is added and the remainder
  // taken again: -1 becomes 86399, or 23:59.
  long long day = ((seconds % 86400) + 86400) % 86400;
  return fmt::format("{}:{:02d}", day / 3600, (day / 60) % 60);
}

void drawText(ImageContext& context, const std::string& text, const Font& font, const Color& color, double x,
              double centreY) {
  TextLayout::Options options;
  options.font = font;
  options.color = color;
  TextLayout layout(text, options);
  // The layout is placed by its top edge, so half its height is taken off the centre: a text 14
  // high centred on 10 starts at 3.
  layout.draw(context.cairo(), {x, centreY - layout.size().height / 2});
}

double textWidth(const std::string& text, const Font& font) {
  return TextLayout::singleLineSize(text, font).width;
}

void drawKeyboard(ImageContext& context) {
  auto& keyboard = KeyboardPanel::shared();
  const Rect frame = Keyboard::frame();
  // The panel is shared, so it is given the current keyboard size before each drawing.
  keyboard.setSize(frame.size);
  keyboard.draw(context, frame.origin);
}

// The window laid out and drawn over white into a context of its size.
void drawWindow(Window& window, ImageContext& context) {
  Rect b = window.bounds();
  context.saveState();
  // This also covers the previous picture, since drawFrame reuses its bitmap and does not clear
  // it.
  context.fillRect(Rect(0, 0, b.width(), b.height()), Color::white());
  Renderer::renderInContext(window, context);
  auto app = Application::sharedApplication();
  if (!app->isStatusBarHidden()) { WindowRenderer::drawStatusBar(context, b.width(), app->effectiveStatusBarStyle()); }
  // The keyboard lies over an alert that types with it, and under the dimming of one that
  // does not.
  const bool keyboardShown = Keyboard::isVisible() && KeyboardPanel::drawsInput();
  const bool keyboardOnTop = KeyboardPanel::isAboveAlerts();
  if (keyboardShown && !keyboardOnTop) { drawKeyboard(context); }
  if (auto banner = app->banner()) { WindowRenderer::drawBanner(context, b.width(), banner->alertBody); }
  auto alerts = app->alerts();
  if (!alerts.empty()) {
    bool dim = false;
    // One dimming serves all the alerts and lies beneath the first. Painted once per alert, two
    // layers of 0.4 would leave 36% of the light instead of 60%, and the second would darken the
    // first alert.
    for (auto& alert : alerts) { dim = dim || alert->dimsBackground(); }
    if (dim) { context.fillRect(Rect(0, 0, b.width(), b.height()), Color::fromWhite(0, 0.4)); }
    for (auto& alert : alerts) {
      Rect frame = alert->frame();
      context.saveState();
      // An alert draws from its own (0, 0), so the origin moves to its frame. The inner save and
      // restore keep one alert's shift from adding to the next.
      context.translate(frame.x(), frame.y());
      Renderer::renderInContext(*alert, context);
      context.restoreState();
    }
  }
  if (keyboardShown && keyboardOnTop) { drawKeyboard(context); }
  context.restoreState();
}

}  // namespace

void WindowRenderer::drawStatusBar(ImageContext& context, double width, StatusBarStyle style) {
  Color ink = style == StatusBarStyle::lightContent ? Color::white() : Color::black();
  double mid = Screen::kStatusBarHeight / 2;
  context.saveState();
  // Signal: five dots, all full.
  context.setFillColor(ink);
  for (int i = 0; i < 5; ++i) {
    context.beginPath();
    // Dots 5.5 wide at a step of 6.5 leave gaps of 1; the last spans 32 to 37.5.
    context.addEllipseInRect(Rect(6 + i * 6.5, mid - 2.75, 5.5, 5.5));
    context.fillPath();
  }
  Font small = Font::system(12);
  // Comes to 41.5, which is 4 past the edge of the last dot.
  double x = 6 + 5 * 6.5 + 3;
  drawText(context, "中国移动", small, ink, x, mid);
  x += textWidth("中国移动", small) + 4;
  // Wi-Fi: three arcs over a dot.
  context.setStrokeColor(ink);
  context.setLineWidth(1.5);
  Point base{x + 7, mid + 5};
  for (int i = 1; i <= 3; ++i) {
    context.beginPath();
    // The radii are 3, 6 and 9. Each arc spans the quarter turn from -135 to -45 degrees, centred
    // straight above base as y grows downwards.
    context.addArc(base, i * 3.0, -M_PI * 3 / 4, -M_PI / 4, /*clockwise=*/true);
    context.strokePath();
  }
  // Time in the middle.
  Font bold = Font::boldSystem(12);
  std::string time = clockText();
  // The start is rounded to a whole point: in a width of 320, a time 31 wide begins at 145 and not
  // at 144.5.
  drawText(context, time, bold, ink, std::round((width - textWidth(time, bold)) / 2), mid);
  // Battery at the right: "100%" and a full battery.
  Rect battery(width - 6 - 25, mid - 5.5, 22, 11);
  context.setLineWidth(1);
  // A stroke is centred on its path, so the inset of half a point keeps the line of width 1 inside
  // the battery's rectangle. The fill, inset by 2, then leaves a gap of 1 all round.
  context.strokeRect(battery.insetBy(0.5, 0.5));
  context.fillRect(battery.insetBy(2, 2), ink);
  // The terminal: for a width of 320 the body spans 289 to 311 and this piece 311.5 to 313.
  context.fillRect(Rect(battery.maxX() + 0.5, mid - 2, 1.5, 4), ink);
  std::string percent = "100%";
  // Set from the right: the text ends 3 before the battery however wide it is.
  drawText(context, percent, small, ink, battery.minX() - 3 - textWidth(percent, small), mid);
  context.restoreState();
}

void WindowRenderer::drawBanner(ImageContext& context, double width, const std::string& text) {
  const Rect panel(8, 8, width - 16, 64);
  context.fillRoundedRect(panel, 12, Color::fromRGBA(0.12, 0.12, 0.13, 0.92));
  context.fillRoundedRect(Rect(panel.x() + 12, panel.y() + 12, 20, 20), 5, Color::fromRGB(85, 179, 245));
  drawText(context, "通知", Font::boldSystem(13), Color::fromWhite(1, 0.85), panel.x() + 40, panel.y() + 22);
  // Right-aligned too: for a width of 320 the panel ends at 312 and this text at 300.
  drawText(context, "现在", Font::system(12), Color::fromWhite(1, 0.6),
           panel.maxX() - 12 - textWidth("现在", Font::system(12)), panel.y() + 22);
  drawText(context, text, Font::system(15), Color::white(), panel.x() + 12, panel.y() + 46);
}

WindowRenderer::WindowRenderer() = default;

WindowRenderer::~WindowRenderer() = default;

cairo_surface_t* WindowRenderer::drawFrame(Window& window, double scale) {
  if (scale <= 0) { scale = Screen::mainScreen()->scale(); }
  // Layout goes first, as it can resize views that then have to be displayed again. The size is
  // read after both.
  window.layoutIfNeeded();
  window.displayIfNeeded();
  Size size = window.bounds().size;
  // A change of size or scale replaces the bitmap, which ends the life of the surface handed out
  // before.
  if (!frame_ || frame_->size() != size || frame_->scale() != scale) {
    // An alpha bitmap drawn over white: opaque pixels in the layout a display takes.
    frame_ = std::make_unique<ImageContext>(size, /*opaque=*/false, scale);
    ++bitmapsMade_;
  }
  drawWindow(window, *frame_);
  cairo_surface_t* surface = cairo_get_target(frame_->cairo());
  // Cairo requires a flush before the pixels are read directly, as the window host does with the
  // returned surface.
  cairo_surface_flush(surface);
  return surface;
}

ImagePtr WindowRenderer::render(Window& window, double scale) {
  if (scale <= 0) { scale = Screen::mainScreen()->scale(); }
  window.layoutIfNeeded();
  window.displayIfNeeded();
  // An alpha context filled white: its bitmap becomes the image as it is, where an
  // opaque one would have to be copied out.
  ImageContext context(window.bounds().size, /*opaque=*/false, scale);
  drawWindow(window, context);
  return takeImage(context);
}

bool WindowRenderer::writePng(Window& window, const std::filesystem::path& path, double scale) {
  ImagePtr image = render(window, scale);
  // A missing image gives false, as a failed write does.
  return image && image->writePngFile(path);
}

ImagePtr WindowRenderer::renderKeyWindow(double scale) {
  auto window = Application::sharedApplication()->keyWindow();
  return window ? render(*window, scale) : nullptr;
}

}  // namespace ui
