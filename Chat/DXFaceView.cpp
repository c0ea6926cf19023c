/*
 * Wraps one page of faces and forwards its taps, folding picks and deletes into a single delegate
 * call told apart by a flag.
 */
#include "Chat/DXFaceView.hpp"

#include <algorithm>

namespace {

constexpr double kFaceViewInset = 5;
constexpr double kFaceViewItemSize = 30;

}  // namespace

std::shared_ptr<DXFaceView> DXFaceView::create(const ui::Rect& frame) {
  auto view = std::shared_ptr<DXFaceView>(new DXFaceView(frame));
  // build hands out a pointer to this view as the page's delegate, so it has to run once a
  // shared_ptr owns the view.
  view->build();
  return view;
}

DXFaceView::DXFaceView(const ui::Rect& frame) : ui::View(frame) {}

void DXFaceView::build() {
  // The inset is taken off both sides: a frame of 320 × 200 gives a page of 310 × 190.
  facialView_ = FacialView::create(ui::Rect(kFaceViewInset, kFaceViewInset, frame().width() - kFaceViewInset * 2,
                                            frame().height() - kFaceViewInset * 2));
  facialView_->loadFacialView(1, ui::Size{kFaceViewItemSize, kFaceViewItemSize});
  facialView_->setDelegate(std::static_pointer_cast<DXFaceView>(shared_from_this()));
  addSubview(facialView_);
}

// Compares whole strings, so a face with any other character beside it does not count.
bool DXFaceView::stringIsFace(const std::string& string) const {
  const auto& faces = facialView_->faces();
  return std::find(faces.begin(), faces.end(), string) != faces.end();
}

void DXFaceView::selectedFacialView(const std::string& str) {
  if (auto delegate = this->delegate()) { delegate->selectedFacialView(str, /*isDelete=*/false); }
}

void DXFaceView::deleteSelected(const std::string& str) {
  if (auto delegate = this->delegate()) { delegate->selectedFacialView(str, /*isDelete=*/true); }
}

void DXFaceView::sendFace() {
  if (auto delegate = this->delegate()) { delegate->sendFace(); }
}
