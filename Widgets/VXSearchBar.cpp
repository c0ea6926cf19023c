/*
 * Gives a search bar a flat look in two stages: colours and field style once, when the bar is
 * made, and the field's frame on each layout pass. The cancel button's title is set by searching
 * the direct subviews, so it reaches only a button that is present at the time of the call.
 */
#include "Widgets/VXSearchBar.hpp"

#include "Platform/ui/Button.hpp"
#include "Platform/ui/TextField.hpp"

std::shared_ptr<VXSearchBar> VXSearchBar::create(const ui::Rect& frame) {
  auto bar = std::shared_ptr<VXSearchBar>(new VXSearchBar(frame));
  setUp(bar);
  auto field = bar->textField();
  field->setBorderStyle(ui::TextBorderStyle::none);
  field->setBackground(nullptr);
  field->setBackgroundColor(ui::Color::white());
  field->setClipsToBounds(true);
  field->layer().setCornerRadius(kFieldCornerRadius);
  return bar;
}

VXSearchBar::VXSearchBar(const ui::Rect& frame) : ui::SearchBar(frame) {
  setBackgroundColor(ui::Color::clear());
  setBackgroundImage(nullptr);
}

void VXSearchBar::layoutSubviews() {
  // The base layout runs first so that the field frame set below is the one that stays.
  ui::SearchBar::layoutSubviews();
  const ui::Rect b = bounds();
  // A 320 by 44 bar gets a 304 by 28 field at (8, 8).
  textField()->setFrame(ui::Rect(kFieldInset, kFieldInset, b.width() - 2 * kFieldInset, b.height() - 2 * kFieldInset));
}

void VXSearchBar::setCancelButtonTitle(const std::string& title) {
  for (const auto& subview : subviews()) {
    if (auto button = std::dynamic_pointer_cast<ui::Button>(subview)) {
      button->setTitle(title, ui::ControlState::kNormal);
      return;
    }
  }
}
