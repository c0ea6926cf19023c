/*
 * Implements a one-line text input that draws its own border, text, placeholder, caret and clear
 * button, and keeps the two side views as subviews. Typing and deleting go through replace(),
 * which asks the delegate, changes the text, moves the caret and then tells listeners. Focus
 * changes flip editing_, which decides which side views and clear button show and so how much
 * width the text gets. Text positions are counted in UTF-16 units throughout, and the geometry
 * methods serve layout, drawing and touch handling alike, so these must agree.
 */
#include "Platform/ui/TextField.hpp"

#include "Platform/base/NotificationCenter.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/ui/GraphicsContext.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/KeyboardPanel.hpp"
#include "Platform/ui/TextLayout.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr double kClearButtonSize = 19;
constexpr double kClearButtonMargin = 5;

// Space between the border and the text at the left and right; sizeThatFits() also adds it above
// and below, except in the rounded style.
double textInset(TextBorderStyle style) {
  switch (style) {
    case TextBorderStyle::roundedRect:
      return 7;
    case TextBorderStyle::line:
    case TextBorderStyle::bezel:
      return 2;
    case TextBorderStyle::none:
      return 0;
  }
  return 0;
}

void roundedRectPath(cairo_t* cr, const Rect& r, double radius) {
  // Capped at half the shorter side so that opposite corners cannot overlap: a radius of 5 in a
  // rect 6 high becomes 3.
  radius = std::min({radius, r.width() / 2, r.height() / 2});
  // Starts afresh so no line is drawn from an earlier point; cairo_arc then joins the corners with
  // straight edges.
  cairo_new_sub_path(cr);
  cairo_arc(cr, r.maxX() - radius, r.minY() + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, r.minX() + radius, r.maxY() - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, r.minX() + radius, r.minY() + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// One line of text in `rect`, placed by the alignments; too long a text shows its end
// while editing and its start otherwise, cut at the rect.
// With `caret`, the caret is drawn before that character (UTF-16) of the text.
void drawLine(cairo_t* cr, const AttributedString& text, const Font& font, const Color& color, TextAlignment alignment,
              ContentVerticalAlignment vertical, const Rect& rect, bool showEnd,
              std::optional<size_t> caret = std::nullopt) {
  TextLayout::Options options;
  options.font = font;
  options.color = color;
  options.maxLines = 1;
  options.lineBreakMode = LineBreakMode::clip;
  TextLayout layout(text, options);
  Size size = layout.size();
  double x = rect.minX();
  // Alignment counts only when the text fits. Text 120 wide in a rect from 10 to 110 starts at -10
  // with showEnd, hiding its first 20 points, and otherwise at 10, hiding its last 20.
  if (size.width > rect.width()) {
    if (showEnd) { x = rect.maxX() - size.width; }
  } else if (alignment == TextAlignment::center) {
    x = rect.midX() - size.width / 2;
  } else if (alignment == TextAlignment::right) {
    x = rect.maxX() - size.width;
  }
  double y = rect.midY() - size.height / 2;
  if (vertical == ContentVerticalAlignment::top) { y = rect.minY(); }
  if (vertical == ContentVerticalAlignment::bottom) { y = rect.maxY() - size.height; }
  cairo_save(cr);
  // The caret at the very edge stays in sight.
  const double edge = caret ? 1 : 0;
  cairo_rectangle(cr, rect.x() - edge, rect.y(), rect.width() + 2 * edge, rect.height());
  cairo_clip(cr);
  layout.draw(cr, Point{x, y});
  if (caret) { drawCaret(cr, layout.caretRect(*caret).offsetBy(x, y)); }
  cairo_restore(cr);
}

}  // namespace

std::shared_ptr<TextField> TextField::create(const Rect& frame) {
  return std::shared_ptr<TextField>(new TextField(frame));
}

TextField::TextField(const Rect& frame) : Control(frame) {
  setOpaque(false);
}

// Puts the caret after the last character and drops the selection. Unlike replace(), it neither
// asks the delegate nor sends a change event.
void TextField::setText(std::string text) {
  text_ = std::move(text);
  selection_ = {base::utf16Length(text_), 0};
}

void TextField::setAttributedPlaceholder(std::optional<AttributedString> placeholder) {
  // The plain string is kept as well because drawing tests it for emptiness and sizeThatFits()
  // measures it. It must be read before the next line moves the placeholder away.
  placeholder_ = placeholder ? placeholder->string() : std::string();
  attributedPlaceholder_ = std::move(placeholder);
}

void TextField::setSelectedRange(TextRange range) {
  size_t total = base::utf16Length(text_);
  // The location is clamped first so the unsigned subtraction below cannot wrap. With 5 units of
  // text, {3, 9} becomes {3, 2} and {8, 1} becomes {5, 0}.
  range.location = std::min(range.location, total);
  range.length = std::min(range.length, total - range.location);
  selection_ = range;
}

// Null takes the current view away. The view's own frame size is kept; layoutSubviews() sets its
// position and whether it is hidden.
void TextField::setLeftView(std::shared_ptr<View> view) {
  if (leftView_ == view) { return; }
  if (leftView_) { leftView_->removeFromSuperview(); }
  leftView_ = std::move(view);
  if (leftView_) { addSubview(leftView_); }
  setNeedsLayout();
}

void TextField::setLeftViewMode(TextFieldViewMode mode) {
  leftViewMode_ = mode;
  setNeedsLayout();
}

void TextField::setRightView(std::shared_ptr<View> view) {
  if (rightView_ == view) { return; }
  if (rightView_) { rightView_->removeFromSuperview(); }
  rightView_ = std::move(view);
  if (rightView_) { addSubview(rightView_); }
  setNeedsLayout();
}

void TextField::setRightViewMode(TextFieldViewMode mode) {
  rightViewMode_ = mode;
  setNeedsLayout();
}

// The answer can change with editing_, which is why both focus callbacks ask for a new layout.
bool TextField::showsByMode(TextFieldViewMode mode) const {
  switch (mode) {
    case TextFieldViewMode::never:
      return false;
    case TextFieldViewMode::whileEditing:
      return editing_;
    case TextFieldViewMode::unlessEditing:
      return !editing_;
    case TextFieldViewMode::always:
      return true;
  }
  return false;
}

// The button is no subview: renderContent() paints it and touchesEnded() tests for it, both
// relying on this check.
bool TextField::clearButtonShown() const {
  return !text_.empty() && showsByMode(clearButtonMode_);
}

// ---- geometry

Rect TextField::borderRectForBounds(const Rect& bounds) const {
  return bounds;
}

// Ignores the view mode, so callers check that first. The size comes from the view's frame, which
// layout writes back unchanged.
Rect TextField::leftViewRectForBounds(const Rect& bounds) const {
  if (!leftView_) { return Rect(bounds.minX(), bounds.midY(), 0, 0); }
  Size s = leftView_->frame().size;
  return Rect(bounds.minX(), bounds.midY() - s.height / 2, s.width, s.height);
}

Rect TextField::rightViewRectForBounds(const Rect& bounds) const {
  if (!rightView_) { return Rect(bounds.maxX(), bounds.midY(), 0, 0); }
  Size s = rightView_->frame().size;
  return Rect(bounds.maxX() - s.width, bounds.midY() - s.height / 2, s.width, s.height);
}

// In bounds 200 by 30 without a right view, the button is at x 176, y 5.5; a visible right view 30
// wide moves it to x 146.
Rect TextField::clearButtonRectForBounds(const Rect& bounds) const {
  double right = bounds.maxX() - kClearButtonMargin;
  if (rightView_ && showsByMode(rightViewMode_)) { right -= rightView_->frame().width(); }
  return Rect(right - kClearButtonSize, bounds.midY() - kClearButtonSize / 2, kClearButtonSize, kClearButtonSize);
}

Rect TextField::textRectForBounds(const Rect& bounds) const {
  double inset = textInset(borderStyle_);
  double left = bounds.minX() + inset;
  double right = bounds.maxX() - inset;
  // A side view replaces the inset rather than adding to it: with a left view 20 wide and an inset
  // of 7, text starts at 20.
  if (leftView_ && showsByMode(leftViewMode_)) { left = std::max(left, leftViewRectForBounds(bounds).maxX()); }
  if (rightView_ && showsByMode(rightViewMode_)) { right = std::min(right, rightViewRectForBounds(bounds).minX()); }
  if (clearButtonShown()) { right = std::min(right, clearButtonRectForBounds(bounds).minX() - kClearButtonMargin); }
  // In a rounded field 200 wide showing just the clear button, text runs from 7 to 171, a width of
  // 164. A field too narrow for its parts gets width 0, never a negative one.
  return Rect(left, bounds.minY(), std::max(0.0, right - left), bounds.height());
}

Rect TextField::placeholderRectForBounds(const Rect& bounds) const {
  return textRectForBounds(bounds);
}

Rect TextField::editingRectForBounds(const Rect& bounds) const {
  return textRectForBounds(bounds);
}

void TextField::layoutSubviews() {
  if (leftView_) {
    leftView_->setHidden(!showsByMode(leftViewMode_));
    leftView_->setFrame(leftViewRectForBounds(bounds()));
  }
  if (rightView_) {
    rightView_->setHidden(!showsByMode(rightViewMode_));
    rightView_->setFrame(rightViewRectForBounds(bounds()));
  }
}

Size TextField::sizeThatFits(Size size) const {
  (void)size;
  // The proposed size plays no part; an empty field is measured by its placeholder. In the rounded
  // style, text 50 wide with a line height of 17.2 gives 64 by 30.
  Size text = TextLayout::singleLineSize(text_.empty() ? placeholder_ : text_, font_);
  double inset = textInset(borderStyle_);
  double width = text.width + 2 * inset;
  if (leftView_ && showsByMode(leftViewMode_)) { width += leftView_->frame().width(); }
  if (rightView_ && showsByMode(rightViewMode_)) { width += rightView_->frame().width(); }
  double height = std::ceil(font_.lineHeight()) + (borderStyle_ == TextBorderStyle::roundedRect ? 12 : 2 * inset);
  return {std::ceil(width), height};
}

// ---- focus

bool TextField::canBecomeFirstResponder() {
  // A disabled field refuses without asking the delegate; with no delegate, an enabled one
  // accepts.
  if (!isEnabled()) { return false; }
  auto delegate = delegate_.lock();
  return !delegate || delegate->textFieldShouldBeginEditing(*this);
}

bool TextField::canResignFirstResponder() {
  auto delegate = delegate_.lock();
  return !delegate || delegate->textFieldShouldEndEditing(*this);
}

void TextField::post(std::string_view name) {
  base::NotificationCenter::defaultCenter().postNotificationName(std::string(name), {}, {}, shared_from_this());
}

void TextField::didBecomeFirstResponder() {
  // Keeps the field alive to the end of the method, since a delegate or listener may drop the last
  // other reference to it.
  auto keep = self();
  // State, text and caret are settled before anyone is told, so handlers see the field as already
  // editing. Emptying the text here sends no change event.
  editing_ = true;
  if (clearsOnBeginEditing_) { text_.clear(); }
  selection_ = {base::utf16Length(text_), 0};
  setNeedsLayout();
  if (auto delegate = delegate_.lock()) { delegate->textFieldDidBeginEditing(*this); }
  post(kTextDidBeginEditingNotification);
  sendActionsForControlEvents(ControlEvent::kEditingDidBegin);
}

void TextField::didResignFirstResponder(bool forced) {
  (void)forced;
  auto keep = self();
  editing_ = false;
  setNeedsLayout();
  if (auto delegate = delegate_.lock()) { delegate->textFieldDidEndEditing(*this); }
  post(kTextDidEndEditingNotification);
  sendActionsForControlEvents(ControlEvent::kEditingDidEnd);
}

// ---- typing

bool TextField::replace(TextRange range, const std::string& replacement) {
  auto keep = self();
  size_t total = base::utf16Length(text_);
  // Clamped before the delegate is asked, so it is given a range that lies within the text.
  range.location = std::min(range.location, total);
  range.length = std::min(range.length, total - range.location);
  if (auto delegate = delegate_.lock();
      delegate && !delegate->shouldChangeCharactersInRange(*this, range, replacement)) {
    return false;
  }
  text_ = replaceTextInRange(text_, range, replacement);
  // The caret goes after the new text, before listeners run. Replacing {1, 3} of "hello" with "ey"
  // gives "heyo" and caret 3.
  selection_ = {range.location + base::utf16Length(replacement), 0};
  sendActionsForControlEvents(ControlEvent::kEditingChanged);
  post(kTextDidChangeNotification);
  return true;
}

bool TextField::insertText(const std::string& text) {
  // Just a lone newline acts as the return key; one inside longer text is passed on to replace().
  // The result tells whether the text changed, hence false here.
  if (text == "\n") {
    pressReturn();
    return false;
  }
  // Without this, inserting nothing would delete the selected text.
  if (text.empty()) { return false; }
  return replace(selection_, text);
}

bool TextField::deleteBackward() {
  // A selection is deleted as a whole. Otherwise the character before the caret goes, and at the
  // start of the text nothing happens and the delegate is not asked.
  if (selection_.length > 0) { return replace(selection_, ""); }
  TextRange before = characterRangeBefore(text_, selection_.location);
  if (before.length == 0) { return false; }
  return replace(before, "");
}

void TextField::pressReturn() {
  auto keep = self();
  if (auto delegate = delegate_.lock(); delegate && !delegate->textFieldShouldReturn(*this)) { return; }
  // Read before the actions run, as they may add or remove targets. Return ends editing just when
  // something listens for this event; otherwise the field keeps focus.
  bool listened = (allControlEvents() & ControlEvent::kEditingDidEndOnExit) != 0;
  sendActionsForControlEvents(ControlEvent::kEditingDidEndOnExit);
  if (listened) { resignFirstResponder(); }
}

bool TextField::clear() {
  auto keep = self();
  // The delegate is asked even when the text is already empty; in that case nothing changes and no
  // event follows.
  if (auto delegate = delegate_.lock(); delegate && !delegate->textFieldShouldClear(*this)) { return false; }
  if (text_.empty()) { return false; }
  text_.clear();
  selection_ = {0, 0};
  sendActionsForControlEvents(ControlEvent::kEditingChanged);
  post(kTextDidChangeNotification);
  return true;
}

void TextField::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
  auto keep = self();
  Control::touchesEnded(touches, event);
  if (touches.empty() || !isEnabled()) { return; }
  Point p = touches.front().locationInView(this);
  if (!bounds().contains(p)) { return; }
  // Clears only while editing. In a field not being edited, a tap on a visible clear button falls
  // through and starts editing instead.
  if (editing_ && clearButtonShown() && clearButtonRectForBounds(bounds()).contains(p)) {
    clear();
    return;
  }
  if (!isFirstResponder()) { becomeFirstResponder(); }
}

// ---- drawing

std::string TextField::displayText() const {
  if (!secure_) { return text_; }
  std::string bullets;
  // One bullet per entry from keystrokes(), so the shown string can have fewer UTF-16 units than
  // the text.
  for (size_t i = 0, n = keystrokes(text_).size(); i < n; ++i) { bullets += "\u2022"; }
  return bullets;
}

void TextField::drawTextInRect(const Rect& rect) const {
  ImageContext* context = currentContext();
  if (!context) { return; }
  // While editing, text too long for the rect shows its end, where the caret pass in
  // renderContent() also places it.
  drawLine(context->cairo(), AttributedString(displayText()), font_, textColor_, alignment_, contentVerticalAlignment(),
           rect, editing_);
}

void TextField::drawPlaceholderInRect(const Rect& rect) const {
  ImageContext* context = currentContext();
  if (!context) { return; }
  AttributedString text = attributedPlaceholder_ ? *attributedPlaceholder_ : AttributedString(placeholder_);
  drawLine(context->cairo(), text, font_, placeholderColor_, alignment_, contentVerticalAlignment(), rect, false);
}

void TextField::renderContent(ImageContext& context) const {
  cairo_t* cr = context.cairo();
  Rect border = borderRectForBounds(bounds());
  // A disabled field without its own image falls back to the normal background. An image replaces
  // the drawn border, though the border style still sets the text inset.
  ImagePtr image = !isEnabled() && disabledBackground_ ? disabledBackground_ : background_;
  if (image) {
    context.drawImage(image, border);
  } else if (borderStyle_ == TextBorderStyle::roundedRect) {
    cairo_save(cr);
    // A stroke lies half on each side of its path, so insetting by half the 0.5 line width keeps
    // it within the border rect.
    roundedRectPath(cr, border.insetBy(0.25, 0.25), 5);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
    cairo_restore(cr);
  } else if (borderStyle_ == TextBorderStyle::line || borderStyle_ == TextBorderStyle::bezel) {
    cairo_save(cr);
    Rect r = border.insetBy(0.5, 0.5);
    cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    double grey = borderStyle_ == TextBorderStyle::line ? 0 : 0.5;
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
  }

  Rect textRect = editing_ ? editingRectForBounds(bounds()) : textRectForBounds(bounds());
  if (text_.empty()) {
    if (!placeholder_.empty()) { drawPlaceholderInRect(placeholderRectForBounds(bounds())); }
  } else {
    drawTextInRect(textRect);
  }
  if (editing_ && KeyboardPanel::drawsInput()) {
    // The caret where typing goes, over the text as laid out in the same rect.
    const std::string shown = displayText();
    // The clear colour leaves just the caret visible, and an empty field gets one too. The caret
    // position is capped to the shown string: location 4 over two bullets becomes 2.
    drawLine(cr, AttributedString(shown), font_, Color::clear(), alignment_, contentVerticalAlignment(), textRect, true,
             std::min(selection_.location, base::utf16Length(shown)));
  }

  if (clearButtonShown()) {
    Rect r = clearButtonRectForBounds(bounds());
    cairo_save(cr);
    // The disc has a radius of 7.5, smaller than the 19-point square that takes taps.
    cairo_arc(cr, r.midX(), r.midY(), r.width() / 2 - 2, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.7, 0.7, 0.72);
    cairo_fill(cr);
    // About 3.2, so the white cross spans some 6.3 points and stays well inside the disc.
    double d = r.width() / 6;
    cairo_move_to(cr, r.midX() - d, r.midY() - d);
    cairo_line_to(cr, r.midX() + d, r.midY() + d);
    cairo_move_to(cr, r.midX() + d, r.midY() - d);
    cairo_line_to(cr, r.midX() - d, r.midY() + d);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
}

}  // namespace ui
