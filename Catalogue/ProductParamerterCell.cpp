#include "Catalogue/ProductParamerterCell.hpp"

#include "Platform/ui/Font.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UILabel+WQFramework.hpp"

std::shared_ptr<ProductParamerterCell> ProductParamerterCell::create(ui::TableViewCellStyle style,
                                                                     const std::string& identifier) {
  return std::shared_ptr<ProductParamerterCell>(new ProductParamerterCell(style, identifier));
}

ProductParamerterCell::ProductParamerterCell(ui::TableViewCellStyle style, const std::string& identifier)
    : ui::TableViewCell(style, identifier) {
  const double width = ui::Screen::mainScreen()->bounds().width();
  title_ = WQFramework::createWithFrame(ui::Rect(15, 0, 100, 44), "", WQFramework::themeTxtGrayColor(),
                                        ui::Font::system(13), ui::TextAlignment::left);
  detail_ = WQFramework::createWithFrame(ui::Rect(115, 0, width - 130, 44), "", WQFramework::themeTxtDarkColor(),
                                         ui::Font::system(13), ui::TextAlignment::right);
  detail_->setNumberOfLines(2);
  contentView()->addSubview(title_);
  contentView()->addSubview(detail_);
}
