#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TableViewCell.hpp"

#include <memory>
#include <string>

/// One comment of a car-mate talk: the commenter's avatar, nickname and brand logo, the
/// floor ("沙发", "2楼" ...), "楼主" under it for the poster's own comments, the text and
/// the time and city. setData lays the row out and sets the cell's height. Main thread
/// only.
class CarMateTalkCommentListCell : public ui::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "CarMateTalkCommentListCellIdentifier";

  static std::shared_ptr<CarMateTalkCommentListCell> create(
      ui::TableViewCellStyle style = ui::TableViewCellStyle::defaultStyle, std::string reuseIdentifier = kIdentifier);

  static constexpr base::ClassInfo kClass{"CarMateTalkCommentListCell", &ui::TableViewCell::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // setData:withRow:withPublishId: a TalkCommentRecord, its row (from 0) and the talk's
  // "userid".
  void setData(const base::Value& comment, long row, const base::Value& publishId);

  const std::shared_ptr<ui::ImageView>& headImgView() const { return headImgView_; }
  const std::shared_ptr<ui::Label>& nameLb() const { return nameLb_; }
  const std::shared_ptr<ui::ImageView>& brandImg() const { return brandImg_; }
  const std::shared_ptr<ui::Label>& timeAndPlace() const { return timeAndPlace_; }
  const std::shared_ptr<ui::Label>& comment() const { return comment_; }
  const std::shared_ptr<ui::Label>& cengLabel() const { return cengLabel_; }
  const std::shared_ptr<ui::Label>& louzhuLabel() const { return louzhuLabel_; }

 private:
  CarMateTalkCommentListCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

  std::shared_ptr<ui::ImageView> headImgView_;
  std::shared_ptr<ui::Label> nameLb_;
  std::shared_ptr<ui::ImageView> brandImg_;
  std::shared_ptr<ui::Label> timeAndPlace_;
  std::shared_ptr<ui::Label> comment_;
  std::shared_ptr<ui::Label> cengLabel_;
  std::shared_ptr<ui::Label> louzhuLabel_;
};
