/*
 * Puts four need buttons and a close button over the whole screen and reports the need that is
 * tapped. Creation stacks all the buttons in one corner, the need buttons transparent, and a
 * delayed step on the main run loop flies those into a grid. One index ties the parts together: a
 * row's place in the needs table is also its button's tag, its grid cell, the stored text and the
 * number given to the delegate. Closures that use the view hold it strongly, so it outlives the
 * steps they belong to.
 */
#include "Catalogue/RVChoiceNeedView.hpp"

#include "AppCore/AppDelegate.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/ui/Action.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TextLayout.hpp"
#include "Platform/ui/Window.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace {

struct NeedInfo {
  const char* image;
  const char* title;
};

// The order is part of the stored data: a row's index is saved as the choice, build() hands the
// buttons to the named members by it, and clickClosed() saves "3" for the last row. Moving a row
// changes what saved choices mean.
constexpr NeedInfo kNeeds[] = {
    {"want_buy_car", "我要买车"},
    {"want_buy_insurance", "我要车险"},
    {"want_buy_maintain", "我要保养"},
    {"want_buy_nothing", "随便逛逛"},
};

constexpr const char* kChoiceKey = "isChoiceNeed";

// Fixed points of a 320-point-wide screen; they do not scale with the screen.
ui::Point gridCentre(size_t index) {
  // Index 3 gives column 1 and row 1, so its centre is 95 + 132 = 227 across and 210 + 150 = 360
  // down.
  return {95.0 + 132.0 * static_cast<double>(index % 2), 210.0 + 150.0 * static_cast<double>(index / 2)};
}

// Later buttons fly faster: index 0 takes 0.3 s and index 3 takes 0.21 s. The value falls to zero
// around index 10, so a much longer table needs another formula.
double flyDuration(size_t index) {
  return 0.3 - 0.03 * static_cast<double>(index);
}

// A need button: image above title. The title gets the room its edge insets give it
// (their negative left inset lends it the image's width), so it is not cut to the few
// points left beside the image; image and title centre on the button.
class NeedButton : public ui::Button {
 public:
  static std::shared_ptr<NeedButton> create() { return std::shared_ptr<NeedButton>(new NeedButton()); }

  ui::Rect titleRectForContentRect(const ui::Rect& contentRect) const override {
    const ui::Rect area = contentRect.inset(titleEdgeInsets());
    const ui::Size title = titleSize(contentRect);
    const double imageWidth = imageSize().width;
    // With a content width of 75, an image 60 wide, a left inset of -60 and a title 56 wide, the
    // area runs from -60 to 75 and its middle is 7.5. The title starts at 7.5 - 58 + 60 = 9.5,
    // which centres it on the button.
    return ui::Rect(area.midX() - (imageWidth + title.width) / 2 + imageWidth, area.midY() - title.height / 2,
                    title.width, title.height);
  }

  ui::Rect imageRectForContentRect(const ui::Rect& contentRect) const override {
    const ui::Rect area = contentRect.inset(imageEdgeInsets());
    const ui::Size image = imageSize();
    const double titleWidth = titleSize(contentRect).width;
    return ui::Rect(area.midX() - (image.width + titleWidth) / 2, area.midY() - image.height / 2, image.width,
                    image.height);
  }

 private:
  NeedButton() : ui::Button(ui::Rect()) {}

  ui::Size imageSize() const {
    auto image = currentImage();
    return image ? image->size() : ui::Size{};
  }

  ui::Size titleSize(const ui::Rect& contentRect) const {
    auto label = const_cast<NeedButton*>(this)->titleLabel();
    if (!label || currentTitle().empty()) { return {}; }
    // The negative inset widens the area by the image's width and the subtraction takes it off
    // again: 75 + 60 - 60 leaves 75. The clamp keeps the room from going negative when the insets
    // do not make up for the image.
    const double room = std::max(0.0, contentRect.inset(titleEdgeInsets()).width() - imageSize().width);
    ui::Size size = label->sizeThatFits({room, 0});
    size.width = std::min(size.width, room);
    return size;
  }
};

}  // namespace

std::shared_ptr<RVChoiceNeedView> RVChoiceNeedView::create() {
  // Building waits until a shared_ptr owns the object, because keepSelf() has no pointer to return
  // inside the constructor.
  auto view = std::shared_ptr<RVChoiceNeedView>(new RVChoiceNeedView());
  view->build();
  return view;
}

RVChoiceNeedView::RVChoiceNeedView() : ui::View(ui::Screen::mainScreen()->bounds()) {}

std::shared_ptr<RVChoiceNeedView> RVChoiceNeedView::keepSelf() {
  return base::weakSelf(this).lock();
}

void RVChoiceNeedView::build() {
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  if (auto background = ui::Image::named("loginbg.jpg")) {
    setBackgroundColor(ui::Color::fromPatternImage(background));
  }
  const ui::Rect corner(screen.width() - 75, screen.height() - 100, 75, 100);
  const ui::Font font = ui::Font::system(14);
  // One width serves as the right inset of every image. An image lands exactly in the middle when
  // its own title is that wide, since half the inset then cancels half the title width in
  // imageRectForContentRect().
  const double firstTitleWidth = ui::TextLayout::singleLineSize(kNeeds[0].title, font).width;
  auto self = keepSelf();
  for (size_t i = 0; i < std::size(kNeeds); ++i) {
    std::shared_ptr<ui::Button> button = NeedButton::create();
    button->setAlpha(0);
    button->setTag(static_cast<int>(i));
    button->setFrame(corner);
    button->addTarget(ui::makeTargetAction(self, "clickChoice:", &RVChoiceNeedView::clickChoice),
                      ui::ControlEvent::kTouchUpInside);
    button->titleLabel()->setFont(font);
    ui::ImagePtr image = ui::Image::named(kNeeds[i].image);
    button->setImage(image);
    button->setTitle(std::string(kNeeds[i].title));
    button->setTitleColor(ui::Color::white());
    // The image stands above the title.
    button->setImageEdgeInsets({-25, 0, 0, -firstTitleWidth});
    button->setTitleEdgeInsets({70, image ? -image->size().width : 0, 0, 0});
    addSubview(button);
    btMutArr_.push_back(button);
  }
  buyCarBt_ = btMutArr_[0];
  buyInsuranceBt_ = btMutArr_[1];
  buyMaintainBt_ = btMutArr_[2];
  buyNothingBt_ = btMutArr_[3];

  closedBt_ = ui::Button::buttonWithType(ui::ButtonType::custom);
  closedBt_->setAlpha(1);
  closedBt_->setFrame(corner);
  closedBt_->setImage(ui::Image::named("want_close"));
  closedBt_->setAccessibilityIdentifier("want_close");
  closedBt_->addTarget(ui::makeTargetAction(self, "clickClosed", &RVChoiceNeedView::clickClosed),
                       ui::ControlEvent::kTouchUpInside);
  addSubview(closedBt_);

  // The overlay lives until this step has run, even once it has left the window.
  base::RunLoop::main().postDelayed(kExpandDelaySeconds, [self] { self->expand(); });
  isExpand_ = true;
}

void RVChoiceNeedView::expand() {
  for (size_t i = 0; i < btMutArr_.size(); ++i) {
    auto button = btMutArr_[i];
    ui::View::animateWithDuration(flyDuration(i), [button, i] {
      button->setCenter(gridCentre(i));
      button->setAlpha(1);
    });
  }
}

void RVChoiceNeedView::clickChoice(const std::shared_ptr<ui::Button>& button) {
  if (!button) { return; }
  const int need = button->tag();
  // Stored before the zoom-out, so the choice survives whatever happens to the view.
  auto& defaults = base::UserDefaults::standard();
  defaults.setObject(fmt::format("{}", need), kChoiceKey);
  (void)defaults.synchronize();
  auto self = keepSelf();
  ui::View::animateWithDuration(
      kChoiceSeconds,
      [button] {
        button->setTransform(ui::AffineTransform::makeScale(5, 5));
        button->setAlpha(0);
      },
      [self, need](bool) {
        // The delegate hears of the choice before the view leaves its parent. It is held weakly,
        // so one that has gone is skipped and the overlay still closes.
        if (auto delegate = self->delegate()) { delegate->choiceNeedDelegate(static_cast<unsigned long>(need)); }
        self->removeFromSuperview();
      });
}

void RVChoiceNeedView::clickClosed() {
  if (!isExpand_) {
    isExpand_ = true;
    expand();
    return;
  }
  auto self = keepSelf();
  const ui::Point closeCentre = closedBt_->center();
  for (size_t i = 0; i < btMutArr_.size(); ++i) {
    auto button = btMutArr_[i];
    ui::View::animateWithDuration(
        flyDuration(i),
        [button, closeCentre] {
          button->setCenter(closeCentre);
          button->setAlpha(0);
        },
        [self](bool) {
          // The first completion removes the overlay; the later ones find it removed.
          auto appDelegate = AppDelegate::delegate();
          std::shared_ptr<ui::View> window = appDelegate ? appDelegate->window() : nullptr;
          if (!window) {
            self->removeFromSuperview();
            return;
          }
          ui::View::transitionWithView(window, kRemoveTransitionSeconds, ui::AnimationOption::kTransitionCrossDissolve,
                                       [self] { self->removeFromSuperview(); });
        });
  }
  auto& defaults = base::UserDefaults::standard();
  if (!defaults.containsKey(kChoiceKey)) {
    defaults.setObject("3", kChoiceKey);
    (void)defaults.synchronize();
  }
  // Cleared while the buttons are still flying, which is what lets a second tap take the expand
  // branch above.
  isExpand_ = false;
}
