/*
 * Shows a row of choices that slides up from the lower edge over a dimmed background and hands the
 * outcome to a block. Each string is a section of one row, which lets the section footers serve as
 * gaps. A tap beside the table and a tap on a row both end in slideAwayThenHand, which calls the
 * block once the table has slid out. The view does not remove itself; the block receives it along
 * with the text.
 */
#include "Widgets/WQTabView.hpp"

#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"
#include "Widgets/UIView+Position.hpp"

namespace {

double screenWidth() {
  return ui::Screen::mainScreen()->bounds().width();
}

double listHeight(size_t count) {
  const double n = static_cast<double>(count);
  // n rows have n − 1 gaps: three give 3 × kRowHeight + 2 × kGap. Zero rows would give −kGap,
  // hence the test for an empty list in build.
  return n * WQTabView::kRowHeight + n * WQTabView::kGap - WQTabView::kGap;
}

}  // namespace

std::shared_ptr<WQTabView> WQTabView::create(const ui::Rect& frame, std::vector<std::string> arr, Block block) {
  auto view = std::shared_ptr<WQTabView>(new WQTabView(frame, std::move(arr), std::move(block)));
  // Kept out of the constructor because shared_from_this works only once a shared_ptr owns the
  // object.
  view->build();
  return view;
}

WQTabView::WQTabView(const ui::Rect& frame, std::vector<std::string> arr, Block block)
    : View(frame), arrData_(std::move(arr)), block_(std::move(block)) {}

void WQTabView::build() {
  auto self = std::static_pointer_cast<WQTabView>(shared_from_this());
  const double h = frame().height();
  const double l = arrData_.empty() ? 0 : listHeight(arrData_.size());
  setBackgroundColor(ui::Color::fromWhite(0, 0.8));

  auto tap = ui::TapGestureRecognizer::create(self, "cancelAction:", &WQTabView::cancelAction);
  tap->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self));
  addGestureRecognizer(tap);

  // Starts just below the view's lower edge. With h 568 and l 150 the table slides from y 568 to
  // 418.
  tableView_ = ui::TableView::create(ui::Rect(0, h, screenWidth(), l));
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  tableView_->setBackgroundColor(ui::Color::clear());
  tableView_->setBackgroundView(ui::View::create());
  // The table is made as tall as its content, so there is nothing to scroll to.
  tableView_->setScrollEnabled(false);
  addSubview(tableView_);

  auto table = tableView_;
  // The block runs inside the call.
  View::animateWithDuration(kSlideSeconds, [table, h, l] { table->setFrame(ui::Rect(0, h - l, screenWidth(), l)); });
}

void WQTabView::slideAwayThenHand(std::string text) {
  auto table = tableView_;
  const double h = frame().height();
  View::animateWithDuration(
      kSlideSeconds, [table, h] { table->setFrame(ui::Rect(0, h, screenWidth(), Position::height(*table))); },
      [weak = base::weakSelf(this), text = std::move(text)](bool) {
        // If the view is released during the slide, the block is not called. Otherwise this strong
        // pointer keeps the view alive through the block, even if the block drops it.
        auto self = weak.lock();
        if (!self) { return; }
        if (self->block_) { self->block_(text, self); }
      });
}

void WQTabView::cancelAction(const std::shared_ptr<ui::GestureRecognizer>& recognizer) {
  (void)recognizer;
  slideAwayThenHand("");
}

bool WQTabView::shouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) {
  (void)recognizer;
  // Refusing touches inside the table lets a tap on a row select it instead of cancelling. A touch
  // without a view counts as outside.
  return !(touch.view && touch.view->isDescendantOfView(tableView_.get()));
}

int WQTabView::numberOfSectionsInTableView(ui::TableView& tableView) {
  (void)tableView;
  return static_cast<int>(arrData_.size());
}

int WQTabView::numberOfRowsInSection(ui::TableView& tableView, int section) {
  (void)tableView;
  (void)section;
  return 1;
}

std::shared_ptr<ui::TableViewCell> WQTabView::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) {
  auto cell = tableView.dequeueReusableCellWithIdentifier("WQTabView");
  if (!cell) { cell = ui::TableViewCell::create(ui::TableViewCellStyle::defaultStyle, "WQTabView"); }
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::none);
  auto section = static_cast<size_t>(indexPath.section);
  // Set on each pass because a reused cell still carries its former text. A negative section turns
  // into a huge size_t, so one comparison covers both ends.
  cell->textLabel()->setText(section < arrData_.size() ? arrData_[section] : std::string());
  cell->textLabel()->setTextAlignment(ui::TextAlignment::center);
  return cell;
}

double WQTabView::heightForFooterInSection(ui::TableView& tableView, int section) {
  (void)tableView;
  // No footer after the last section, in step with the n − 1 gaps in listHeight; one more would
  // make the content taller than the table, which cannot scroll.
  return section + 1 == static_cast<int>(arrData_.size()) ? 0 : kGap;
}

std::shared_ptr<ui::View> WQTabView::viewForFooterInSection(ui::TableView& tableView, int section) {
  (void)tableView;
  if (section + 1 == static_cast<int>(arrData_.size())) { return nullptr; }
  auto gap = ui::View::create(ui::Rect(0, 0, screenWidth(), kGap));
  gap->setBackgroundColor(ui::Color::gray());
  return gap;
}

void WQTabView::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, /*animated=*/true);
  auto section = static_cast<size_t>(indexPath.section);
  // The text is copied out now, since it is handed over only after the slide.
  slideAwayThenHand(section < arrData_.size() ? arrData_[section] : std::string());
}
