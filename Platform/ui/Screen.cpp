/*
 * Holds the one shared screen and forwards accepted size and scale changes to Keyboard and View,
 * which keep their own copies.
 */
#include "Platform/ui/Screen.hpp"

#include "Platform/base/ResetRegistry.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/View.hpp"

namespace ui {

std::shared_ptr<Screen> Screen::mainScreen() {
  static auto* screen = new std::shared_ptr<Screen>(new Screen);  // process-wide, never destroyed
  base::registerResetForTesting("ui::Screen", &Screen::resetForTesting);
  return *screen;
}

Rect Screen::applicationFrame() const {
  // At 320 × 568 this gives (0, 20, 320, 548).
  return Rect(0, kStatusBarHeight, size_.width, size_.height - kStatusBarHeight);
}

void Screen::setSize(Size size) {
  if (size.width <= 0 || size.height <= 0) { return; }
  size_ = size;
  Keyboard::setScreenSize(size);
}

void Screen::setScale(double scale) {
  if (scale <= 0) { return; }
  scale_ = scale;
  View::setContentScale(scale);
}

void Screen::resetForTesting() {
  auto screen = mainScreen();
  // Going through the setters resets Keyboard's size and View's content scale along with the
  // screen's own fields.
  screen->setSize({320, 568});
  screen->setScale(2);
}

}  // namespace ui
