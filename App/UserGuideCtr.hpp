#pragma once

#include "Platform/ui/ScrollView.hpp"
#include "Platform/ui/ViewController.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class ImageView;
class PageDots;
}  // namespace ui

/// The five-page first-run guide. The start button on the last page stores "isFirst"
/// and shows the main screen; the guide only scrolls horizontally, within its pages.
class UserGuideCtr : public ui::ViewController, public ui::ScrollViewDelegate {
 public:
  static constexpr int kPages = 5;

  static std::shared_ptr<UserGuideCtr> create();

  static constexpr base::ClassInfo kClass{"UserGuideCtr", &ui::ViewController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void viewDidLoad() override;
  void initUI();
  void start();

  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;

  // Never shown; it follows the page for the screens that read it.
  const std::shared_ptr<ui::PageDots>& smPage() const { return smPage_; }

 protected:
  UserGuideCtr();

 private:
  // Decodes a page's picture the first time it comes into view: five full-screen JPEGs
  // at once would cost a third of the launch.
  void showPagesAround(double offsetX);

  std::shared_ptr<ui::PageDots> smPage_;
  std::vector<std::shared_ptr<ui::ImageView>> pages_;
};
