#pragma once

#include "Platform/ui/AttributedString.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Geometry.hpp"

#include <memory>
#include <string>

namespace ui {
class Label;
}  // namespace ui

/// Labels in the house style.
namespace WQFramework {

// A label with the text, font, text colour, a clear background and the alignment.
std::shared_ptr<ui::Label> createWithFrame(const ui::Rect& frame, std::string text, const ui::Color& textColor,
                                           const ui::Font& textFont, ui::TextAlignment aliment);

// Styles the label: 0 grey 787878 system 12 centred, 1 white system 18 centred, 2 white
// system 16 (alignment kept); all on a clear background. Other types change nothing.
void labelWithType(ui::Label& label, int type);

// Sets the label's height to its text's height measured in its width and current
// height with its own line-break mode, origin and width kept, so the text starts at
// the top of the former frame.
void setVerticalAlignmentTop(ui::Label& label);

// Unlimited word-wrapped lines, and the label's size becomes its text's size measured
// in its width and at most 1000 points: a short text makes the label narrower too.
void autoHeight(ui::Label& label);

}  // namespace WQFramework
