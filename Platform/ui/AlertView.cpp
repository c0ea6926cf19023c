/*
 * Builds, draws and reports on a modal alert panel of fixed width. buildPanel lays out the title,
 * message, text fields and buttons from top to bottom and leaves the top of the button area in
 * buttonsTop_, which renderContent reads to draw the separators. Both take the button sequence
 * from displayOrder, so frames and lines must go on sharing it. The text fields are made by
 * setAlertViewStyle and only placed by buildPanel. Edits in them, like the build itself, end in
 * updateFirstOtherButton, which asks the weakly held delegate whether that button may be pressed.
 */
#include "Platform/ui/AlertView.hpp"

#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TextField.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr double kPadding = 16;
constexpr double kAlertButtonHeight = 44;
constexpr double kFieldHeight = 25;
// Between the field's border and its text (and placeholder and caret).
constexpr double kFieldTextInset = 5;
Color alertSeparator() {
  return Color::fromWhite(0, 0.2);
}

// The alert's input field: a plain field with a thin border, whose text keeps off it.
class AlertTextField : public TextField {
 public:
  static std::shared_ptr<AlertTextField> create(const Rect& frame) {
    return std::shared_ptr<AlertTextField>(new AlertTextField(frame));
  }
  // Narrows whatever the base class answers instead of the raw bounds, so the base's own text
  // layout still counts.
  Rect textRectForBounds(const Rect& bounds) const override {
    return TextField::textRectForBounds(bounds).insetBy(kFieldTextInset, 0);
  }

 private:
  explicit AlertTextField(const Rect& frame) : TextField(frame) {}
};

}  // namespace

// Indexes follow the order of adding: with a cancel title and others "A" and "B", cancel is 0, A
// is 1 and B is 2. Only a missing cancel title leaves the button out; an empty one still adds it.
std::shared_ptr<AlertView> AlertView::create(std::string title, std::string message,
                                             std::weak_ptr<AlertViewDelegate> delegate,
                                             std::optional<std::string> cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles) {
  auto alert = std::shared_ptr<AlertView>(new AlertView);
  alert->setTitle(std::move(title));
  alert->message_ = std::move(message);
  alert->delegate_ = std::move(delegate);
  if (cancelButtonTitle) { alert->setCancelButtonIndex(alert->addButtonWithTitle(std::move(*cancelButtonTitle))); }
  for (auto& other : otherButtonTitles) { alert->addButtonWithTitle(std::move(other)); }
  return alert;
}

AlertView::AlertView() {
  setBackgroundColor(Color::fromWhite(0.97));
  layer().setCornerRadius(7);
  setClipsToBounds(true);
}

// With cancel at 0 and one more button this gives 1; with the cancel button alone the loop finds
// nothing.
long AlertView::firstOtherButtonIndex() const {
  for (long i = 0; i < numberOfButtons(); ++i) {
    if (i != cancelButtonIndex()) { return i; }
  }
  return kNoButton;
}

// Drops the old fields together with their text, even when the style is unchanged. The new ones
// are not added to the panel here, so choose the style before buildPanel runs.
void AlertView::setAlertViewStyle(AlertViewStyle style) {
  style_ = style;
  for (auto& field : fields_) { field->removeFromSuperview(); }
  fields_.clear();
  // The frame is provisional, 270 - 2 * 16 = 238 wide; buildPanel sets the final position.
  auto makeField = [this](bool secure, std::string placeholder) {
    std::shared_ptr<TextField> field = AlertTextField::create(Rect(0, 0, kWidth - 2 * kPadding, kFieldHeight));
    field->setSecureTextEntry(secure);
    field->setPlaceholder(std::move(placeholder));
    field->setFont(Font::system(13));
    field->setBackgroundColor(Color::white());
    field->layer().setBorderWidth(0.5);
    field->layer().setBorderColor(Color::fromWhite(0, 0.3));
    fields_.push_back(field);
  };
  switch (style) {
    case AlertViewStyle::defaultStyle:
      break;
    case AlertViewStyle::secureTextInput:
      makeField(true, "");
      break;
    case AlertViewStyle::plainTextInput:
      makeField(false, "");
      break;
    case AlertViewStyle::loginAndPasswordInput:
      makeField(false, "登录");
      makeField(true, "密码");
      break;
  }
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(size_t index) const {
  return index < fields_.size() ? fields_[index] : nullptr;
}

void AlertView::show() {
  present();
}

// Entries are button indexes, not positions. Two buttons with cancel at 0 give {0, 1}, with cancel
// at 1 they give {1, 0}; three with cancel at 0 give {1, 2, 0}.
std::vector<long> AlertView::displayOrder() const {
  std::vector<long> order;
  if (numberOfButtons() == 2) {
    // Side by side: the cancel button on the left.
    long cancel = cancelButtonIndex();
    if (cancel >= 0) { order.push_back(cancel); }
    for (long i = 0; i < 2; ++i) {
      if (i != cancel) { order.push_back(i); }
    }
    return order;
  }
  for (long i = 0; i < numberOfButtons(); ++i) {
    if (i != cancelButtonIndex()) { order.push_back(i); }
  }
  if (cancelButtonIndex() >= 0 && cancelButtonIndex() < numberOfButtons()) { order.push_back(cancelButtonIndex()); }
  return order;
}

// y runs down the panel and ends as its height. With a title 20 high, no message, no fields and
// two buttons: 20 + 20 + 4 = 44, plus 20 puts the buttons at 64, and the panel is 108 high.
void AlertView::buildPanel() {
  // Walks a copy, because removing a view changes the list that subviews() gives.
  for (auto& view : std::vector<std::shared_ptr<View>>(subviews())) { view->removeFromSuperview(); }
  double contentWidth = kWidth - 2 * kPadding;
  titleLabel_ = Label::create();
  titleLabel_->setFont(Font::boldSystem(17));
  titleLabel_->setTextAlignment(TextAlignment::center);
  titleLabel_->setNumberOfLines(0);
  titleLabel_->setText(title());
  titleLabel_->setHidden(title().empty());
  addSubview(titleLabel_);
  messageLabel_ = Label::create();
  messageLabel_->setFont(Font::system(13));
  messageLabel_->setTextAlignment(TextAlignment::center);
  messageLabel_->setNumberOfLines(0);
  messageLabel_->setText(message_);
  messageLabel_->setHidden(message_.empty());
  addSubview(messageLabel_);

  double y = 20;
  if (!title().empty()) {
    Size size = titleLabel_->sizeThatFits({contentWidth, 0});
    titleLabel_->setFrame(Rect(kPadding, y, contentWidth, size.height));
    y += size.height + 4;
  }
  if (!message_.empty()) {
    Size size = messageLabel_->sizeThatFits({contentWidth, 0});
    messageLabel_->setFrame(Rect(kPadding, y, contentWidth, size.height));
    y += size.height;
  }
  for (auto& field : fields_) {
    y += 8;
    field->setFrame(Rect(kPadding, y, contentWidth, kFieldHeight));
    addSubview(field);
    // The alert owns the field and the field keeps this handler, so a strong capture would let the
    // two keep each other alive.
    auto weak = base::weakSelf(this);
    // Fields last from one build to the next, so the earlier handler goes first; otherwise
    // handlers could pile up and one edit would ask the delegate several times.
    field->removeTarget(nullptr, "", ControlEvent::kEditingChanged);
    field->addTarget(makeTargetAction(std::static_pointer_cast<const void>(shared_from_this()), "textChanged:",
                                      [weak](const std::shared_ptr<base::Object>&) {
                                        if (auto alert = weak.lock()) { alert->updateFirstOtherButton(); }
                                      }),
                     ControlEvent::kEditingChanged);
    y += kFieldHeight;
  }
  y += 20;
  buttonsTop_ = y;

  // Buttons are appended in index order and later looked up by index, so the list has to be empty
  // at this point.
  auto& buttons = mutableButtonViews();
  for (long i = 0; i < numberOfButtons(); ++i) {
    auto button = makeButton(i);
    button->titleLabel()->setFont(i == cancelButtonIndex() ? Font::boldSystem(17) : Font::system(17));
    buttons.push_back(button);
  }
  auto order = displayOrder();
  // Two buttons share one row, 135 wide each; any other number is stacked, so three take 3 * 44 =
  // 132.
  if (order.size() == 2) {
    double half = kWidth / 2;
    buttons[static_cast<size_t>(order[0])]->setFrame(Rect(0, y, half, kAlertButtonHeight));
    buttons[static_cast<size_t>(order[1])]->setFrame(Rect(half, y, kWidth - half, kAlertButtonHeight));
    y += kAlertButtonHeight;
  } else {
    for (long index : order) {
      buttons[static_cast<size_t>(index)]->setFrame(Rect(0, y, kWidth, kAlertButtonHeight));
      y += kAlertButtonHeight;
    }
  }
  for (auto& button : buttons) { addSubview(button); }
  Rect screen = Screen::mainScreen()->bounds();
  // Rounding keeps the origin on whole points: on a screen 375 wide, 52.5 becomes 53.
  setFrame(Rect(std::round((screen.width() - kWidth) / 2), std::round((screen.height() - y) / 2), kWidth, y));
  // Comes last because it needs the button views made above.
  updateFirstOtherButton();
}

// Does nothing while there is no such button or its view is not built yet. Without a delegate the
// button is enabled.
void AlertView::updateFirstOtherButton() {
  long first = firstOtherButtonIndex();
  auto& buttons = buttonViews();
  if (first < 0 || static_cast<size_t>(first) >= buttons.size()) { return; }
  bool enabled = true;
  if (auto d = delegate()) { enabled = d->alertViewShouldEnableFirstOtherButton(*this); }
  buttons[static_cast<size_t>(first)]->setEnabled(enabled);
}

// Empty on purpose: buildPanel sets the frames once, and a layout pass has nothing to move.
void AlertView::layoutSubviews() {}

void AlertView::renderContent(ImageContext& context) const {
  Rect b = bounds();
  if (numberOfButtons() == 0) { return; }
  context.fillRect(Rect(0, buttonsTop_, b.width(), 0.5), alertSeparator());
  auto order = displayOrder();
  // Two buttons need a single upright line between them, at the same half width buildPanel used.
  if (order.size() == 2) {
    context.fillRect(Rect(b.width() / 2, buttonsTop_, 0.5, kAlertButtonHeight), alertSeparator());
    return;
  }
  for (size_t i = 1; i < order.size(); ++i) {
    context.fillRect(Rect(0, buttonsTop_ + kAlertButtonHeight * static_cast<double>(i), b.width(), 0.5),
                     alertSeparator());
  }
}

void AlertView::notifyClicked(long index) {
  if (auto d = delegate()) { d->clickedButtonAtIndex(*this, index); }
}

// The focus moves after the delegate's call, so it goes to whichever field is first once the
// delegate has finished.
void AlertView::notifyWillPresent() {
  if (auto d = delegate()) { d->willPresentAlertView(*this); }
  if (!fields_.empty()) { fields_.front()->becomeFirstResponder(); }
}

void AlertView::notifyDidPresent() {
  if (auto d = delegate()) { d->didPresentAlertView(*this); }
}

void AlertView::notifyWillDismiss(long index) {
  if (auto d = delegate()) { d->willDismissWithButtonIndex(*this, index); }
}

// Gives up the focus before the alert goes, so that a field of a hidden alert does not stay first
// responder.
void AlertView::willHide() {
  for (auto& field : fields_) {
    if (field->isFirstResponder()) { field->resignFirstResponder(); }
  }
}

void AlertView::notifyDidDismiss(long index) {
  if (auto d = delegate()) { d->didDismissWithButtonIndex(*this, index); }
}

}  // namespace ui
