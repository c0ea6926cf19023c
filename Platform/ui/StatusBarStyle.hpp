#pragma once

namespace ui {

// The status bar's look, numbered as the original's: dark text, or light text for dark
// bars (the app's choice, 1).
enum class StatusBarStyle { defaultStyle = 0, lightContent = 1 };

// Which edges of a controller's view may run under the bars, bit values as the original's.
struct RectEdge {
  static constexpr unsigned kNone = 0;
  static constexpr unsigned kTop = 1u << 0;
  static constexpr unsigned kLeft = 1u << 1;
  static constexpr unsigned kBottom = 1u << 2;
  static constexpr unsigned kRight = 1u << 3;
  static constexpr unsigned kAll = kTop | kLeft | kBottom | kRight;
};

}  // namespace ui
