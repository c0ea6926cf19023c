/*
 * Puts an image and a title on a button with a chosen layout. Each public function only fills in a
 * Look with what differs from the defaults, and apply does all the work. Image, title and title
 * colour are set for the given state, but font and insets belong to the whole button, so the
 * latest call decides them for the other states too.
 */
#include "Platform/ui/Button.hpp"
#include "Platform/ui/TextLayout.hpp"
#include "Widgets/UIButton+UIButtonImageWithLable.hpp"

namespace UIButtonImageWithLable {
namespace {

// Defaults give a black system-14 title beside the image. The designated initializers below must
// name the fields in the order declared here.
struct Look {
  double fontSize = 14;
  ui::Color titleColor = ui::Color::black();
  bool imageAbove = false;
  double titleLeft = 0;
  bool clearTitleBackground = true;
};

void apply(ui::Button& button, const ui::ImagePtr& image, const std::string& title, unsigned state, const Look& look) {
  const ui::Font font = ui::Font::system(look.fontSize);
  // Measured with the font the label gets below, since the image inset depends on this width.
  const double titleWidth = ui::TextLayout::singleLineSize(title, font).width;
  // No image counts as width 0, so the title is not shifted sideways.
  const double imageWidth = image ? image->size().width : 0;
  button.imageView()->setContentMode(ui::ContentMode::center);
  button.setImage(image, state);
  button.titleLabel()->setContentMode(ui::ContentMode::center);
  if (look.clearTitleBackground) { button.titleLabel()->setBackgroundColor(ui::Color::clear()); }
  button.titleLabel()->setFont(font);
  button.setTitleColor(look.titleColor, state);
  button.setTitle(title, state);
  if (look.imageAbove) {
    // The image rises by 8; the title drops 40 and moves back under the image.
    button.setImageEdgeInsets({-8, 0, 0, -titleWidth});
    button.setTitleEdgeInsets({40, -imageWidth, 0, 0});
  } else {
    // Written out even though zero, so a button laid out earlier with the image above loses those
    // insets.
    button.setImageEdgeInsets({0, 0, 0, 0});
    button.setTitleEdgeInsets({0, look.titleLeft, 0, 0});
  }
}

}  // namespace

void setImageUp(ui::Button& button, const ui::ImagePtr& image, const std::string& title, unsigned state) {
  apply(button, image, title, state, {.imageAbove = true});
}

void setImageUpColor(ui::Button& button, const ui::ImagePtr& image, const std::string& title, const ui::Color& color,
                     unsigned state) {
  apply(button, image, title, state, {.titleColor = color, .imageAbove = true});
}

void setImage(ui::Button& button, const ui::ImagePtr& image, const std::string& title, unsigned state) {
  apply(button, image, title, state, {.titleColor = ui::Color::fromRGB(240, 100, 48)});
}

void setImageColor(ui::Button& button, const ui::ImagePtr& image, const std::string& title, unsigned state,
                   const ui::Color& color) {
  apply(button, image, title, state, {.titleColor = color});
}

void setImage(ui::Button& button, const ui::ImagePtr& image, const std::string& pointTitle, unsigned state,
              const ui::Color& color, double point) {
  apply(button, image, pointTitle, state,
        {.fontSize = 12, .titleColor = color, .titleLeft = point, .clearTitleBackground = false});
}

}  // namespace UIButtonImageWithLable
