/*
 * Shows a fixed picture and line of text for a product without comments, and keeps a paged comment
 * list in memory beside it. refreshData and loadMoreData set the cursor startid_ and getData sends
 * it; applyComments then replaces or extends dataArr_. A reply does not touch the empty-state
 * views.
 */
#include "Catalogue/ProductCommentCtr.hpp"

#include "AppCore/ComData.hpp"
#include "Catalogue/ProductRecord.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UILabel+WQFramework.hpp"

std::shared_ptr<ProductCommentCtr> ProductCommentCtr::create() {
  return std::shared_ptr<ProductCommentCtr>(new ProductCommentCtr());
}

std::shared_ptr<ProductCommentCtr> ProductCommentCtr::initWithInfor(base::Value information) {
  auto page = create();
  page->information_ = std::move(information);
  return page;
}

void ProductCommentCtr::UIInitWithFrame(const ui::Rect&) {
  view()->setBackgroundColor(WQFramework::themeBgColor());
  auto image = ui::ImageView::create(ui::Rect(135, 85, 70, 70));
  image->setImage(ui::Image::named("no_comment"));
  view()->addSubview(image);
  view()->addSubview(WQFramework::createWithFrame(ui::Rect(0, 160, ui::Screen::mainScreen()->bounds().width(), 20),
                                                  kEmptyText, WQFramework::themeTxtGrayColor(), ui::Font::system(14),
                                                  ui::TextAlignment::center));
}

void ProductCommentCtr::refreshData() {
  startid_ = "0";
  getData();
}

void ProductCommentCtr::loadMoreData() {
  // The next cursor is the id of the last row held, so an empty list has nothing to go on from.
  if (dataArr_.size() == 0) { return; }
  startid_ = ProductCommentRecord::from(dataArr_.at(dataArr_.size() - 1)).commentId;
  getData();
}

void ProductCommentCtr::getData() {
  AlertUtils::showLoadingWithMessage("加载中", view());
  // Copied so that the reply is judged by the cursor it was asked with, even if startid_ has moved
  // on by then.
  const std::string cursor = startid_;
  auto [onReply, onFailure] =
      replyTo(this, [cursor](ProductCommentCtr& page, const base::Value& reply) { page.applyComments(cursor, reply); });
  const ProductRecord product = ProductRecord::from(information_);
  ComData::shareInstance()->getProductCommentWihtProductId(product.productId, product.distributorId, cursor, kPageSize,
                                                           onReply, onFailure);
}

void ProductCommentCtr::applyComments(const std::string& cursor, const base::Value& reply) {
  AlertUtils::hideToastInView(view());
  const base::Value rows = reply["data"];
  // A reply without rows changes nothing: at the end of the list, and on a refresh too, the rows
  // already held stay.
  if (!rows.isArray() || rows.size() == 0) { return; }
  if (cursor == "0") { dataArr_ = base::Value::array(); }
  for (const auto& row : rows.items()) {
    // Copied deep so that setting the flag leaves the reply's own rows alone.
    base::Value copy = row.deepCopy();
    copy.set(ProductCommentRecord::kClick, "0");
    dataArr_.append(copy);
  }
}

void ProductCommentCtr::clickCommentShow(const base::Value& row) {
  base::Value shared = row;  // the list's own row, changed in place
  shared.set(ProductCommentRecord::kClick, ProductCommentRecord::from(row).expanded ? "0" : "1");
}
