/*
 * Puts four mate pages, one for each need, into a segment container, all fed by one shared model.
 * Pages are addressed by their position in the table of titles, not by their need. Before the view
 * has loaded there are no pages, and selecting one does nothing.
 */
#include "Community/RVNearMateMixListCtr.hpp"

#include "Platform/ui/Color.hpp"
#include "Platform/ui/Screen.hpp"

#include <string>
#include <utility>

namespace {

struct MatePageInfo {
  const char* title;
  unsigned long need;
};

// The order fixes the page index: index 0 is need 3, index 1 is need 0.
constexpr MatePageInfo kMatePages[] = {{"全部", 3}, {"我要买车", 0}, {"我要车险", 1}, {"我要保养", 2}};

}  // namespace

std::shared_ptr<RVNearMateMixListCtr> RVNearMateMixListCtr::create(std::shared_ptr<NearbyModel> nearby) {
  return std::shared_ptr<RVNearMateMixListCtr>(new RVNearMateMixListCtr(std::move(nearby)));
}

void RVNearMateMixListCtr::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  UIInit();
}

void RVNearMateMixListCtr::UIInit() {
  std::vector<std::string> titles;
  std::vector<std::shared_ptr<ui::ViewController>> pages;
  // Emptied first, so a second call does not add four more pages to the old ones.
  ctrArr_.clear();
  for (const auto& info : kMatePages) {
    auto page = RVNearMateListCtr::create(info.need, nearby_);
    ctrArr_.push_back(page);
    titles.emplace_back(info.title);
    pages.push_back(page);
  }
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  // The container is 113 points shorter than the screen: 455 on one 568 high.
  segmentCtr_ = WQSegmentCtr::create(ui::Rect(0, 0, screen.width(), screen.height() - 44 - 20 - 49), std::move(titles),
                                     std::move(pages), /*segmentType=*/2, /*offsetOne=*/44,
                                     /*offsetTwo=*/30);
  segmentCtr_->segment()->setBackgroundColor(ui::Color::white());
  view()->addSubview(segmentCtr_->view());
}

std::shared_ptr<RVNearMateListCtr> RVNearMateMixListCtr::page(long index) const {
  // The index is checked while still signed; a negative one would turn into a huge size_t.
  if (index < 0 || index >= static_cast<long>(ctrArr_.size())) { return nullptr; }
  return ctrArr_[static_cast<size_t>(index)];
}

void RVNearMateMixListCtr::selectPage(long index) {
  if (segmentCtr_ && page(index)) { segmentCtr_->setSelect(index); }
}

long RVNearMateMixListCtr::selectedPage() const {
  return segmentCtr_ ? segmentCtr_->segment()->lastSelectedIndex() : 0;
}
