#pragma once

#include <memory>
#include <optional>
#include <string>

namespace ui {

/// The system pasteboard as the app uses it: text only. Every change counts up
/// changeCount. Main thread only.
class Pasteboard {
 public:
  static std::shared_ptr<Pasteboard> generalPasteboard();

  // Nullopt when the pasteboard holds no text.
  const std::optional<std::string>& string() const { return string_; }
  void setString(std::optional<std::string> text);
  long changeCount() const { return changeCount_; }

  static void resetForTesting();

 private:
  Pasteboard() = default;
  std::optional<std::string> string_;
  long changeCount_ = 0;
};

}  // namespace ui
