/*
 * Assembles a bottom sheet from a title and buttons and animates it into place. create() adds the
 * buttons in the order that fixes their indexes, and buildPanel() stacks them downwards and sizes
 * the sheet to the result. showInView() presents the sheet, then slides it to the frame it has at
 * that point. Clicks and dismissals are passed on to the delegate if it still exists.
 */
#include "Platform/kit/ChoiceSheet.hpp"

#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/Screen.hpp"

#include <algorithm>

namespace ui {

namespace {

constexpr double kCancelGap = 6;
constexpr double kHairline = 0.5;
constexpr double kTitlePadding = 14;

}  // namespace

std::shared_ptr<ChoiceSheet> ChoiceSheet::create(std::string title, std::weak_ptr<ChoiceSheetDelegate> delegate,
                                                 std::optional<std::string> cancelButtonTitle,
                                                 std::optional<std::string> destructiveButtonTitle,
                                                 std::vector<std::string> optionTitles) {
  auto sheet = std::shared_ptr<ChoiceSheet>(new ChoiceSheet);
  sheet->setTitle(std::move(title));
  sheet->delegate_ = std::move(delegate);
  // The order of adding decides the indexes: a destructive button, two options and a cancel button
  // get 0, 1, 2 and 3. Without a destructive title destructiveIndex_ stays kNoButton, so no button
  // is coloured red.
  if (destructiveButtonTitle) {
    sheet->destructiveIndex_ = sheet->addButtonWithTitle(std::move(*destructiveButtonTitle));
  }
  for (auto& option : optionTitles) { sheet->addButtonWithTitle(std::move(option)); }
  if (cancelButtonTitle) { sheet->setCancelButtonIndex(sheet->addButtonWithTitle(std::move(*cancelButtonTitle))); }
  return sheet;
}

ChoiceSheet::ChoiceSheet() {
  setBackgroundColor(Color::fromRGB(228, 228, 232));
}

void ChoiceSheet::showInView(const std::shared_ptr<View>& view) {
  base::assertMainThread();
  shownIn_ = view;
  present();
  // Slides up from below the screen; the end state applies at once.
  Rect final = frame();
  setFrame(Rect(final.minX(), Screen::mainScreen()->bounds().maxY(), final.width(), final.height()));
  // The animation block holds the sheet weakly, so it does not keep a released sheet alive.
  auto weak = base::weakSelf(this);
  View::animateWithDuration(0.25, [weak, final] {
    if (auto sheet = weak.lock()) { sheet->setFrame(final); }
  });
}

void ChoiceSheet::buildPanel() {
  // Loops over a copy, because removing a view changes the list that subviews() refers to.
  for (auto& view : std::vector<std::shared_ptr<View>>(subviews())) { view->removeFromSuperview(); }
  Rect screen = Screen::mainScreen()->bounds();
  double width = screen.width();
  double y = 0;
  titleLabel_.reset();
  if (!title().empty()) {
    titleLabel_ = Label::create();
    titleLabel_->setFont(Font::system(14));
    titleLabel_->setTextColor(Color::systemGray());
    titleLabel_->setTextAlignment(TextAlignment::center);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setText(title());
    titleLabel_->setBackgroundColor(Color::white());
    Size size = titleLabel_->sizeThatFits({width - 2 * kTitlePadding, 0});
    // The title row is at least as high as a button: text 17 high would need 45 and gets 50, while
    // text 40 high gets 68.
    double height = std::max(kButtonHeight, size.height + 2 * kTitlePadding);
    titleLabel_->setFrame(Rect(0, 0, width, height));
    addSubview(titleLabel_);
    y = height;
  }
  // The layout below finds buttons by index, so a button's position in this list must equal its
  // index and the list must be empty on entry.
  auto& buttons = mutableButtonViews();
  for (long i = 0; i < numberOfButtons(); ++i) {
    auto button = makeButton(i);
    button->setBackgroundColor(Color::white());
    button->titleLabel()->setFont(Font::system(18));
    Color titleColor = i == destructiveIndex_ ? Color::fromRGB(255, 59, 48) : Color::fromWhite(0.2);
    button->setTitleColor(titleColor, ControlState::kNormal);
    buttons.push_back(button);
  }
  for (long i = 0; i < numberOfButtons(); ++i) {
    if (i == cancelButtonIndex()) { continue; }
    // A hairline of the grey background shows between neighbouring buttons.
    double line = y > 0 ? kHairline : 0;
    // The hairline comes out of the button's own height, so a row still takes kButtonHeight in
    // total.
    buttons[static_cast<size_t>(i)]->setFrame(Rect(0, y + line, width, kButtonHeight - line));
    y += kButtonHeight;
  }
  // Runs after the other rows, so the cancel button ends up lowest whatever its index. With no
  // title, two options and cancel, the options take 0–50 and 50.5–100 and cancel takes 106–156.
  if (cancelButtonIndex() >= 0 && cancelButtonIndex() < numberOfButtons()) {
    if (y > 0) { y += kCancelGap; }
    buttons[static_cast<size_t>(cancelButtonIndex())]->setFrame(Rect(0, y, width, kButtonHeight));
    y += kButtonHeight;
  }
  for (auto& button : buttons) { addSubview(button); }
  // The final y is the total height, which puts the sheet's lower edge on the screen's.
  setFrame(Rect(0, screen.height() - y, width, y));
}

void ChoiceSheet::notifyClicked(long index) {
  if (auto d = delegate()) { d->clickedButtonAtIndex(*this, index); }
}

void ChoiceSheet::notifyDidDismiss(long index) {
  if (auto d = delegate()) { d->didDismissWithButtonIndex(*this, index); }
}

}  // namespace ui
