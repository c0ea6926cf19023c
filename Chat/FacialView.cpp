/*
 * Lays out one page of emoji buttons and turns taps into delegate calls. The constructor copies
 * the face list, loadFacialView makes a button for each face with its list index as tag, and
 * selected uses that tag to find the face again. The delegate is held weakly and looked up at each
 * tap, so it may go away before the page does.
 */
#include "Chat/FacialView.hpp"

#include "Chat/Emoji.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Image.hpp"

namespace {

constexpr double kFacialFontSize = 29;
const char* const kFacialFontName = "AppleColorEmoji";
const char* const kFacialSendKey = "send";

}  // namespace

std::shared_ptr<FacialView> FacialView::create(const ui::Rect& frame) {
  return std::shared_ptr<FacialView>(new FacialView(frame));
}

FacialView::FacialView(const ui::Rect& frame) : ui::View(frame), faces_(Emoji::allEmoji()) {}

void FacialView::loadFacialView(int page, ui::Size size) {
  (void)page;
  (void)size;
  // Needs a shared_ptr to own the view already, which create ensures; the constructor could not do
  // this work.
  auto self = std::static_pointer_cast<FacialView>(shared_from_this());
  // The frame must have its final size by now, as cells are computed once. A 320 × 200 frame gives
  // 40 × 40 cells, delete at (280, 160) and send at (230, 165) sized 50 × 30.
  const double cellWidth = frame().width() / kColumns;
  const double cellHeight = frame().height() / kRows;

  deleteButton_ = ui::Button::buttonWithType(ui::ButtonType::custom);
  deleteButton_->setBackgroundColor(ui::Color::clear());
  deleteButton_->setFrame(ui::Rect((kColumns - 1) * cellWidth, (kRows - 1) * cellHeight, cellWidth, cellHeight));
  deleteButton_->setImage(ui::Image::named("faceDelete"), ui::ControlState::kNormal);
  // Far above any face index, so the tag can't be taken for a face; selected would reject it.
  deleteButton_->setTag(kDeleteTag);
  deleteButton_->addTarget(self, "selected:", &FacialView::deleteTapped, ui::ControlEvent::kTouchUpInside);
  addSubview(deleteButton_);

  sendButton_ = ui::Button::buttonWithType(ui::ButtonType::custom);
  sendButton_->setTitle(base::Bundle::localizedString(kFacialSendKey), ui::ControlState::kNormal);
  sendButton_->setFrame(
      ui::Rect((kColumns - 2) * cellWidth - 10, (kRows - 1) * cellHeight + 5, cellWidth + 10, cellHeight - 10));
  sendButton_->addTarget(self, "sendAction:", &FacialView::sendTapped, ui::ControlEvent::kTouchUpInside);
  sendButton_->setBackgroundColor(ui::Color::fromRGB(10, 82, 104));
  addSubview(sendButton_);

  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const size_t index = static_cast<size_t>(row * kColumns + column);
      // The grid has 40 cells for 35 faces: indexes 35 to 39 get no face button, which leaves 38
      // and 39 to send and delete.
      if (index >= faces_.size()) { continue; }
      auto button = ui::Button::buttonWithType(ui::ButtonType::custom);
      button->setBackgroundColor(ui::Color::clear());
      button->setFrame(ui::Rect(column * cellWidth, row * cellHeight, cellWidth, cellHeight));
      button->titleLabel()->setFont(ui::Font::named(kFacialFontName, kFacialFontSize));
      button->setTitle(faces_[index], ui::ControlState::kNormal);
      button->setTag(static_cast<int>(index));
      button->addTarget(self, "selected:", &FacialView::selected, ui::ControlEvent::kTouchUpInside);
      addSubview(button);
    }
  }
}

void FacialView::selected(const std::shared_ptr<ui::Button>& button) {
  // The tag is checked on both sides before it indexes the list.
  if (!button || button->tag() < 0 || static_cast<size_t>(button->tag()) >= faces_.size()) { return; }
  if (auto delegate = this->delegate()) { delegate->selectedFacialView(faces_[static_cast<size_t>(button->tag())]); }
}

void FacialView::deleteTapped() {
  if (auto delegate = this->delegate()) { delegate->deleteSelected(std::string()); }
}

void FacialView::sendTapped() {
  if (auto delegate = this->delegate()) { delegate->sendFace(); }
}
