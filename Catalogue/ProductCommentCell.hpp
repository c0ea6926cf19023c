#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TableViewCell.hpp"

#include <memory>
#include <string>

class ProductCommentCellDelegate {
 public:
  virtual ~ProductCommentCellDelegate() = default;
  // The arrow of a comment too long for two lines: `row` is the cell's row, to toggle.
  virtual void clickCommentShow(const base::Value& row) = 0;
};

/// One product comment: avatar, name, date and the text, two lines high until its arrow
/// expands it ("click" "1" in the row).
class ProductCommentCell : public ui::TableViewCell {
 public:
  static constexpr double kCollapsedTextHeight = 30;
  static constexpr double kTextWidth = 213;

  static std::shared_ptr<ProductCommentCell> create(const std::string& identifier);

  static constexpr base::ClassInfo kClass{"ProductCommentCell", &ui::TableViewCell::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void setDelegate(std::weak_ptr<ProductCommentCellDelegate> delegate) { delegate_ = std::move(delegate); }
  // Shows the row (kept by reference) and sizes the cell: 69 collapsed, 39 + the text's
  // height expanded.
  void setData(const base::Value& row);
  void layoutSubviews() override;
  // Asks the delegate to toggle the row, unless the text fits two lines.
  void showAllClick();
  // The wrapped height of the text at the content width.
  double textHeight() const;

  const std::shared_ptr<ui::ImageView>& avatar() const { return avatar_; }
  const std::shared_ptr<ui::Label>& name() const { return name_; }
  const std::shared_ptr<ui::Label>& time() const { return time_; }
  const std::shared_ptr<ui::Label>& content() const { return content_; }
  const std::shared_ptr<ui::Button>& showAll() const { return showAll_; }

 protected:
  explicit ProductCommentCell(const std::string& identifier);

 private:
  void placeContent(double height);

  std::weak_ptr<ProductCommentCellDelegate> delegate_;
  base::Value mutdic_;
  std::shared_ptr<ui::ImageView> avatar_;
  std::shared_ptr<ui::Label> name_;
  std::shared_ptr<ui::Label> time_;
  std::shared_ptr<ui::Label> content_;
  std::shared_ptr<ui::Button> showAll_;
};
