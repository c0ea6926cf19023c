#pragma once

#include "Platform/ui/Geometry.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace ui {
class Button;
class TextField;
class View;
}  // namespace ui

/// What the account forms (login, registration, password recovery and reset) share:
/// the refusal of bad input, the password digest, and the look of their form rows.
namespace AccountForm {

// The alert "温馨提示" with the message and one button "确定"; the button gives `field`
// the focus once the alert has gone (nothing when no field is given or it is gone).
void refuseInput(const std::string& message, const std::shared_ptr<ui::TextField>& field);

// What the product server and the chat service take as the password: 32 upper-case
// hexadecimal digits of the MD5 of the typed text.
std::string passwordDigest(std::string_view password);

// A form field at `frame`: 13-pt black text, grey placeholder, vertically centred,
// indented by a clear 10-point left view that always shows.
std::shared_ptr<ui::TextField> makeField(const ui::Rect& frame, std::string placeholder);
// A row label at (0, y, 80, 40): dark theme text, 14 pt, centred.
void addRowLabel(ui::View& panel, double y, std::string text);
// The white panel holding the rows, (0, 0, width, height), with a light border.
std::shared_ptr<ui::View> makePanel(double width, double height);
// A 1-point separator under a row, from x 80 to the right edge.
void addSeparator(ui::View& panel, double y, double width);
// The form's main button: themed background, white 15-pt title.
std::shared_ptr<ui::Button> makeWideButton(const ui::Rect& frame, std::string title);
// The SMS-code button "免费获取" at `frame`: themed background, 13-pt title, corners 3.
std::shared_ptr<ui::Button> makeCodeButton(const ui::Rect& frame, std::string title);
// The terms check box ("我已阅读并同意", images "unChooseBg" / "chooseBg") and the terms
// link "《服务协议》" beside it; the box starts ticked. The caller wires both actions.
std::shared_ptr<ui::Button> makeAgreementBox(const ui::Rect& frame);
std::shared_ptr<ui::Button> makeAgreementLink(const ui::Rect& frame);

}  // namespace AccountForm
