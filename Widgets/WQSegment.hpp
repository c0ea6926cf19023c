#pragma once

#include "Platform/ui/Color.hpp"
#include "Platform/ui/View.hpp"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class Label;
}  // namespace ui

/// What the segmented control tells its delegate; both methods are optional.
class WQSegmentDelegate {
 public:
  virtual ~WQSegmentDelegate() = default;
  // The user tapped an item that was not selected; the button's tag is its index.
  virtual void segmentValueChange(const std::shared_ptr<ui::Button>& /*sender*/) {}
  // setSelectIndex selected another item.
  virtual void segmentSelectEvent(long /*index*/) {}
};

/// The app's segmented control: a row of equally wide title buttons of which one is
/// selected, in one of three looks: 1 the theme's segment images (items overlap by a
/// point), 2 titles with a sliding underline, 3 flat blue blocks a point apart. Any
/// other look builds no items and ignores taps and selections.
///
/// A tap reports the button through segmentValueChange, a selection by code the index
/// through segmentSelectEvent; neither reports a repeated selection of the current item.
/// The items are the subviews of the exact class ui::Button, tagged with their index.
/// Main thread only.
class WQSegment : public ui::View {
 public:
  static constexpr double kLineSeconds = 0.5;  // the underline's slide (look 2)

  // The items built for the frame with item 0 selected; none without titles.
  static std::shared_ptr<WQSegment> create(const ui::Rect& frame, std::vector<std::string> items, unsigned long type);
  // A plain control without items.
  static std::shared_ptr<WQSegment> create(const ui::Rect& frame);

  static constexpr base::ClassInfo kClass{"WQSegment", &ui::View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  unsigned long type() const { return type_; }
  const std::vector<std::string>& items() const { return items_; }
  long lastSelectedIndex() const { return lastSelectedIndex_; }
  const ui::Color& textColor() const { return textColor_; }
  void setTextColor(const ui::Color& color) { textColor_ = color; }
  // The underline of look 2; null in the other looks.
  const std::shared_ptr<ui::Label>& lineLabel() const { return lineLabel_; }
  std::shared_ptr<WQSegmentDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<WQSegmentDelegate> delegate) { delegate_ = std::move(delegate); }

  // The item buttons, in subview order.
  std::vector<std::shared_ptr<ui::Button>> itemButtons() const;

  // The action of every item (touch-up-inside). Nothing for the selected item.
  void itemClicked(const std::shared_ptr<ui::Button>& sender);
  // Selects from code; nothing for the current index. The index is not checked against
  // the items: one without an item leaves every item unselected (and is still reported).
  void setSelectIndex(long index);
  // The normal-state title of the items tagged `index`; items() stays as it was.
  void setItemTitleForIndex(long index, const std::string& title);

 private:
  explicit WQSegment(const ui::Rect& frame) : ui::View(frame) {}

  void buildItems();
  bool hasLook() const { return type_ >= 1 && type_ <= 3; }
  // Gives every item the selected or the other look; in look 2 the underline slides.
  void restyle(long selected);

  unsigned long type_ = 0;
  std::vector<std::string> items_;
  long lastSelectedIndex_ = 0;
  ui::Color textColor_ = ui::Color::white();
  std::shared_ptr<ui::Label> lineLabel_;
  std::weak_ptr<WQSegmentDelegate> delegate_;
};
