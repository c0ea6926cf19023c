#include "Widgets/ElasticRefreshView.hpp"

// Until its drawing and drag tracking are built the control never starts a refresh.
std::shared_ptr<ElasticRefreshView> ElasticRefreshView::create() {
  return std::shared_ptr<ElasticRefreshView>(new ElasticRefreshView());
}

void ElasticRefreshView::scrollViewDidScroll() {}

void ElasticRefreshView::scrollViewDidEndDraging() {}

void ElasticRefreshView::endRefresh() {
  loading_ = false;
}
