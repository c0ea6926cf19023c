#pragma once

#include "Platform/base/Result.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace ui {

/// Shows the application's key window in a desktop window (SDL2) and lets a person use
/// it: a click is a tap, a drag pans and scrolls, the wheel scrolls the scroll view
/// under the pointer, typed text (the input method's included, so Chinese can be typed)
/// and Return / Backspace go to the first responder, and alerts and sheets take the
/// clicks while they are up. The picture is redrawn when the view tree changes. Knows
/// nothing of the app: it shows whatever window is key. Main thread only.
class SdlWindowHost {
 public:
  // Opens a window `pointWidth` × `pointHeight` points at `scale` pixels per point, or
  // fewer where the display is too small for that; fails (saying why) when there is no
  // display.
  static base::Result<std::unique_ptr<SdlWindowHost>> open(const std::string& title, int pointWidth, int pointHeight,
                                                           double scale);
  ~SdlWindowHost();
  SdlWindowHost(const SdlWindowHost&) = delete;
  SdlWindowHost& operator=(const SdlWindowHost&) = delete;

  // Handles the events waiting, then redraws when the tree changed. Answers false once
  // the window has been closed.
  bool pump();
  // Times the picture was drawn (for tests and benchmarks).
  int redrawCount() const { return redraws_; }

 private:
  struct Impl;
  explicit SdlWindowHost(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  int redraws_ = 0;
};

}  // namespace ui
