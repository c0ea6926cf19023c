/*
 * Assembles a text field with a background image and puts the magnifier into the field's left
 * view, so the icon is part of the field and moves with it.
 */
#include "Widgets/SearchField.hpp"

#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"

#include <utility>

namespace SearchField {

std::shared_ptr<ui::TextField> create(const ui::Rect& frame, std::string placeholder, double fontSize) {
  auto field = ui::TextField::create(frame);
  field->setPlaceholder(std::move(placeholder));
  field->setBackground(ui::Image::named("bg_input_box"));
  field->setFont(ui::Font::system(fontSize));
  auto seekBox = ui::View::create(ui::Rect(0, 0, 25, frame.height()));
  auto seek = ui::ImageView::create(ui::Rect(0, 0, 25, frame.height()));
  seek->setImage(ui::Image::named("ic_seek"));
  // Centre mode keeps the icon at its own size instead of stretching it to the 25-point box.
  seek->setContentMode(ui::ContentMode::center);
  seekBox->addSubview(seek);
  field->setLeftView(seekBox);
  field->setLeftViewMode(ui::TextFieldViewMode::always);
  return field;
}

}  // namespace SearchField
