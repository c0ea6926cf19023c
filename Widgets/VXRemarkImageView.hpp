/*
 * Declares a view that nests a caption label inside a picture view, so the caption is placed in
 * the picture's coordinates and cut by its rounded corners. The setters keep the picture and text
 * here and pass them on to the subviews. The getters read the kept copies, so a change made
 * directly through imageView() or remarkLabel() does not show in them.
 */
#pragma once

#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/View.hpp"

#include <memory>
#include <string>

/// A rounded picture tile with a caption strip over its lower third.
class VXRemarkImageView : public ui::View {
 public:
  // initWithFrame:
  static std::shared_ptr<VXRemarkImageView> create(const ui::Rect& frame);

  static constexpr base::ClassInfo kClass{"VXRemarkImageView", &ui::View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const ui::ImagePtr& image() const { return image_; }
  void setImage(ui::ImagePtr image);
  const std::string& remark() const { return remark_; }
  void setRemark(std::string remark);
  // Stored only.
  long index() const { return index_; }
  void setIndex(long index) { index_ = index; }
  bool isEditing() const { return editing_; }
  void setEditing(bool editing) { editing_ = editing; }

  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ui::Label>& remarkLabel() const { return remarkLabel_; }

 protected:
  explicit VXRemarkImageView(const ui::Rect& frame);

 private:
  ui::ImagePtr image_;
  std::string remark_;
  long index_ = 0;
  bool editing_ = false;
  // Framed once, in the constructor: a 60 by 60 tile puts the picture at (5, 10), 50 by 50.
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::Label> remarkLabel_;
};
