#pragma once

#include "Platform/ui/Image.hpp"
#include "Platform/ui/StatusBarStyle.hpp"

#include <filesystem>
#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace ui {

class ImageContext;
class Window;

/// Draws a whole window as the phone shows it: the window's view tree (bars included),
/// then the status bar (carrier, time from the wall clock in Beijing time, battery) in
/// the effective status-bar style unless hidden, then the alerts and sheets on screen
/// over a dimmed window. The keyboard is drawn in its frame while it is up, and a
/// notification's banner while the system shows one. The static calls make a new picture
/// each time (screenshots); an instance draws frame after frame into one bitmap it keeps
/// (a window on a display).
class WindowRenderer {
 public:
  WindowRenderer();
  ~WindowRenderer();
  WindowRenderer(const WindowRenderer&) = delete;
  WindowRenderer& operator=(const WindowRenderer&) = delete;

  // Draws the window (as render does) into the kept bitmap and hands that over as it is:
  // an opaque cairo image surface (ARGB32, alpha 255) owned by this renderer, valid until
  // the next frame or the renderer's end. The bitmap is made again only when the
  // window's size or the scale changes, so a frame allocates and copies no pixels.
  cairo_surface_t* drawFrame(Window& window, double scale = 0);
  // Bitmaps made so far (1 while size and scale stay).
  int bitmapsMade() const { return bitmapsMade_; }

  // At the screen's scale unless one is given (0: the screen's).
  static ImagePtr render(Window& window, double scale = 0);
  static bool writePng(Window& window, const std::filesystem::path& path, double scale = 0);
  // The key window; null when there is none.
  static ImagePtr renderKeyWindow(double scale = 0);
  // The status bar strip alone, drawn into a context at (0, 0) as wide as the context.
  static void drawStatusBar(ImageContext& context, double width, StatusBarStyle style);
  // A notification's banner at the top of the screen.
  static void drawBanner(ImageContext& context, double width, const std::string& text);

 private:
  std::unique_ptr<ImageContext> frame_;
  int bitmapsMade_ = 0;
};

}  // namespace ui
