#pragma once

#include "Platform/ui/TableViewCell.hpp"

#include <memory>
#include <string>

/// The time row between chat messages: its text label shows the time text, centred,
/// grey, system 14, on a clear background; not selectable.
class VXChatTimeCell : public ui::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "MessageCellTime";
  static constexpr double kRowHeight = 40;

  // initWithStyle:reuseIdentifier:
  static std::shared_ptr<VXChatTimeCell> create(ui::TableViewCellStyle style = ui::TableViewCellStyle::defaultStyle,
                                                std::string reuseIdentifier = kIdentifier);

  static constexpr base::ClassInfo kClass{"VXChatTimeCell", &ui::TableViewCell::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  using ui::TableViewCell::setSelected;
  void setSelected(bool selected, bool animated) override;

 protected:
  VXChatTimeCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  void setup();
};
