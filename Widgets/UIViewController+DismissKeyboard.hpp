#pragma once

#include <memory>

namespace ui {
class GestureRecognizer;
class ViewController;
}  // namespace ui

/// Lets a screen close the keyboard with a tap anywhere on its view while the keyboard
/// is shown; with the keyboard hidden, taps reach its controls as usual.
namespace DismissKeyboard {

// One tap recogniser, added to the screen's view on keyboard-will-show and removed on
// keyboard-will-hide. The two observations are registered under the screen itself
// (so removing the screen's observations of those names removes them too) and end
// with it; they do not keep it alive.
void setupForDismissKeyboard(ui::ViewController& controller);
// Ends editing in the screen's view, forcing the keyboard closed.
void tapAnywhereToDismissKeyboard(ui::ViewController& controller, const std::shared_ptr<ui::GestureRecognizer>& recognizer);

}  // namespace DismissKeyboard
