/*
 * Wraps a text field in a bar and turns the field's delegate calls and editing-changed event into
 * search bar calls. Reports go through tell, first to the delegate and then to the controller,
 * while the question whether editing may begin goes to the delegate alone. Both are held weakly,
 * so either may be gone.
 */
#include "Platform/ui/SearchBar.hpp"

#include "Platform/ui/Action.hpp"
#include "Platform/ui/Control.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/ImageContext.hpp"

namespace ui {

std::shared_ptr<SearchBar> SearchBar::create(const Rect& frame) {
  auto bar = std::shared_ptr<SearchBar>(new SearchBar(frame));
  setUp(bar);
  return bar;
}

void SearchBar::setUp(const std::shared_ptr<SearchBar>& bar) {
  bar->addSubview(bar->field_);
  bar->layoutSubviews();
  bar->field_->setDelegate(bar);
  bar->field_->addTarget(makeTargetAction(std::shared_ptr<const void>(bar), "searchBarEditingChanged",
                                          [weak = std::weak_ptr<SearchBar>(bar)](const std::shared_ptr<base::Object>&) {
                                            // The bar owns the field, so a strong capture in the
                                            // field's target would keep both alive for ever.
                                            if (auto self = weak.lock()) { self->editingChanged(); }
                                          }),
                         ControlEvent::kEditingChanged);
}

SearchBar::SearchBar(const Rect& frame) : View(frame) {
  setBackgroundColor(Color::fromRGB(201, 201, 206));
  field_ = TextField::create();
  field_->setBorderStyle(TextBorderStyle::roundedRect);
  field_->setFont(Font::system(14));
}

void SearchBar::layoutSubviews() {
  View::layoutSubviews();
  // Insets of 8 at the sides and 6 above and below: a 44-point bar holds a 32-point field.
  field_->setFrame(bounds().insetBy(kFieldInset, kFieldInset * 3 / 4));
}

void SearchBar::renderContent(ImageContext& context) const {
  if (backgroundImage_) { context.drawImage(backgroundImage_, bounds()); }
}

template <class F>
void SearchBar::tell(F&& f) {
  if (auto d = delegate()) { f(*d); }
  if (auto c = controller_.lock()) { f(*c); }
}

bool SearchBar::textFieldShouldBeginEditing(TextField& /*field*/) {
  auto d = delegate();
  return !d || d->searchBarShouldBeginEditing(*this);
}

void SearchBar::textFieldDidBeginEditing(TextField& /*field*/) {
  tell([this](SearchBarDelegate& d) { d.searchBarTextDidBeginEditing(*this); });
}

void SearchBar::textFieldDidEndEditing(TextField& /*field*/) {
  tell([this](SearchBarDelegate& d) { d.searchBarTextDidEndEditing(*this); });
}

bool SearchBar::textFieldShouldReturn(TextField& field) {
  tell([this](SearchBarDelegate& d) { d.searchBarSearchButtonClicked(*this); });
  field.resignFirstResponder();
  return false;
}

void SearchBar::editingChanged() {
  // A copy, because text() refers to the field's own string and a delegate calling setText would
  // change what the controller is told next.
  const std::string now = text();
  tell([this, &now](SearchBarDelegate& d) { d.searchBarTextDidChange(*this, now); });
}

}  // namespace ui
