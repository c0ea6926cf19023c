/*
 * Lays out and runs an alert panel whose buttons each carry a type and a handler. Types and
 * handlers sit in two vectors indexed like the base class's buttons; buildPanel reads the types to
 * pick the colours. Showing moves or fades the panel from a start state to its final frame. A
 * click goes through notifyClicked, which dismisses the panel and then runs the stored handler.
 * Showing and dismissing belong on the main thread and do nothing when the alert is already in the
 * wanted state.
 */
#include "Platform/kit/PopupAlert.hpp"

#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/Screen.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr double kPadding = 15;
constexpr double kTopPadding = 20;
constexpr double kButtonHeight = 40;
constexpr double kButtonGap = 10;

struct ButtonLook {
  Color fill;
  Color title;
};

// A value outside the three cases also ends at the light look after the switch, so every path
// returns a look.
ButtonLook lookFor(PopupButtonType type) {
  switch (type) {
    case PopupButtonType::destructive:
      return {Color::fromRGB(231, 76, 60), Color::white()};
    case PopupButtonType::cancel:
      return {Color::fromRGB(160, 164, 170), Color::white()};
    case PopupButtonType::defaultType:
      break;
  }
  return {Color::fromWhite(0.93), Color::fromWhite(0.25)};
}

}  // namespace

std::shared_ptr<PopupAlert> PopupAlert::create(std::string title, std::string message) {
  auto alert = std::shared_ptr<PopupAlert>(new PopupAlert);
  alert->setTitle(std::move(title));
  alert->message_ = std::move(message);
  return alert;
}

PopupAlert::PopupAlert() {
  setBackgroundColor(Color::white());
  layer().setCornerRadius(8);
  setClipsToBounds(true);
}

long PopupAlert::addButtonWithTitle(std::string title, PopupButtonType type, Handler handler) {
  long index = ModalAlert::addButtonWithTitle(std::move(title));
  // Buttons added through the base class have no entry here; pad so indexes line up.
  types_.resize(static_cast<size_t>(index), PopupButtonType::defaultType);
  // With index 2 and both vectors still empty, each grows to two entries, default types and empty
  // handlers, and the pushes below land at position 2.
  handlers_.resize(static_cast<size_t>(index));
  types_.push_back(type);
  handlers_.push_back(std::move(handler));
  return index;
}

PopupButtonType PopupAlert::buttonTypeAtIndex(long index) const {
  // This also covers buttons added through the base class after the last typed one, which have no
  // entry yet.
  if (index < 0 || static_cast<size_t>(index) >= types_.size()) { return PopupButtonType::defaultType; }
  return types_[static_cast<size_t>(index)];
}

void PopupAlert::show() {
  base::assertMainThread();
  if (isVisible()) { return; }
  present();
  // The panel comes in from where its transition starts; animations end at once, so
  // the final frame is what tests and the renderer see.
  Rect final = frame();
  Rect screen = Screen::mainScreen()->bounds();
  Rect start = final;
  switch (transition_) {
    case PopupTransitionStyle::slideFromBottom:
      // The panel's top edge starts on the screen's bottom edge, just out of sight.
      start.origin.y = screen.maxY();
      break;
    case PopupTransitionStyle::slideFromTop:
    case PopupTransitionStyle::dropDown:
      // Minus the height puts the panel's bottom edge at the top of the screen: a panel 200 high
      // starts at -200.
      start.origin.y = -final.height();
      break;
    case PopupTransitionStyle::fade:
    case PopupTransitionStyle::bounce:
      // These two styles start in place, since start still equals final, and only the alpha
      // changes.
      setAlpha(0);
      break;
  }
  setFrame(start);
  auto weak = base::weakSelf(this);
  View::animateWithDuration(kAnimationDuration, [weak, final] {
    if (auto alert = weak.lock()) {
      alert->setFrame(final);
      alert->setAlpha(1);
    }
  });
}

void PopupAlert::dismissAnimated(bool animated) {
  base::assertMainThread();
  if (!isVisible()) { return; }
  // Set after the visibility check, so a call on an alert that is not shown keeps the earlier
  // value.
  lastDismissAnimated_ = animated;
  if (animated) {
    auto weak = base::weakSelf(this);
    View::animateWithDuration(kAnimationDuration, [weak] {
      if (auto alert = weak.lock()) { alert->setAlpha(0); }
    });
  } else {
    setAlpha(0);
  }
  // Clicks end here with kNoButton too, because notifyClicked runs the handler itself.
  dismissWithClickedButtonIndex(kNoButton, animated);
}

void PopupAlert::notifyClicked(long index) {
  // Dismiss first, then the handler: it may show the next alert or swap the root
  // screen, and must find this one gone.
  auto keep = base::weakSelf(this).lock();
  // Copied out before the dismissal, so the call below does not depend on handlers_ staying as it
  // was. An index without an entry leaves it empty and the click only dismisses.
  Handler handler;
  if (index >= 0 && static_cast<size_t>(index) < handlers_.size()) { handler = handlers_[static_cast<size_t>(index)]; }
  dismissAnimated(/*animated=*/true);
  if (handler) { handler(*this); }
}

void PopupAlert::buildPanel() {
  // Walks a copy, because removing a view changes the list of subviews.
  for (auto& view : std::vector<std::shared_ptr<View>>(subviews())) { view->removeFromSuperview(); }
  // An earlier dismissal left the alpha at 0.
  setAlpha(1);
  double contentWidth = kWidth - 2 * kPadding;
  double y = kTopPadding;
  titleLabel_ = Label::create();
  titleLabel_->setFont(Font::boldSystem(18));
  titleLabel_->setTextColor(Color::fromWhite(0.2));
  titleLabel_->setTextAlignment(TextAlignment::center);
  titleLabel_->setNumberOfLines(0);
  titleLabel_->setText(title());
  // An empty title adds no view and takes no height, so the message moves up to the top padding.
  if (!title().empty()) {
    Size size = titleLabel_->sizeThatFits({contentWidth, 0});
    titleLabel_->setFrame(Rect(kPadding, y, contentWidth, size.height));
    addSubview(titleLabel_);
    y += size.height + 8;
  }
  messageLabel_ = Label::create();
  messageLabel_->setFont(Font::system(15));
  messageLabel_->setTextColor(Color::fromWhite(0.35));
  messageLabel_->setTextAlignment(TextAlignment::center);
  messageLabel_->setNumberOfLines(0);
  messageLabel_->setText(message_);
  if (!message_.empty()) {
    Size size = messageLabel_->sizeThatFits({contentWidth, 0});
    messageLabel_->setFrame(Rect(kPadding, y, contentWidth, size.height));
    addSubview(messageLabel_);
    y += size.height;
  }
  y += kTopPadding;

  auto& buttons = mutableButtonViews();
  for (long i = 0; i < numberOfButtons(); ++i) {
    auto button = makeButton(i);
    ButtonLook look = lookFor(buttonTypeAtIndex(i));
    button->setBackgroundColor(look.fill);
    button->setTitleColor(look.title, ControlState::kNormal);
    button->titleLabel()->setFont(Font::system(16));
    button->layer().setCornerRadius(4);
    buttons.push_back(button);
  }
  if (sideBySide()) {
    // The content is 280 - 30 = 250 wide, so each half is (250 - 10) / 2 = 120. The second button
    // starts at 15 + 120 + 10 = 145 and ends at 265, 15 short of the edge.
    double half = (contentWidth - kButtonGap) / 2;
    buttons[0]->setFrame(Rect(kPadding, y, half, kButtonHeight));
    buttons[1]->setFrame(Rect(kPadding + half + kButtonGap, y, half, kButtonHeight));
    y += kButtonHeight + kPadding;
  } else {
    for (auto& button : buttons) {
      button->setFrame(Rect(kPadding, y, contentWidth, kButtonHeight));
      y += kButtonHeight + kButtonGap;
    }
    // The last stacked button also added a gap of 10; 5 more turns it into the bottom padding of
    // 15. Three buttons thus take 3 * 50 + 5 = 155.
    y += buttons.empty() ? 0 : kPadding - kButtonGap;
  }
  for (auto& button : buttons) { addSubview(button); }
  Rect screen = Screen::mainScreen()->bounds();
  // By now y is the panel's full height. Rounding puts the origin on whole points: on a screen 375
  // wide, 47.5 becomes 48.
  setFrame(Rect(std::round((screen.width() - kWidth) / 2), std::round((screen.height() - y) / 2), kWidth, y));
}

}  // namespace ui
