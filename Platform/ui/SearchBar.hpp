#pragma once

#include "Platform/ui/Color.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/TextField.hpp"
#include "Platform/ui/View.hpp"

#include <memory>
#include <string>

namespace ui {

class SearchBar;

/// What a search bar tells its delegate; the defaults allow everything.
class SearchBarDelegate {
 public:
  virtual ~SearchBarDelegate() = default;
  virtual bool searchBarShouldBeginEditing(SearchBar& bar) {
    (void)bar;
    return true;
  }
  virtual void searchBarTextDidBeginEditing(SearchBar& bar) { (void)bar; }
  virtual void searchBarTextDidEndEditing(SearchBar& bar) { (void)bar; }
  virtual void searchBarTextDidChange(SearchBar& bar, const std::string& text) {
    (void)bar;
    (void)text;
  }
  virtual void searchBarSearchButtonClicked(SearchBar& bar) { (void)bar; }
};

/// A search field on a bar: a rounded text field inset in the bar's bounds. Typing
/// reports each change of the text to the delegate (and to a search display controller
/// that watches the bar); the return key ends editing.
class SearchBar : public View, public TextFieldDelegate {
 public:
  static constexpr double kFieldInset = 8;

  static std::shared_ptr<SearchBar> create(const Rect& frame = {});

  static constexpr base::ClassInfo kClass{"SearchBar", &View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::shared_ptr<TextField>& textField() const { return field_; }
  const std::string& text() const { return field_->text(); }
  // From code: no change is reported, as with a text field.
  void setText(std::string text) { field_->setText(std::move(text)); }
  const std::string& placeholder() const { return field_->placeholder(); }
  void setPlaceholder(std::string placeholder) { field_->setPlaceholder(std::move(placeholder)); }
  const ImagePtr& backgroundImage() const { return backgroundImage_; }
  void setBackgroundImage(ImagePtr image) { backgroundImage_ = std::move(image); }
  const Color& tintColor() const { return tint_; }
  void setTintColor(const Color& color) { tint_ = color; }
  ReturnKeyType returnKeyType() const { return field_->returnKeyType(); }
  void setReturnKeyType(ReturnKeyType type) { field_->setReturnKeyType(type); }

  std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }
  // A second listener for the search display controller, told after the delegate.
  void setController(std::weak_ptr<SearchBarDelegate> controller) { controller_ = std::move(controller); }

  void layoutSubviews() override;
  void renderContent(ImageContext& context) const override;

  // TextFieldDelegate.
  bool textFieldShouldBeginEditing(TextField& field) override;
  void textFieldDidBeginEditing(TextField& field) override;
  void textFieldDidEndEditing(TextField& field) override;
  bool textFieldShouldReturn(TextField& field) override;

 protected:
  explicit SearchBar(const Rect& frame);
  // What create does after construction (subclasses' factories call it): adds the field
  // and listens to it.
  static void setUp(const std::shared_ptr<SearchBar>& bar);

 private:
  void editingChanged();
  template <class F>
  void tell(F&& f);

  std::shared_ptr<TextField> field_;
  ImagePtr backgroundImage_;
  Color tint_ = Color::fromRGB(0, 122, 255);
  std::weak_ptr<SearchBarDelegate> delegate_;
  std::weak_ptr<SearchBarDelegate> controller_;
};

}  // namespace ui
