#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TableViewCell.hpp"
#include "Widgets/VerticallyAlignedLabel.hpp"

#include <memory>
#include <string>

/// One row of the car-mate talk list: the poster's avatar, nickname and brand logo, the
/// talk's text (at most 50 points of it), its photo grid and a strip with the time and
/// the praise and comment counts. setData lays the row out, starts its pictures and sets
/// the cell's height; heightForRecord gives that height from the record alone, so a list
/// measures its rows without filling cells. Main thread only.
class RVCarmateTalkCell : public ui::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "carmateTalkCellIdentifier";
  static constexpr double kTextMaxHeight = 50;

  static std::shared_ptr<RVCarmateTalkCell> create(ui::TableViewCellStyle style = ui::TableViewCellStyle::defaultStyle,
                                                   std::string reuseIdentifier = kIdentifier);

  static constexpr base::ClassInfo kClass{"RVCarmateTalkCell", &ui::TableViewCell::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // A TalkRecord; the cell keeps it by reference.
  void setData(const base::Value& record);
  // The height setData gives the cell for the record, at the screen's width.
  static double heightForRecord(const base::Value& record);

  const base::Value& dict() const { return dict_; }
  const std::shared_ptr<ui::ImageView>& headImgView() const { return headImgView_; }
  const std::shared_ptr<ui::Label>& nameLb() const { return nameLb_; }
  const std::shared_ptr<ui::ImageView>& brandImg() const { return brandImg_; }
  const std::shared_ptr<VerticallyAlignedLabel>& contentLabel() const { return contentLabel_; }
  const std::shared_ptr<ui::View>& featuredMark() const { return featuredMark_; }
  const std::shared_ptr<ui::View>& mutilImgView() const { return mutilImgView_; }
  const std::shared_ptr<ui::View>& bottomView() const { return bottomView_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<ui::Button>& zanBt() const { return zanBt_; }
  const std::shared_ptr<ui::Button>& commentBt() const { return commentBt_; }

 private:
  RVCarmateTalkCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  // The text's height in the row: measured, at most kTextMaxHeight.
  static double textHeight(const base::Value& record, double screenWidth);

  base::Value dict_;
  std::shared_ptr<ui::ImageView> headImgView_;
  std::shared_ptr<ui::Label> nameLb_;
  std::shared_ptr<ui::ImageView> brandImg_;
  std::shared_ptr<VerticallyAlignedLabel> contentLabel_;
  std::shared_ptr<ui::View> featuredMark_;
  std::shared_ptr<ui::View> mutilImgView_;
  std::shared_ptr<ui::View> bottomView_;
  std::shared_ptr<ui::Label> timeLabel_;
  std::shared_ptr<ui::Button> zanBt_;
  std::shared_ptr<ui::Button> commentBt_;
};
