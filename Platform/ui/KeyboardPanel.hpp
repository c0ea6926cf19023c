#pragma once

#include "Platform/ui/Geometry.hpp"

#include <optional>
#include <string>
#include <vector>

namespace ui {

class ImageContext;

/// The keyboard as a person sees it in the window: rows of keys filling the keyboard's
/// frame, letters (with shift) or digits and signs, space, delete and return. A key
/// pressed answers what it types (text, "\n" for return) or a deletion; shift and the
/// page key change the keys instead. The window draws it where Keyboard::frame() is and
/// passes it the clicks there. Main thread only.
class KeyboardPanel {
 public:
  enum class KeyKind { character, shift, page, space, backspace, returnKey };
  struct Key {
    KeyKind kind = KeyKind::character;
    std::string label;  // what is written on it
    std::string text;   // what it types (characters, space and return)
    Rect rect;          // in the keyboard's own coordinates
  };
  // What a press does to the focused text.
  struct Press {
    std::optional<std::string> type;
    bool deleteBackward = false;
  };

  // The one the window shows.
  static KeyboardPanel& shared();
  // Whether pictures of the screen show what only a person needs: the keyboard while it is
  // up and the caret in the focused text. Off unless a host turns it on (the window, the
  // run mode), so pictures of screens in tests stay as they were.
  static bool drawsInput();
  static void setDrawsInput(bool draws);
  // Whether the keyboard lies over the alerts and sheets on screen: no modal one is up, or
  // the newest modal one holds the focus (its own field is what the keys type into).
  // Otherwise it lies under their dimming, out of reach.
  static bool isAboveAlerts();
  // Whether a touch at `point` (screen points) lands on the keyboard: it is up and drawn,
  // over the alerts, and its frame holds the point.
  static bool takesTouchAt(Point point);

  explicit KeyboardPanel(Size size);
  void setSize(Size size);
  Size size() const { return size_; }
  const std::vector<Key>& keys() const { return keys_; }
  bool isShifted() const { return shifted_; }
  bool showsDigits() const { return digits_; }
  // The key under `point` (keyboard coordinates), if any.
  const Key* keyAt(Point point) const;
  // A press of the key under `point`; a shifted letter turns shift off again.
  Press pressAt(Point point);
  // Back to lower-case letters (a new field).
  void reset();

  void draw(ImageContext& context, Point origin) const;

 private:
  void layout();

  Size size_;
  bool shifted_ = false;
  bool digits_ = false;
  std::vector<Key> keys_;
};

}  // namespace ui
