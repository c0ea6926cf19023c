/*
 * Slides a screen-sized view in from the right and lists the car types fetched for one dealer.
 * show builds the table once, starts the slide and asks for the types; the reply replaces
 * dataArr_, from which the table callbacks read. A tap slides the view out and hands the chosen id
 * to the block when the animation completes. Callbacks hold the view weakly, so a late reply or
 * animation does not keep it alive.
 */
#include "Catalogue/RVProductFilterList.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/ParamPair.hpp"
#include "Catalogue/ProductRecord.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/Window.hpp"
#include "Widgets/AlertUtils.hpp"

#include <utility>

namespace {

constexpr const char* kFilterCellIdentifier = "filterIdentifier";

std::shared_ptr<ui::View> filterKeyWindow() {
  return ui::Application::sharedApplication()->keyWindow();
}

}  // namespace

std::shared_ptr<RVProductFilterList> RVProductFilterList::create(base::Value disId, base::Value req) {
  return std::shared_ptr<RVProductFilterList>(new RVProductFilterList(std::move(disId), std::move(req)));
}

RVProductFilterList::RVProductFilterList(base::Value disId, base::Value req)
    : ui::View([] {
        // The base class needs its frame before the members exist, so a lambda works it out; x
        // equal to the screen width puts the view just out of sight.
        const ui::Rect screen = ui::Screen::mainScreen()->bounds();
        return ui::Rect(screen.width(), 0, screen.width(), screen.height());
      }()),
      disId_(std::move(disId)),
      req_(std::move(req)) {
  setBackgroundColor(ui::Color::clear());
}

void RVProductFilterList::show() {
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  // Built on the first opening and reused after that. On a 320-point screen it starts at 180 and
  // is 140 wide.
  if (!table_) {
    table_ = ui::TableView::create(ui::Rect(kClearWidth, 0, screen.width() - kClearWidth, screen.height() - 64));
    auto self = base::weakSelf(this);
    table_->setDelegate(self);
    table_->setDataSource(self);
    AppUtils::setExtraCellLineHidden(table_);
    addSubview(table_);
  }
  slide(0, nullptr);
  if (isReload_) { return; }
  loadCarTypes();
}

void RVProductFilterList::hide() {
  slide(ui::Screen::mainScreen()->bounds().width(), nullptr);
}

void RVProductFilterList::slide(double x, std::function<void(bool)> completion) {
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  auto weak = base::weakSelf(this);
  ui::View::animateWithDuration(
      kSlideSeconds,
      [weak, x, screen] {
        // The whole view moves and the table goes with it: x 0 is open, x at the screen width is
        // closed.
        if (auto self = weak.lock()) { self->setFrame(ui::Rect(x, 0, screen.width(), screen.height())); }
      },
      std::move(completion));
}

void RVProductFilterList::loadCarTypes() {
  AlertUtils::showLoadingWithMessage("请稍候", filterKeyWindow());
  auto weak = base::weakSelf(this);
  ComData::shareInstance()->getSecondCarTypeListWithDisId(
      disId_, req_,
      [weak](const auto&, const base::Value& reply) {
        // Comes before the check on self, so the spinner goes away even when the list no longer
        // exists.
        AlertUtils::hideToastInView(filterKeyWindow());
        auto self = weak.lock();
        if (!self) { return; }
        const base::Value data = reply["data"];
        // Anything but a filled array becomes an empty one, so the row count is 0 and old rows
        // disappear.
        self->dataArr_ = data.isArray() && !data.isEmptyData() ? data : base::Value::array();
        // The table exists by now, because show creates it before calling loadCarTypes.
        self->table_->reloadData();
      },
      [](const auto&, const std::string& message) { AlertUtils::showToastWithMessage(message, filterKeyWindow()); });
}

int RVProductFilterList::numberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(dataArr_.size());
}

std::shared_ptr<ui::TableViewCell> RVProductFilterList::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                              const ui::IndexPath& indexPath) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(kFilterCellIdentifier);
  if (!cell) { cell = ui::TableViewCell::create(ui::TableViewCellStyle::defaultStyle, kFilterCellIdentifier); }
  // A reused cell still carries its former row's text, so text and font are set each time.
  cell->textLabel()->setText(CarTypeRecord::from(dataArr_.at(static_cast<size_t>(indexPath.row))).name);
  cell->textLabel()->setFont(ui::Font::system(14));
  return cell;
}

void RVProductFilterList::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  // Copied out before the slide, as a reply arriving during the animation may replace dataArr_.
  const std::string carTypeId = CarTypeRecord::from(dataArr_.at(static_cast<size_t>(indexPath.row))).id;
  auto weak = base::weakSelf(this);
  // The completion flag is ignored, so an interrupted slide still delivers the choice.
  slide(ui::Screen::mainScreen()->bounds().width(), [weak, carTypeId](bool) {
    auto self = weak.lock();
    if (self && self->selectFilterB_) { self->selectFilterB_(carTypeId); }
  });
}
