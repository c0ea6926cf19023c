#pragma once

#include "Platform/ui/Label.hpp"

#include <memory>
#include <string>

/// A label whose text sits at the top (0), the middle (1, and any other value) or the
/// bottom (2) of its frame. Made in code it starts in the middle; made by an interface
/// file it starts at the top, as that path skips the code initialiser.
///
/// Only the vertical position changes: the text keeps the label's own text rectangle
/// (from the left edge, as wide as the text), so centred or right alignment shows as
/// left alignment, as it always has in this label. Main thread only.
class VerticallyAlignedLabel : public ui::Label {
 public:
  enum VerticalAlignment : int { kTop = 0, kMiddle = 1, kBottom = 2 };

  static std::shared_ptr<VerticallyAlignedLabel> create(const ui::Rect& frame = {});
  // For interface-file factories (SceneRegistry): alignment top.
  static std::shared_ptr<VerticallyAlignedLabel> createForInterfaceFile(const ui::Rect& frame = {});

  static constexpr base::ClassInfo kClass{"VerticallyAlignedLabel", &ui::Label::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  int verticalAlignment() const { return verticalAlignment_; }
  // Stores the value and marks the label for redisplay.
  void setVerticalAlignment(int alignment);

  ui::Rect textRectForBounds(const ui::Rect& bounds, int lines) const override;
  // Draws into textRectForBounds(rect, numberOfLines()).
  void drawTextInRect(const ui::Rect& rect) const override;

 private:
  explicit VerticallyAlignedLabel(const ui::Rect& frame) : ui::Label(frame) {}

  int verticalAlignment_ = kTop;
};
