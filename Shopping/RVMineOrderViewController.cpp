/*
 * Builds the four filtered order pages, puts them in a segment container and passes appearance and
 * reload flags on to them. UIInit runs once the view has loaded; from then on ctrArr_ is the list
 * that both viewWillAppear and setCtrHaveReload walk through.
 */
#include "Shopping/RVMineOrderViewController.hpp"

#include "Platform/ui/Screen.hpp"
#include "Shopping/RVMineOrderListCtr.hpp"
#include "Widgets/WQSegmentCtr.hpp"

namespace {

// The status and navigation bars above the screen's view.
constexpr double kMineOrderBarsHeight = 20 + 44;
constexpr unsigned long kMineOrderSegmentType = 2;

}  // namespace

std::shared_ptr<RVMineOrderViewController> RVMineOrderViewController::create() {
  return std::shared_ptr<RVMineOrderViewController>(new RVMineOrderViewController());
}

RVMineOrderViewController::RVMineOrderViewController() = default;

void RVMineOrderViewController::viewDidLoad() {
  BaseController::viewDidLoad();
  setTitle("我的订单");
  UIInit();
}

void RVMineOrderViewController::UIInit() {
  allListCtr_ = RVMineOrderListCtr::initWithOrderState(3);
  waitingListCtr_ = RVMineOrderListCtr::initWithOrderState(0);
  goingListCtr_ = RVMineOrderListCtr::initWithOrderState(1);
  finishListCtr_ = RVMineOrderListCtr::initWithOrderState(4);
  // The order has to match the titles given to the segment container: the third page, filter 1,
  // stands under "已付款".
  ctrArr_ = {allListCtr_, waitingListCtr_, goingListCtr_, finishListCtr_};
  auto self = base::weakSelf(this);
  std::vector<std::shared_ptr<ui::ViewController>> pages;
  for (const auto& page : ctrArr_) {
    // Weak, because this screen owns the pages; they use it for pushing screens and for resetting
    // their siblings.
    page->setParentCtr(self);
    pages.push_back(page);
  }
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  // On a screen 568 points high the container gets 568 - 64 = 504.
  segmentCtr_ =
      WQSegmentCtr::create(ui::Rect(0, 0, screen.width(), screen.height() - kMineOrderBarsHeight),
                           {"全部订单", "待付款", "已付款", "已完成"}, std::move(pages), kMineOrderSegmentType);
  view()->addSubview(segmentCtr_->view());
}

void RVMineOrderViewController::viewWillAppear(bool animated) {
  BaseController::viewWillAppear(animated);
  // The pages are no child controllers: this is the only appearance they hear of.
  for (const auto& page : ctrArr_) { page->subViewWillAppear(); }
}

// Starts no request itself; a page acts on the flag in its subReloadData.
void RVMineOrderViewController::setCtrHaveReload(bool haveReload) {
  for (const auto& page : ctrArr_) { page->setHaveReload(haveReload); }
}
