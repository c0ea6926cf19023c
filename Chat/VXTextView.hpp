#pragma once

#include "Platform/base/ObserverList.hpp"
#include "Platform/ui/TextView.hpp"

#include <memory>
#include <string>

namespace base {
struct Notification;
}  // namespace base

/// A text view that shows its placeholder as its own text, in the placeholder colour,
/// while nothing is typed: editing clears it, ending an edit with no text puts it back.
/// `text()` never answers the placeholder. Part of the chat input kit; no screen uses it.
class VXTextView : public ui::TextView {
 public:
  // initWithFrame:
  static std::shared_ptr<VXTextView> create(const ui::Rect& frame = {});

  static constexpr base::ClassInfo kClass{"VXTextView", &ui::TextView::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // The typed text: "" while the placeholder shows.
  std::string text() const;
  // Shows the text in the content colour; an empty text is ignored.
  void setText(const std::string& text);
  // The shown colour, remembered as the colour of typed text.
  void setTextColor(const ui::Color& color);

  const std::string& placeholder() const { return placeholder_; }
  // Stores the placeholder and shows it when there is no text.
  void setPlaceholder(const std::string& placeholder);
  const ui::Color& placeholderColor() const { return placeholderColor_; }
  // Only stored; it shows from the next time the placeholder is put back.
  void setPlaceholderColor(const ui::Color& color) { placeholderColor_ = color; }

  // The handlers of the text view's own begin- and end-editing notifications.
  void startEditing(const base::Notification& notification);
  void finishEditing(const base::Notification& notification);

 protected:
  explicit VXTextView(const ui::Rect& frame);

 private:
  bool isShowingPlaceholder() const;
  void observeEditing();

  std::string placeholder_;
  ui::Color placeholderColor_ = ui::Color::lightGray();
  ui::Color contentColor_ = ui::Color::black();
  base::Subscription beginEditing_;
  base::Subscription endEditing_;
};
