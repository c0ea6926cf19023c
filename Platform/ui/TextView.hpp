#pragma once

#include "Platform/ui/AttributedString.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/TextInput.hpp"
#include "Platform/ui/View.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace ui {

class TextView;

/// What a text view asks and tells its delegate; the defaults allow everything.
class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(TextView& textView) {
    (void)textView;
    return true;
  }
  virtual void textViewDidBeginEditing(TextView& textView) { (void)textView; }
  virtual bool textViewShouldEndEditing(TextView& textView) {
    (void)textView;
    return true;
  }
  virtual void textViewDidEndEditing(TextView& textView) { (void)textView; }
  // Asked before each keystroke changes the text: `range` (UTF-16) is replaced by
  // `text` ("\n" for the return key, "" for a deletion).
  virtual bool shouldChangeTextInRange(TextView& textView, TextRange range, const std::string& text) {
    (void)textView;
    (void)range;
    (void)text;
    return true;
  }
  virtual void textViewDidChange(TextView& textView) { (void)textView; }
  virtual void textViewDidChangeSelection(TextView& textView) { (void)textView; }
};

/// Multi-line editable text. Tapping it gives it the focus (and the keyboard when
/// editable). Typing goes through insertText / deleteBackward, one keystroke at a time;
/// the return key is the keystroke "\n". Each accepted keystroke calls
/// textViewDidChange and posts kTextDidChangeNotification; setting the text from code
/// does neither. Notifications carry the text view as their sender. Text taller than
/// the view scrolls (unless scrolling is off): a drag or the wheel moves it, and typing
/// brings the caret into sight. While editing, the caret is drawn.
class TextView : public View {
 public:
  static constexpr std::string_view kTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
  static constexpr std::string_view kTextDidChangeNotification = "UITextViewTextDidChangeNotification";
  static constexpr std::string_view kTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";

  static std::shared_ptr<TextView> create(const Rect& frame = {});

  static constexpr base::ClassInfo kClass{"TextView", &View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::string& text() const { return text_; }
  // No delegate call, no notification; the caret goes to the end.
  void setText(std::string text);
  const std::optional<AttributedString>& attributedText() const { return attributedText_; }
  void setAttributedText(std::optional<AttributedString> text);
  const Font& font() const { return font_; }
  void setFont(const Font& font) { font_ = font; }
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& color) { textColor_ = color; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
  bool isEditable() const { return editable_; }
  void setEditable(bool editable) { editable_ = editable; }
  bool isSelectable() const { return selectable_; }
  void setSelectable(bool selectable) { selectable_ = selectable; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
  // Space around the text: the inset (top 8, bottom 8) plus 5 points of line padding at
  // each side.
  EdgeInsets textContainerInset() const { return inset_; }
  void setTextContainerInset(EdgeInsets inset) { inset_ = inset; }
  static constexpr double kLineFragmentPadding = 5;

  ReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
  KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType type) { keyboardType_ = type; }

  void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
  bool isEditing() const { return editing_; }
  TextRange selectedRange() const { return selection_; }
  void setSelectedRange(TextRange range);

  // The keyboard's keys; each returns whether the text changed. Ignored unless editable.
  virtual bool insertText(const std::string& text);
  bool deleteBackward();

  // Where the text is drawn: the bounds less the container inset and line padding.
  Rect textRect() const;
  // How far the text is scrolled up (points), and the height of the whole text with its
  // insets. Offsets are kept between 0 and contentHeight() − the view's height.
  double contentOffsetY() const { return offsetY_; }
  void setContentOffsetY(double offset);
  double contentHeight() const;
  // Scrolls so that the caret is in sight.
  void scrollToCaret();
  // Where the caret is, in the view's coordinates (scrolling applied).
  Rect caretRect() const;
  // The text's height in `size.width` plus the insets; the width stays.
  Size sizeThatFits(Size size) const override;
  // A new size keeps the offset within the text (a view grown to hold all of its text
  // shows it from the top) and, while editing, the caret in sight.
  void setFrame(const Rect& frame) override;
  void setBounds(const Rect& bounds) override;

  bool canBecomeFirstResponder() override;
  bool canResignFirstResponder() override;
  bool showsKeyboard() const override { return editable_; }

  // A text view keeps its touches (they do not travel up the chain); lifting the finger
  // inside it gives it the focus.
  void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
  void touchesMoved(const std::vector<Touch>& touches, const Event& event) override;
  void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
  void touchesCancelled(const std::vector<Touch>& touches, const Event& event) override;

  void renderContent(ImageContext& context) const override;

 protected:
  explicit TextView(const Rect& frame);
  void didBecomeFirstResponder() override;
  void didResignFirstResponder(bool forced) override;

 private:
  bool replace(TextRange range, const std::string& text);
  void fitOffsetToSize(Size oldSize);
  void post(std::string_view name);
  AttributedString content() const;

  std::string text_;
  std::optional<AttributedString> attributedText_;
  Font font_ = Font::system(12);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::left;
  bool editable_ = true;
  bool selectable_ = true;
  bool scrollEnabled_ = true;
  EdgeInsets inset_{8, 0, 8, 0};
  ReturnKeyType returnKeyType_ = ReturnKeyType::defaultKey;
  KeyboardType keyboardType_ = KeyboardType::defaultType;
  std::weak_ptr<TextViewDelegate> delegate_;
  bool editing_ = false;
  TextRange selection_;
  double offsetY_ = 0;
  // The drag in progress: where it began and the offset then.
  std::optional<std::pair<Point, double>> drag_;
  bool dragged_ = false;
};

}  // namespace ui
