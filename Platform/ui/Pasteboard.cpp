/*
 * Keeps one text value for the whole process and a counter that setString raises even for equal or
 * absent text; resetForTesting clears both in place, so pointers already handed out stay valid.
 */
#include "Platform/ui/Pasteboard.hpp"

#include "Platform/base/ResetRegistry.hpp"

namespace ui {

std::shared_ptr<Pasteboard> Pasteboard::generalPasteboard() {
  static auto* board = new std::shared_ptr<Pasteboard>(new Pasteboard);  // process-wide, never destroyed
  base::registerResetForTesting("ui::Pasteboard", &Pasteboard::resetForTesting);
  return *board;
}

void Pasteboard::setString(std::optional<std::string> text) {
  string_ = std::move(text);
  ++changeCount_;
}

void Pasteboard::resetForTesting() {
  auto board = generalPasteboard();
  board->string_.reset();
  board->changeCount_ = 0;
}

}  // namespace ui
