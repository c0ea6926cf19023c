#pragma once

#include "Platform/ui/Image.hpp"
#include "Platform/ui/StatusBarStyle.hpp"

#include <filesystem>
#include <string>

namespace ui {

class ImageContext;
class Window;

/// Draws a whole window as the phone shows it: the window's view tree (bars included),
/// then the status bar (carrier, time from the wall clock in Beijing time, battery) in
/// the effective status-bar style unless hidden, then the alerts and sheets on screen
/// over a dimmed window. The keyboard is drawn in its frame while it is up, and a
/// notification's banner while the system shows one.
class WindowRenderer {
 public:
  WindowRenderer() = delete;

  // At the screen's scale unless one is given (0: the screen's).
  static ImagePtr render(Window& window, double scale = 0);
  static bool writePng(Window& window, const std::filesystem::path& path, double scale = 0);
  // The key window; null when there is none.
  static ImagePtr renderKeyWindow(double scale = 0);
  // The status bar strip alone, drawn into a context at (0, 0) as wide as the context.
  static void drawStatusBar(ImageContext& context, double width, StatusBarStyle style);
  // A notification's banner at the top of the screen.
  static void drawBanner(ImageContext& context, double width, const std::string& text);
};

}  // namespace ui
