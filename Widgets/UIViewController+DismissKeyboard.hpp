#pragma once

#include <memory>

namespace ui {
class GestureRecognizer;
class ViewController;
}  // namespace ui

/// Lets a screen close the keyboard with a tap anywhere on its view while the keyboard
/// is shown; with the keyboard hidden, taps reach its controls as usual.
namespace DismissKeyboard {

// Adds one tap recogniser to the screen's view that works only from keyboard-will-show
// to keyboard-will-hide. The observations live as long as the view and keep nothing
// alive; the screen's own keyboard observations are independent of them.
void setupForDismissKeyboard(ui::ViewController& controller);
// Ends editing in the screen's view, forcing the keyboard closed.
void tapAnywhereToDismissKeyboard(ui::ViewController& controller,
                                  const std::shared_ptr<ui::GestureRecognizer>& recognizer);

}  // namespace DismissKeyboard
