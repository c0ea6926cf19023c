#pragma once

#include "Platform/ui/SearchBar.hpp"

#include <memory>
#include <string>

/// The chat toolkit's search bar: no grey bar behind the field, and a borderless white
/// field with rounded corners inset 8 points on every side.
class VXSearchBar : public ui::SearchBar {
 public:
  static constexpr double kFieldInset = 8;
  static constexpr double kFieldCornerRadius = 6;

  // initWithFrame:
  static std::shared_ptr<VXSearchBar> create(const ui::Rect& frame);

  static constexpr base::ClassInfo kClass{"VXSearchBar", &ui::SearchBar::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // The title of the bar's first direct button subview; nothing changes without one
  // (this bar shows no cancel button of its own).
  void setCancelButtonTitle(const std::string& title);

  void layoutSubviews() override;

 protected:
  explicit VXSearchBar(const ui::Rect& frame);
};
