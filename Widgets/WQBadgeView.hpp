#pragma once

#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/View.hpp"

#include <memory>
#include <string>

/// A small badge over the image "bg_badge": a number whose width grows with its digits
/// and which hides at zero (setNum), a free text (setTitle) or a plain dot (showPoint).
class WQBadgeView : public ui::View {
 public:
  static std::shared_ptr<WQBadgeView> create(const ui::Rect& frame = {});

  static constexpr base::ClassInfo kClass{"WQBadgeView", &View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Width 16, 22, 28 or 36 for 1 to 4 characters (other lengths keep it); hidden when
  // the text's integer value is 0 ("0", "", texts not starting with a number).
  void setNum(const std::string& text);
  // Shows any text; neither resizes nor hides the badge.
  void setTitle(const std::string& text);
  // Rounds the corners only, so a square badge shows as a dot.
  void showPoint();

  const std::shared_ptr<ui::Label>& labelNum() const { return labelNum_; }
  void setLabelNum(std::shared_ptr<ui::Label> label) { labelNum_ = std::move(label); }
  const std::shared_ptr<ui::ImageView>& bg() const { return bg_; }
  void setBg(std::shared_ptr<ui::ImageView> bg) { bg_ = std::move(bg); }

 protected:
  explicit WQBadgeView(const ui::Rect& frame);

 private:
  void build();
  void centreAndRound();

  std::shared_ptr<ui::ImageView> bg_;
  std::shared_ptr<ui::Label> labelNum_;
};
