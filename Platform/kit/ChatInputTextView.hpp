#pragma once

#include "Platform/ui/TextView.hpp"

#include <memory>
#include <string>

namespace ui {

/// The chat bar's growing text input: a text view that shows a placeholder in its own
/// colour while it is empty and, with enablesReturnKeyAutomatically, has no return key
/// until there is text (a return pressed on an empty input does nothing). Its owner
/// grows it: sizeThatFits answers the height its text needs at a width.
class ChatInputTextView : public TextView {
 public:
  static std::shared_ptr<ChatInputTextView> create(const Rect& frame = {});

  static constexpr base::ClassInfo kClass{"ChatInputTextView", &TextView::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder);
  const Color& placeholderColor() const { return placeholderColor_; }
  void setPlaceholderColor(const Color& color);
  // Whether the placeholder is drawn now (there is one and no text).
  bool isShowingPlaceholder() const { return !placeholder_.empty() && text().empty(); }

  bool enablesReturnKeyAutomatically() const { return enablesReturnKey_; }
  void setEnablesReturnKeyAutomatically(bool enables) { enablesReturnKey_ = enables; }
  bool isReturnKeyEnabled() const { return !enablesReturnKey_ || !text().empty(); }

  // A return while the return key is off is dropped before the delegate hears of it.
  bool insertText(const std::string& text) override;
  void renderContent(ImageContext& context) const override;

 protected:
  explicit ChatInputTextView(const Rect& frame);

 private:
  std::string placeholder_;
  Color placeholderColor_ = Color::lightGray();
  bool enablesReturnKey_ = false;
};

}  // namespace ui
