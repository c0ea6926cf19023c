#pragma once

#include "AppCore/NewsRowCell.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TableViewCell.hpp"

#include <memory>
#include <string>

/// One activity-news row (150 points high): title, date, picture, text and, for a news
/// item pinned to the top, the top mark. The news list and the dealer shop show it; the
/// shop, in another library, makes it through openers().newsRowCell and fills it as a
/// NewsRowCell.
class RVMesInfoCell : public ui::TableViewCell, public NewsRowCell {
 public:
  static constexpr double kRowHeight = 150;
  static constexpr const char* kIdentifier = NewsRowCell::kIdentifier;

  // initWithStyle:reuseIdentifier: — the interface file's layout, made in code.
  static std::shared_ptr<RVMesInfoCell> create(ui::TableViewCellStyle style = ui::TableViewCellStyle::defaultStyle,
                                               std::string reuseIdentifier = {});

  static constexpr base::ClassInfo kClass{"RVMesInfoCell", &ui::TableViewCell::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Shows a news row: "activityname" (cut to 14 characters and "..." when longer than
  // 15), "content", "createtime" (year-month-day when longer than 10 characters),
  // "activityimg" and the top mark for "istop" 1. Missing or null values show as "".
  void setData(const base::Value& row) override;

  const std::shared_ptr<ui::Label>& titleLabel() const { return title_; }
  const std::shared_ptr<ui::Label>& contentLabel() const { return content_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return time_; }
  const std::shared_ptr<ui::ImageView>& picture() const { return picture_; }
  const std::shared_ptr<ui::ImageView>& topMark() const { return topMark_; }
  // The band that parts this row from the next.
  const std::shared_ptr<ui::View>& bg() const { return bg_; }

 protected:
  RVMesInfoCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

 private:
  std::shared_ptr<ui::View> bg_;
  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<ui::Label> content_;
  std::shared_ptr<ui::Label> time_;
  std::shared_ptr<ui::ImageView> picture_;
  std::shared_ptr<ui::ImageView> topMark_;
};
