#pragma once

#include "Platform/ui/IndexPath.hpp"
#include "Platform/ui/TableViewCell.hpp"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class LongPressGestureRecognizer;
}  // namespace ui

/// Hears a long press on a contact row; optional.
class BaseTableCellDelegate {
 public:
  virtual ~BaseTableCellDelegate() = default;
  // Whether cellImageViewLongPressAtIndexPath is implemented: the cell calls it only then.
  virtual bool answersCellImageViewLongPress() const { return false; }
  virtual void cellImageViewLongPressAtIndexPath(const ui::IndexPath& indexPath) { (void)indexPath; }
};

/// A contact row: a 34-point icon at the left, the name beside it, a thin line along the
/// bottom and a long press reported with the row's index path. The table's owner sets
/// the delegate and the index path when it wants the report.
class BaseTableViewCell : public ui::TableViewCell {
 public:
  static constexpr double kIconSize = 34;

  // initWithStyle:reuseIdentifier:
  static std::shared_ptr<BaseTableViewCell> create(ui::TableViewCellStyle style = ui::TableViewCellStyle::defaultStyle,
                                                   std::string reuseIdentifier = {});

  static constexpr base::ClassInfo kClass{"BaseTableViewCell", &ui::TableViewCell::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::shared_ptr<ui::View>& bottomLineView() const { return bottomLineView_; }
  const std::optional<ui::IndexPath>& indexPath() const { return indexPath_; }
  void setIndexPath(std::optional<ui::IndexPath> indexPath) { indexPath_ = std::move(indexPath); }
  std::shared_ptr<BaseTableCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BaseTableCellDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<ui::LongPressGestureRecognizer>& longPress() const { return longPress_; }

  void layoutSubviews() override;
  // Reports the press once, when it begins, to a delegate that answers it, for a cell
  // that has an index path.
  void headerLongPress(const std::shared_ptr<ui::LongPressGestureRecognizer>& press);

 protected:
  BaseTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  // The long-press recogniser needs the cell owned: every factory calls this once.
  static void installLongPress(const std::shared_ptr<BaseTableViewCell>& cell);

 private:
  std::shared_ptr<ui::View> bottomLineView_;
  std::optional<ui::IndexPath> indexPath_;
  std::weak_ptr<BaseTableCellDelegate> delegate_;
  std::shared_ptr<ui::LongPressGestureRecognizer> longPress_;
};
