/*
 * Puts a single image into a scroll view that fills the area under the bars, all set up once in
 * viewDidLoad.
 */
#include "Account/RVAboutUsCtr.hpp"

#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/ScrollView.hpp"

std::shared_ptr<RVAboutUsCtr> RVAboutUsCtr::create() {
  return std::shared_ptr<RVAboutUsCtr>(new RVAboutUsCtr());
}

RVAboutUsCtr::RVAboutUsCtr() = default;

void RVAboutUsCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  navigationItem()->setTitle("关于路骁会");
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  const double w = screen.width();
  // Ends where the screen's view ends below the status and navigation bars.
  scrollView_ = ui::ScrollView::create(ui::Rect(0, 0, w, screen.height() - 20 - 44));
  // The content is as wide as the scroll view, so it moves vertically: a screen 667 high shows 603
  // of the 1011, leaving 408 to scroll.
  scrollView_->setContentSize({w, kPictureHeight});
  view()->addSubview(scrollView_);
  auto picture = ui::ImageView::create(ui::Rect(0, 0, w, kPictureHeight));
  // Stretches the image to the frame, so its proportions change with the screen's width.
  picture->setContentMode(ui::ContentMode::scaleToFill);
  picture->setImage(ui::Image::named("aboutUs.jpg"));
  scrollView_->addSubview(picture);
}
