#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ui {

class View;

/// What the animations of the UI layer asked for, so tests can read durations,
/// delays and options. Nothing is animated on screen: end states apply at once and
/// completions run after the time on the run-loop clock. Keeps the latest 256.
class AnimationLog {
 public:
  enum class Kind { animation, transition, layer };
  struct Record {
    Kind kind = Kind::animation;
    double duration = 0;
    double delay = 0;
    unsigned options = 0;
    bool animated = true;      // false when animations were disabled
    std::string key;           // a layer animation's key; a transition's type for layers
    std::weak_ptr<View> view;  // the view of a transition or layer animation
  };

  AnimationLog() = delete;
  static void record(Record record);
  static const std::vector<Record>& records();
  // The latest record, or null when there is none.
  static const Record* last();
  static void clear();
};

}  // namespace ui
