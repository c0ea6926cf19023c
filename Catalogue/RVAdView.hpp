#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/kit/PageDots.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "Platform/ui/View.hpp"

#include <memory>

namespace ui {
class Button;
class TapGestureRecognizer;
}  // namespace ui

/// The home tab's advertising pop-up: the images of an AdRecord list as full-screen
/// pages over a dark layer, with page dots and a close button. It removes itself when
/// closed, when a linked image is tapped (which opens the link in the in-app browser on
/// the current tab) or when swiped on past its last page by more than an eighth of the
/// width. The caller adds it to the key window. Main thread only.
class RVAdView : public ui::View, public ui::ScrollViewDelegate {
 public:
  static constexpr double kImageTop = 85;
  static constexpr double kImageHeight = 390;
  static constexpr double kImageInset = 30;

  // initWithAdArr:
  static std::shared_ptr<RVAdView> create(const base::Value& adArr);
  ~RVAdView() override;

  static constexpr base::ClassInfo kClass{"RVAdView", &ui::View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Whether a record's image takes taps: its "adsurllink" is a non-empty text.
  static bool hasLink(const base::Value& record);

  const base::Value& adArr() const { return adArr_; }
  const std::shared_ptr<ui::ScrollView>& mainScrollView() const { return mainScrollView_; }
  const std::shared_ptr<ui::PageDots>& pageControl() const { return pageControl_; }
  const std::shared_ptr<ui::Button>& closedBt() const { return closedBt_; }

  void clickImg(const std::shared_ptr<ui::TapGestureRecognizer>& sender);
  void clickClosed();

  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  void scrollViewWillBeginDecelerating(ui::ScrollView& scrollView) override;

 protected:
  explicit RVAdView(const base::Value& adArr);

 private:
  void build();
  void end();

  base::Value adArr_;
  std::shared_ptr<ui::ScrollView> mainScrollView_;
  std::shared_ptr<ui::PageDots> pageControl_;
  std::shared_ptr<ui::Button> closedBt_;
};
