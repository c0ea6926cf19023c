#pragma once

#include "Platform/base/NotificationCenter.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TextView.hpp"

#include <memory>
#include <string>

/// A multi-line text view with a grey placeholder that shows while the text is empty
/// (the wrong-information report, the feedback form, a talk's reply box).
///
/// The placeholder label (tag 999) is made on the first draw with a non-empty
/// placeholder, with the font and placeholder colour of that moment; each later draw
/// sets its text again. Typing anywhere posts the text-changed notification: the view
/// then recomputes the placeholder's alpha from its own text. With an empty placeholder
/// nothing is drawn for it and text changes do nothing. Main thread only.
class UIPlaceHolderTextView : public ui::TextView {
 public:
  static constexpr int kPlaceholderTag = 999;

  // Placeholder "", colour light grey; listens for text changes from now on.
  static std::shared_ptr<UIPlaceHolderTextView> create(const ui::Rect& frame = {});
  // For interface-file factories (SceneRegistry): listens from awakeFromNib on.
  static std::shared_ptr<UIPlaceHolderTextView> createForInterfaceFile(const ui::Rect& frame = {});

  static constexpr base::ClassInfo kClass{"UIPlaceHolderTextView", &ui::TextView::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Placeholder "", colour RGB 220, 220, 223; listens for text changes.
  void awakeFromNib() override;

  // Neither redraws nor touches an existing label.
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
  const ui::Color& placeholderColor() const { return placeholderColor_; }
  void setPlaceholderColor(const ui::Color& color) { placeholderColor_ = color; }
  const std::shared_ptr<ui::Label>& placeHolderLabel() const { return placeHolderLabel_; }
  void setPlaceHolderLabel(std::shared_ptr<ui::Label> label) { placeHolderLabel_ = std::move(label); }

  // The text view's own setter, then textChanged. It hides TextView::setText (which is
  // not virtual): callers set the text through this class.
  void setText(std::string text);
  // The placeholder's alpha from the text: 0 with text, 1 without; nothing while the
  // placeholder is empty.
  void textChanged();

  void draw(const ui::Rect& rect) override;

 private:
  explicit UIPlaceHolderTextView(const ui::Rect& frame) : ui::TextView(frame) {}

  void listen();

  std::string placeholder_;
  ui::Color placeholderColor_ = ui::Color::lightGray();
  std::shared_ptr<ui::Label> placeHolderLabel_;
  base::Subscription textChangedToken_;  // dropped with the view
};
