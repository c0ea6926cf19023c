/*
 * Extends the text view with a placeholder and a return key that can be off while there is no
 * text. Both conditions are worked out from the current text when asked, so edits leave no extra
 * state to keep in step.
 */
#include "Platform/kit/ChatInputTextView.hpp"

#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/TextLayout.hpp"

namespace ui {

std::shared_ptr<ChatInputTextView> ChatInputTextView::create(const Rect& frame) {
  return std::shared_ptr<ChatInputTextView>(new ChatInputTextView(frame));
}

ChatInputTextView::ChatInputTextView(const Rect& frame) : TextView(frame) {}

void ChatInputTextView::setPlaceholder(std::string placeholder) {
  placeholder_ = std::move(placeholder);
  setNeedsDisplay();
}

void ChatInputTextView::setPlaceholderColor(const Color& color) {
  placeholderColor_ = color;
  setNeedsDisplay();
}

bool ChatInputTextView::insertText(const std::string& text) {
  // Only a string that is exactly one newline is refused; longer text containing line breaks
  // passes through.
  if (text == "\n" && !isReturnKeyEnabled()) { return false; }
  return TextView::insertText(text);
}

void ChatInputTextView::renderContent(ImageContext& context) const {
  // The base content goes first, so the placeholder is drawn over it.
  TextView::renderContent(context);
  if (!isShowingPlaceholder()) { return; }
  const Rect area = textRect();
  TextLayout::Options options;
  options.width = area.width();
  options.maxHeight = area.height();
  options.alignment = textAlignment();
  options.font = font();
  options.color = placeholderColor_;
  TextLayout(placeholder_, options).draw(context.cairo(), area.origin);
}

}  // namespace ui
