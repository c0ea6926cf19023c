/*
 * Stores the placeholder in the text view's own text and recognises it by string and colour
 * together. The view's begin- and end-editing notifications drive the swap between placeholder and
 * typed text. Calls qualified with the base class work on the raw content, placeholder included.
 */
#include "Chat/VXTextView.hpp"

#include "Platform/base/NotificationCenter.hpp"

std::shared_ptr<VXTextView> VXTextView::create(const ui::Rect& frame) {
  auto view = std::shared_ptr<VXTextView>(new VXTextView(frame));
  // Subscribing uses shared_from_this(), so it cannot move into the constructor.
  view->observeEditing();
  return view;
}

VXTextView::VXTextView(const ui::Rect& frame) : ui::TextView(frame) {
  ui::TextView::setTextColor(contentColor_);
}

void VXTextView::observeEditing() {
  auto& center = base::NotificationCenter::defaultCenter();
  std::shared_ptr<void> sender = shared_from_this();
  // Held weakly: the subscriptions end with the view, and a notification posted while it
  // goes finds nothing.
  beginEditing_ = center.addObserverForName(
      std::string(kTextDidBeginEditingNotification),
      [weak = base::weakSelf(this)](const base::Notification& notification) {
        if (auto self = weak.lock()) { self->startEditing(notification); }
      },
      sender);
  endEditing_ = center.addObserverForName(
      std::string(kTextDidEndEditingNotification),
      [weak = base::weakSelf(this)](const base::Notification& notification) {
        if (auto self = weak.lock()) { self->finishEditing(notification); }
      },
      sender);
}

bool VXTextView::isShowingPlaceholder() const {
  // The colour settles the case where someone types the placeholder's exact words: in the content
  // colour they count as real text.
  return ui::TextView::text() == placeholder_ && textColor() == placeholderColor_;
}

std::string VXTextView::text() const {
  if (isShowingPlaceholder()) { return {}; }
  return ui::TextView::text();
}

void VXTextView::setText(const std::string& text) {
  if (text.empty()) { return; }
  // Replaces the placeholder colour if that was showing; otherwise the new text would keep it.
  ui::TextView::setTextColor(contentColor_);
  ui::TextView::setText(text);
}

void VXTextView::setTextColor(const ui::Color& color) {
  ui::TextView::setTextColor(color);
  contentColor_ = color;
}

void VXTextView::setPlaceholder(const std::string& placeholder) {
  placeholder_ = placeholder;
  // The handler ignores its argument, so an empty notification is enough to reuse its check for an
  // empty view.
  finishEditing(base::Notification{});
}

void VXTextView::startEditing(const base::Notification& notification) {
  (void)notification;
  // Typed text stays untouched when editing starts again.
  if (!isShowingPlaceholder()) { return; }
  ui::TextView::setTextColor(contentColor_);
  ui::TextView::setText("");
}

void VXTextView::finishEditing(const base::Notification& notification) {
  (void)notification;
  if (!ui::TextView::text().empty()) {
    ui::TextView::setTextColor(contentColor_);
    return;
  }
  // Text and colour are set as a pair, since isShowingPlaceholder needs both to match.
  ui::TextView::setText(placeholder_);
  ui::TextView::setTextColor(placeholderColor_);
}
