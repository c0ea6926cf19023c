/*
 * Builds the shared pieces of the account forms and handles what they have in common around bad
 * input and passwords. A form starts from makePanel, then adds labels, fields and separators whose
 * positions the caller supplies; two constants keep the label column and the row height equal
 * across them. The functions keep no state between calls, and the buttons come back without
 * actions, so each caller must wire its own.
 */
#include "Account/AccountForm.hpp"

#include "AppCore/NSString+NSStringCoding.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TextField.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UILabel+WQFramework.hpp"

#include <utility>

namespace {

// Colours of the separators, the panel border and the terms text, kept together so that every form
// built here matches.
const ui::Color kAccountFormFieldLine = ui::Color::fromRGB(214, 214, 214);
const ui::Color kAccountFormPanelBorder = ui::Color::fromRGB(236, 237, 232);
const ui::Color kAccountFormTermsText = ui::Color::fromRGB(120, 120, 120);
// Shared by addRowLabel and addSeparator, so a separator begins exactly where the label column
// ends; change it here and both move.
constexpr double kAccountFormLabelWidth = 80;
// Height of the row labels and of a field's left view. A field's own height comes from the
// caller's frame and should agree with it.
constexpr double kAccountFormRowHeight = 40;

}  // namespace

namespace AccountForm {

void refuseInput(const std::string& message, const std::shared_ptr<ui::TextField>& field) {
  // The alert's action keeps only a weak reference, so an open alert does not prolong the field's
  // life. A null `field` gives an empty weak pointer, and the action then does nothing.
  std::weak_ptr<ui::TextField> weakField = field;
  AlertUtils::showAlert("温馨提示", message, "确定", [weakField] {
    if (auto target = weakField.lock()) { target->becomeFirstResponder(); }
  });
}

std::string passwordDigest(std::string_view password) {
  // Upper-casing is part of the value: the same letters in lower case would be a different
  // password string. LoginCtr sends this result to the server and hands the same string on for the
  // chat sign-in.
  return base::upperCase(NSStringCoding::MD5(password));
}

std::shared_ptr<ui::TextField> makeField(const ui::Rect& frame, std::string placeholder) {
  auto field = ui::TextField::create(frame);
  // The left view is only a spacer: 10 points wide, one row high and transparent, so the text
  // starts clear of the field's edge and the background shows through.
  field->setLeftView(ui::View::create(ui::Rect(0, 0, 10, kAccountFormRowHeight)));
  field->leftView()->setBackgroundColor(ui::Color::clear());
  // With `always` the indent stays the same whether the field is empty, filled or being edited, so
  // the text does not jump.
  field->setLeftViewMode(ui::TextFieldViewMode::always);
  field->setPlaceholder(std::move(placeholder));
  field->setPlaceholderColor(ui::Color::gray());
  field->setTextColor(ui::Color::black());
  field->setFont(ui::Font::system(13));
  field->setContentVerticalAlignment(ui::ContentVerticalAlignment::center);
  return field;
}

void addRowLabel(ui::View& panel, double y, std::string text) {
  panel.addSubview(WQFramework::createWithFrame(ui::Rect(0, y, kAccountFormLabelWidth, kAccountFormRowHeight),
                                                std::move(text), WQFramework::themeTxtDarkColor(), ui::Font::system(14),
                                                ui::TextAlignment::center));
}

std::shared_ptr<ui::View> makePanel(double width, double height) {
  auto panel = ui::View::create(ui::Rect(0, 0, width, height));
  panel->setBackgroundColor(ui::Color::white());
  panel->layer().setBorderWidth(1);
  panel->layer().setBorderColor(kAccountFormPanelBorder);
  return panel;
}

void addSeparator(ui::View& panel, double y, double width) {
  // `width` is the whole panel's width, not the line's: for 320 the line starts at x 80, is 240
  // long and ends at 320.
  auto line = ui::View::create(ui::Rect(kAccountFormLabelWidth, y, width - kAccountFormLabelWidth, 1));
  line->setBackgroundColor(kAccountFormFieldLine);
  panel.addSubview(line);
}

std::shared_ptr<ui::Button> makeWideButton(const ui::Rect& frame, std::string title) {
  auto button = ui::Button::buttonWithType(ui::ButtonType::custom);
  button->setFrame(frame);
  // The theme colour is optional; without one the button keeps its default background, and the
  // white title then depends on what lies behind it.
  if (auto theme = WQFramework::themeColor()) { button->setBackgroundColor(*theme); }
  button->setTitle(std::move(title));
  button->setTitleColor(ui::Color::white());
  button->titleLabel()->setFont(ui::Font::system(15));
  return button;
}

// Unlike makeWideButton this sets no title colour, so a caller that needs a particular one has to
// set it. CodeCountdown can later replace the title and disable the button while it counts.
std::shared_ptr<ui::Button> makeCodeButton(const ui::Rect& frame, std::string title) {
  auto button = ui::Button::buttonWithType(ui::ButtonType::custom);
  button->setFrame(frame);
  if (auto theme = WQFramework::themeColor()) { button->setBackgroundColor(*theme); }
  button->titleLabel()->setFont(ui::Font::system(13));
  button->setTitle(std::move(title));
  button->layer().setCornerRadius(3);
  return button;
}

std::shared_ptr<ui::Button> makeAgreementBox(const ui::Rect& frame) {
  auto box = ui::Button::buttonWithType(ui::ButtonType::custom);
  box->setFrame(frame);
  // The tick is the button's selected state itself: switching that state swaps the image, and no
  // separate flag is kept here.
  box->setImage(ui::Image::named("unChooseBg"), ui::ControlState::kNormal);
  box->setImage(ui::Image::named("chooseBg"), ui::ControlState::kSelected);
  box->setTitle(std::string("我已阅读并同意"));
  box->titleLabel()->setFont(ui::Font::system(12));
  box->setTitleColor(kAccountFormTermsText);
  box->setImageEdgeInsets({0, 0, 0, 0});
  // Moves the title 8 points away from the tick image.
  box->setTitleEdgeInsets({0, 8, 0, 0});
  box->setSelected(true);
  return box;
}

std::shared_ptr<ui::Button> makeAgreementLink(const ui::Rect& frame) {
  auto link = ui::Button::buttonWithType(ui::ButtonType::custom);
  link->setFrame(frame);
  link->setTitle(std::string("《服务协议》"));
  // Same size and colour as the box's title, so that the two buttons read as one sentence.
  link->titleLabel()->setFont(ui::Font::system(12));
  link->setTitleColor(kAccountFormTermsText);
  return link;
}

}  // namespace AccountForm
