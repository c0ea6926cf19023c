/*
 * A text view that lays a label behind its text and switches that label between alpha 0 and 1.
 * Drawing creates and refreshes the label, while setText and the text-changed notification only
 * adjust its alpha, finding it by its tag. Both ways of construction end in listen, directly or
 * when the interface file has been loaded.
 */
#include "Widgets/UIPlaceHolderTextView.hpp"

#include "Platform/base/RunLoop.hpp"

std::shared_ptr<UIPlaceHolderTextView> UIPlaceHolderTextView::create(const ui::Rect& frame) {
  // The constructor is private, which rules out make_shared. Listening waits until the shared
  // pointer exists, because listen takes a weak pointer from it.
  auto view = std::shared_ptr<UIPlaceHolderTextView>(new UIPlaceHolderTextView(frame));
  view->listen();
  return view;
}

std::shared_ptr<UIPlaceHolderTextView> UIPlaceHolderTextView::createForInterfaceFile(const ui::Rect& frame) {
  return std::shared_ptr<UIPlaceHolderTextView>(new UIPlaceHolderTextView(frame));
}

void UIPlaceHolderTextView::awakeFromNib() {
  ui::TextView::awakeFromNib();
  // A placeholder set before this call is lost, so set it afterwards.
  placeholder_.clear();
  placeholderColor_ = ui::Color::fromRGB(220, 220, 223);
  listen();
}

void UIPlaceHolderTextView::listen() {
  // Any text view's change counts, as the notification is observed from any sender.
  std::weak_ptr<UIPlaceHolderTextView> weak = std::static_pointer_cast<UIPlaceHolderTextView>(self());
  // The view owns the subscription, so the handler holds the view weakly; a strong pointer would
  // keep both alive for good.
  textChangedToken_ = base::NotificationCenter::defaultCenter().addObserverForName(
      std::string(kTextDidChangeNotification), [weak](const base::Notification&) {
        if (auto self = weak.lock()) { self->textChanged(); }
      });
}

void UIPlaceHolderTextView::setText(std::string text) {
  ui::TextView::setText(std::move(text));
  textChanged();
}

void UIPlaceHolderTextView::textChanged() {
  base::assertMainThread();
  if (placeholder_.empty()) { return; }
  if (auto label = viewWithTag(kPlaceholderTag)) { label->setAlpha(text().empty() ? 1 : 0); }
}

void UIPlaceHolderTextView::draw(const ui::Rect& rect) {
  if (!placeholder_.empty()) {
    if (!placeHolderLabel_) {
      // Eight points are left free on either side: a 300-point view gives a 284-point label. The
      // height comes from sizeToFit below.
      placeHolderLabel_ = ui::Label::create(ui::Rect(8, 8, bounds().width() - 16, 0));
      placeHolderLabel_->setLineBreakMode(ui::LineBreakMode::wordWrap);
      placeHolderLabel_->setNumberOfLines(0);
      placeHolderLabel_->setFont(font());
      placeHolderLabel_->setBackgroundColor(ui::Color::clear());
      placeHolderLabel_->setTextColor(placeholderColor_);
      // Hidden at first; the check at the end of draw shows it only when there is no text.
      placeHolderLabel_->setAlpha(0);
      placeHolderLabel_->setTag(kPlaceholderTag);
      addSubview(placeHolderLabel_);
    }
    placeHolderLabel_->setText(placeholder_);
    placeHolderLabel_->sizeToFit();
    sendSubviewToBack(placeHolderLabel_);
  }
  if (text().empty() && !placeholder_.empty()) {
    if (auto label = viewWithTag(kPlaceholderTag)) { label->setAlpha(1); }
  }
  ui::TextView::draw(rect);
}
