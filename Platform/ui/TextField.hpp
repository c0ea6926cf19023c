#pragma once

#include "Platform/ui/AttributedString.hpp"
#include "Platform/ui/Control.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/TextInput.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace ui {

class TextField;

enum class TextBorderStyle { none = 0, line = 1, bezel = 2, roundedRect = 3 };
enum class TextFieldViewMode { never = 0, whileEditing = 1, unlessEditing = 2, always = 3 };

/// What a text field asks and tells its delegate; the defaults allow everything.
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField& field) {
    (void)field;
    return true;
  }
  virtual void textFieldDidBeginEditing(TextField& field) { (void)field; }
  virtual bool textFieldShouldEndEditing(TextField& field) {
    (void)field;
    return true;
  }
  virtual void textFieldDidEndEditing(TextField& field) { (void)field; }
  // Asked before each keystroke changes the text: `range` (UTF-16) is replaced by
  // `replacement` ("" for a deletion).
  virtual bool shouldChangeCharactersInRange(TextField& field, TextRange range, const std::string& replacement) {
    (void)field;
    (void)range;
    (void)replacement;
    return true;
  }
  virtual bool textFieldShouldClear(TextField& field) {
    (void)field;
    return true;
  }
  virtual bool textFieldShouldReturn(TextField& field) {
    (void)field;
    return true;
  }
};

/// One line of editable text. Tapping it (touch up inside) gives it the focus and the
/// keyboard. Typing goes through insertText / deleteBackward, one keystroke at a time,
/// as the keyboard does: the delegate may refuse each change; an accepted one sends
/// editing-changed and posts kTextDidChangeNotification. Setting the text from code
/// does neither. The return key asks textFieldShouldReturn and then sends
/// editing-did-end-on-exit, which closes the keyboard when someone listens for it.
/// Begin and end of editing are reported to the delegate, then as notifications,
/// then as control events. Notifications carry the field as their sender.
class TextField : public Control {
 public:
  static constexpr std::string_view kTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
  static constexpr std::string_view kTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
  static constexpr std::string_view kTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

  static std::shared_ptr<TextField> create(const Rect& frame = {});

  static constexpr base::ClassInfo kClass{"TextField", &Control::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::string& text() const { return text_; }
  // No delegate call, no event, no notification; the caret goes to the end.
  void setText(std::string text);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
  // Grey (199, 199, 205) unless set; screens set it where the original used the key
  // path "_placeholderLabel.textColor".
  const Color& placeholderColor() const { return placeholderColor_; }
  void setPlaceholderColor(const Color& color) { placeholderColor_ = color; }
  const std::optional<AttributedString>& attributedPlaceholder() const { return attributedPlaceholder_; }
  void setAttributedPlaceholder(std::optional<AttributedString> placeholder);

  const Font& font() const { return font_; }
  void setFont(const Font& font) { font_ = font; }
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& color) { textColor_ = color; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
  TextBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(TextBorderStyle style) { borderStyle_ = style; }
  // Drawn stretched over the bounds (cap insets honoured) in place of a border style.
  const ImagePtr& background() const { return background_; }
  void setBackground(ImagePtr image) { background_ = std::move(image); }
  const ImagePtr& disabledBackground() const { return disabledBackground_; }
  void setDisabledBackground(ImagePtr image) { disabledBackground_ = std::move(image); }

  // Side views become subviews placed at the left and right ends, shown by their mode.
  const std::shared_ptr<View>& leftView() const { return leftView_; }
  void setLeftView(std::shared_ptr<View> view);
  TextFieldViewMode leftViewMode() const { return leftViewMode_; }
  void setLeftViewMode(TextFieldViewMode mode);
  const std::shared_ptr<View>& rightView() const { return rightView_; }
  void setRightView(std::shared_ptr<View> view);
  TextFieldViewMode rightViewMode() const { return rightViewMode_; }
  void setRightViewMode(TextFieldViewMode mode);
  TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
  void setClearButtonMode(TextFieldViewMode mode) { clearButtonMode_ = mode; }
  bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
  void setClearsOnBeginEditing(bool clears) { clearsOnBeginEditing_ = clears; }

  ReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
  KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool secure) { secure_ = secure; }
  AutocapitalizationType autocapitalizationType() const { return autocapitalization_; }
  void setAutocapitalizationType(AutocapitalizationType type) { autocapitalization_ = type; }
  AutocorrectionType autocorrectionType() const { return autocorrection_; }
  void setAutocorrectionType(AutocorrectionType type) { autocorrection_ = type; }

  void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
  bool isEditing() const { return editing_; }
  // The selection or caret (UTF-16); typing replaces it.
  TextRange selectedRange() const { return selection_; }
  void setSelectedRange(TextRange range);

  // The keyboard's keys. insertText("\n") is the return key. Each returns whether the
  // text changed.
  bool insertText(const std::string& text);
  bool deleteBackward();
  void pressReturn();
  // The clear button: asks textFieldShouldClear, then empties the text as typing would.
  bool clear();

  // Where things go in `bounds`; override to move them.
  virtual Rect borderRectForBounds(const Rect& bounds) const;
  virtual Rect textRectForBounds(const Rect& bounds) const;
  virtual Rect placeholderRectForBounds(const Rect& bounds) const;
  virtual Rect editingRectForBounds(const Rect& bounds) const;
  virtual Rect clearButtonRectForBounds(const Rect& bounds) const;
  virtual Rect leftViewRectForBounds(const Rect& bounds) const;
  virtual Rect rightViewRectForBounds(const Rect& bounds) const;
  // Draw the text / placeholder into currentContext(); the renderer calls them.
  virtual void drawTextInRect(const Rect& rect) const;
  virtual void drawPlaceholderInRect(const Rect& rect) const;

  bool canBecomeFirstResponder() override;
  bool canResignFirstResponder() override;
  bool showsKeyboard() const override { return true; }

  void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
  void layoutSubviews() override;
  Size sizeThatFits(Size size) const override;
  void renderContent(ImageContext& context) const override;

 protected:
  explicit TextField(const Rect& frame);
  void didBecomeFirstResponder() override;
  void didResignFirstResponder(bool forced) override;

 private:
  bool showsByMode(TextFieldViewMode mode) const;
  bool clearButtonShown() const;
  bool replace(TextRange range, const std::string& replacement);
  void post(std::string_view name);
  std::string displayText() const;

  std::string text_;
  std::string placeholder_;
  Color placeholderColor_ = Color::placeholderGray();
  std::optional<AttributedString> attributedPlaceholder_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::left;
  TextBorderStyle borderStyle_ = TextBorderStyle::none;
  ImagePtr background_;
  ImagePtr disabledBackground_;
  std::shared_ptr<View> leftView_;
  TextFieldViewMode leftViewMode_ = TextFieldViewMode::never;
  std::shared_ptr<View> rightView_;
  TextFieldViewMode rightViewMode_ = TextFieldViewMode::never;
  TextFieldViewMode clearButtonMode_ = TextFieldViewMode::never;
  bool clearsOnBeginEditing_ = false;
  ReturnKeyType returnKeyType_ = ReturnKeyType::defaultKey;
  KeyboardType keyboardType_ = KeyboardType::defaultType;
  bool secure_ = false;
  AutocapitalizationType autocapitalization_ = AutocapitalizationType::sentences;
  AutocorrectionType autocorrection_ = AutocorrectionType::defaultType;
  std::weak_ptr<TextFieldDelegate> delegate_;
  bool editing_ = false;
  TextRange selection_;
};

}  // namespace ui
