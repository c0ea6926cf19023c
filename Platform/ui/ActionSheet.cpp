/*
 * Lays out and draws a sheet of buttons at the bottom of the screen and passes its events on to a
 * weakly held delegate. Buttons are known by the index they were added at, and the cancel and
 * destructive roles are just indexes into that list. buildPanel turns the list into views and
 * records the group rectangles and separator positions that renderContent later paints, so the two
 * must agree on coordinates, which are the sheet's own.
 */
#include "Platform/ui/ActionSheet.hpp"

#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/Screen.hpp"

#include <cmath>

namespace ui {

namespace {

constexpr double kMargin = 8;
constexpr double kButtonHeight = 57;
Color groupColor() {
  return Color::fromWhite(0.97);
}
Color separator() {
  return Color::fromWhite(0, 0.2);
}
Color destructiveRed() {
  return Color::fromRGB(255, 59, 48);
}

}  // namespace

// The order of adding fixes the indexes. With a destructive title, two others and a cancel title,
// destructive is 0, the others are 1 and 2, and cancel is 3; without a destructive title the
// others start at 0.
std::shared_ptr<ActionSheet> ActionSheet::create(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                                                 std::optional<std::string> cancelButtonTitle,
                                                 std::optional<std::string> destructiveButtonTitle,
                                                 std::vector<std::string> otherButtonTitles) {
  auto sheet = std::shared_ptr<ActionSheet>(new ActionSheet);
  sheet->setTitle(std::move(title));
  sheet->delegate_ = std::move(delegate);
  if (destructiveButtonTitle) {
    sheet->destructiveIndex_ = sheet->addButtonWithTitle(std::move(*destructiveButtonTitle));
  }
  for (auto& other : otherButtonTitles) { sheet->addButtonWithTitle(std::move(other)); }
  if (cancelButtonTitle) { sheet->setCancelButtonIndex(sheet->addButtonWithTitle(std::move(*cancelButtonTitle))); }
  return sheet;
}

ActionSheet::ActionSheet() = default;

long ActionSheet::firstOtherButtonIndex() const {
  for (long i = 0; i < numberOfButtons(); ++i) {
    if (i != cancelButtonIndex() && i != destructiveIndex_) { return i; }
  }
  return kNoButton;
}

void ActionSheet::showInView(const std::shared_ptr<View>& view) {
  shownIn_ = view;
  present();
}

void ActionSheet::buildPanel() {
  // Loops over a copy, since removing a view changes the list of subviews.
  for (auto& view : std::vector<std::shared_ptr<View>>(subviews())) { view->removeFromSuperview(); }
  Rect screen = Screen::mainScreen()->bounds();
  double width = screen.width() - 2 * kMargin;
  separators_.clear();
  double y = 0;
  if (!title().empty()) {
    titleLabel_ = Label::create();
    titleLabel_->setFont(Font::system(13));
    titleLabel_->setTextColor(Color::systemGray());
    titleLabel_->setTextAlignment(TextAlignment::center);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setText(title());
    Size size = titleLabel_->sizeThatFits({width - 32, 0});
    // Leaves 14 points above and below the text, but at least 44 in all: text 32 high gives 60
    // with the label at 14, text 10 high gives 44 with the label at 17.
    double height = std::max(44.0, size.height + 28);
    titleLabel_->setFrame(Rect(16, (height - size.height) / 2, width - 32, size.height));
    addSubview(titleLabel_);
    y = height;
  } else {
    titleLabel_.reset();
  }
  auto& buttons = mutableButtonViews();
  for (long i = 0; i < numberOfButtons(); ++i) {
    auto button = makeButton(i);
    button->titleLabel()->setFont(i == cancelButtonIndex() ? Font::boldSystem(20) : Font::system(20));
    if (i == destructiveIndex_) { button->setTitleColor(destructiveRed(), ControlState::kNormal); }
    // Pushed in index order, so buttons[i] below is button i; this needs the list to be empty on
    // entry.
    buttons.push_back(button);
  }
  for (long i = 0; i < numberOfButtons(); ++i) {
    if (i == cancelButtonIndex()) { continue; }
    // A line goes above each button except one at the very top, so the first button gets one only
    // under a title.
    if (y > 0) { separators_.push_back(y); }
    buttons[static_cast<size_t>(i)]->setFrame(Rect(0, y, width, kButtonHeight));
    y += kButtonHeight;
  }
  mainGroup_ = Rect(0, 0, width, y);
  // Cancel is placed last whatever its index. Without a title, two buttons and cancel give a main
  // group 114 high, cancel at 122 and a total of 179.
  if (cancelButtonIndex() >= 0 && cancelButtonIndex() < numberOfButtons()) {
    if (y > 0) { y += kMargin; }
    buttons[static_cast<size_t>(cancelButtonIndex())]->setFrame(Rect(0, y, width, kButtonHeight));
    cancelGroup_ = Rect(0, y, width, kButtonHeight);
    y += kButtonHeight;
  } else {
    cancelGroup_ = Rect();
  }
  for (auto& button : buttons) { addSubview(button); }
  // Anchored to the bottom edge, so a taller sheet grows upwards: 179 high on a 568 point screen
  // puts its top at 381.
  setFrame(Rect(kMargin, screen.height() - kMargin - y, width, y));
}

// Empty on purpose of the frames set in buildPanel: the base class's layout does not run over
// them.
void ActionSheet::layoutSubviews() {}

void ActionSheet::renderContent(ImageContext& context) const {
  context.fillRoundedRect(mainGroup_, 4, groupColor());
  context.fillRoundedRect(cancelGroup_, 4, Color::white());
  for (double y : separators_) { context.fillRect(Rect(0, y, mainGroup_.width(), 0.5), separator()); }
}

// The local d keeps the delegate alive for the length of the call; the other notifications work
// the same way.
void ActionSheet::notifyClicked(long index) {
  if (auto d = delegate()) { d->clickedButtonAtIndex(*this, index); }
}

void ActionSheet::notifyWillPresent() {
  if (auto d = delegate()) { d->willPresentActionSheet(*this); }
}

void ActionSheet::notifyDidPresent() {
  if (auto d = delegate()) { d->didPresentActionSheet(*this); }
}

void ActionSheet::notifyWillDismiss(long index) {
  if (auto d = delegate()) { d->willDismissWithButtonIndex(*this, index); }
}

void ActionSheet::notifyDidDismiss(long index) {
  if (auto d = delegate()) { d->didDismissWithButtonIndex(*this, index); }
}

}  // namespace ui
