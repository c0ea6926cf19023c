#pragma once

#include "Platform/ui/Control.hpp"

#include <memory>

namespace ui {

/// A row of dots, one per page, the current one in its own colour, centred in the
/// bounds. A tap on the left or right half steps one page and sends value-changed.
/// With hidesForSinglePage it shows nothing for one page or none (the view itself
/// stays unhidden; isShowingDots tells).
class PageDots : public Control {
 public:
  static constexpr double kDotDiameter = 7;
  static constexpr double kDotSpacing = 9;  // between neighbouring dots

  static std::shared_ptr<PageDots> create(const Rect& frame = {});

  static constexpr base::ClassInfo kClass{"PageDots", &Control::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Negative counts become 0; the current page is pulled into range.
  long numberOfPages() const { return pages_; }
  void setNumberOfPages(long pages);
  // Clamped to 0 ... numberOfPages - 1 (0 without pages).
  long currentPage() const { return current_; }
  void setCurrentPage(long page);
  bool hidesForSinglePage() const { return hidesForSinglePage_; }
  void setHidesForSinglePage(bool hides) { hidesForSinglePage_ = hides; }
  const Color& pageIndicatorTintColor() const { return otherColor_; }
  void setPageIndicatorTintColor(const Color& color) { otherColor_ = color; }
  const Color& currentPageIndicatorTintColor() const { return currentColor_; }
  void setCurrentPageIndicatorTintColor(const Color& color) { currentColor_ = color; }

  // Whether any dot is drawn (pages there, not hidden for a single page).
  bool isShowingDots() const;
  // The size the dots of `pages` pages take.
  static Size sizeForNumberOfPages(long pages);
  // The frame of dot `page` in the bounds.
  Rect dotFrame(long page) const;

  void renderContent(ImageContext& context) const override;
  void endTrackingWithTouch(const Touch& touch, const Event& event) override;

 protected:
  explicit PageDots(const Rect& frame);

 private:
  long pages_ = 0;
  long current_ = 0;
  bool hidesForSinglePage_ = false;
  Color otherColor_ = Color::fromWhite(1, 0.35);
  Color currentColor_ = Color::white();
};

}  // namespace ui
