/*
 * Edits, scrolls and draws a block of text whose state is a plain string, an optional styled copy,
 * a selection in UTF-16 units and a vertical scroll offset. No layout is kept: measuring, finding
 * the caret and drawing build a new TextLayout from the current text, so their widths, fonts and
 * wrapping have to match. Keystrokes meet in replace, which asks the delegate, changes the string,
 * moves the caret, scrolls to it and then reports the change. Offset changes pass through
 * setContentOffsetY, which keeps them in range.
 */
#include "Platform/ui/TextView.hpp"

#include "Platform/base/NotificationCenter.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/KeyboardPanel.hpp"
#include "Platform/ui/TextLayout.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// How far a finger moves before a touch is a drag rather than a tap.
constexpr double kDragSlop = 6;

}  // namespace

std::shared_ptr<TextView> TextView::create(const Rect& frame) {
  // Uses new because make_shared cannot reach the protected constructor. The view must be owned by
  // a shared_ptr, as post calls shared_from_this.
  return std::shared_ptr<TextView>(new TextView(frame));
}

TextView::TextView(const Rect& frame) : View(frame) {
  setBackgroundColor(Color::white());
}

void TextView::setText(std::string text) {
  text_ = std::move(text);
  attributedText_.reset();
  selection_ = {base::utf16Length(text_), 0};
}

void TextView::setAttributedText(std::optional<AttributedString> text) {
  // Copied before the move below, which would leave nothing dependable to read. A null text
  // empties both copies.
  text_ = text ? text->string() : std::string();
  attributedText_ = std::move(text);
  selection_ = {base::utf16Length(text_), 0};
}

void TextView::setSelectedRange(TextRange range) {
  size_t total = base::utf16Length(text_);
  // The location is clamped first so that the unsigned subtraction below cannot wrap: with 5 units
  // of text, {4, 10} becomes {4, 1} and {9, 2} becomes {5, 0}.
  range.location = std::min(range.location, total);
  range.length = std::min(range.length, total - range.location);
  selection_ = range;
  if (auto delegate = delegate_.lock()) { delegate->textViewDidChangeSelection(*this); }
}

AttributedString TextView::content() const {
  return attributedText_ ? *attributedText_ : AttributedString(text_);
}

Rect TextView::textRect() const {
  Rect r = bounds().inset(inset_);
  return r.insetBy(kLineFragmentPadding, 0);
}

double TextView::contentHeight() const {
  return sizeThatFits({bounds().width(), 0}).height;
}

void TextView::setContentOffsetY(double offset) {
  // The furthest scroll brings the content's end to the view's bottom: 260 points in a view of 100
  // give 160. Shorter content, or scrolling turned off, gives 0.
  const double most = scrollEnabled_ ? std::max(0.0, contentHeight() - bounds().height()) : 0;
  const double next = std::clamp(offset, 0.0, most);
  if (next == offsetY_) { return; }
  offsetY_ = next;
  setNeedsDisplay();
}

// Lays out with the width, font, alignment and wrapping of renderContent, so that the caret
// matches the drawn text. It stands at the selection's end.
Rect TextView::caretRect() const {
  Rect r = textRect();
  TextLayout::Options options;
  options.width = r.width();
  options.font = font_;
  options.alignment = alignment_;
  options.lineBreakMode = LineBreakMode::wordWrap;
  Rect caret = TextLayout(content(), options).caretRect(selection_.location + selection_.length);
  return caret.offsetBy(r.x(), r.y() - offsetY_);
}

void TextView::scrollToCaret() {
  const Rect caret = caretRect();
  const double top = inset_.top, bottom = bounds().height() - inset_.bottom;
  // The caret already has the offset taken off, so the overshoot is simply added: in a view 100
  // tall with insets of 8, a caret ending at 114 passes 92 by 22, and the offset grows by 22.
  if (caret.maxY() > bottom) {
    setContentOffsetY(offsetY_ + caret.maxY() - bottom);
  } else if (caret.minY() < top) {
    setContentOffsetY(offsetY_ - (top - caret.minY()));
  }
}

void TextView::setFrame(const Rect& frame) {
  // Read before the base class changes the bounds, since fitOffsetToSize compares the old size
  // with the new.
  const Size old = bounds().size;
  View::setFrame(frame);
  fitOffsetToSize(old);
}

void TextView::setBounds(const Rect& bounds) {
  const Size old = this->bounds().size;
  View::setBounds(bounds);
  fitOffsetToSize(old);
}

void TextView::fitOffsetToSize(Size oldSize) {
  if (bounds().size == oldSize) { return; }
  // Typing scrolls to the caret before the owner grows the view to the new height; the
  // offset taken then would leave the first line cut and empty space below the last.
  setContentOffsetY(offsetY_);
  if (editing_) { scrollToCaret(); }
}

Size TextView::sizeThatFits(Size size) const {
  double width = size.width > 0 ? size.width : bounds().width();
  // Mirrors textRect, so that the lines break here as they do when drawn: 200 points without side
  // insets leave 190.
  double textWidth = std::max(0.0, width - inset_.left - inset_.right - 2 * kLineFragmentPadding);
  TextLayout::Options options;
  options.width = textWidth;
  options.font = font_;
  options.lineBreakMode = LineBreakMode::wordWrap;
  // An empty text still measures one line high, which leaves room for the caret.
  double height = text_.empty() ? font_.lineHeight() : TextLayout(content(), options).size().height;
  // Rounded up so that a fractional last line is not cut: 28.4 of text and 16 of insets give 45.
  return {width, std::ceil(height + inset_.top + inset_.bottom)};
}

// ---- focus

bool TextView::canBecomeFirstResponder() {
  if (!editable_) { return false; }
  auto delegate = delegate_.lock();
  return !delegate || delegate->textViewShouldBeginEditing(*this);
}

bool TextView::canResignFirstResponder() {
  auto delegate = delegate_.lock();
  return !delegate || delegate->textViewShouldEndEditing(*this);
}

void TextView::post(std::string_view name) {
  base::NotificationCenter::defaultCenter().postNotificationName(std::string(name), {}, {}, shared_from_this());
}

void TextView::didBecomeFirstResponder() {
  auto keep = self();
  // Set before the scroll and the callbacks, so that they already find the view editing.
  editing_ = true;
  scrollToCaret();
  if (auto delegate = delegate_.lock()) { delegate->textViewDidBeginEditing(*this); }
  post(kTextDidBeginEditingNotification);
}

void TextView::didResignFirstResponder(bool forced) {
  (void)forced;
  auto keep = self();
  editing_ = false;
  if (auto delegate = delegate_.lock()) { delegate->textViewDidEndEditing(*this); }
  post(kTextDidEndEditingNotification);
}

// ---- typing

bool TextView::replace(TextRange range, const std::string& text) {
  if (!editable_) { return false; }
  auto keep = self();
  size_t total = base::utf16Length(text_);
  range.location = std::min(range.location, total);
  range.length = std::min(range.length, total - range.location);
  // The delegate gets the clamped range while the old text is still in place. A refusal returns
  // before anything is changed here.
  if (auto delegate = delegate_.lock(); delegate && !delegate->shouldChangeTextInRange(*this, range, text)) {
    return false;
  }
  text_ = replaceTextInRange(text_, range, text);
  // An edit drops the styling of the whole text; content then falls back to the plain string.
  attributedText_.reset();
  // Must precede scrollToCaret, which reads it. Replacing {1, 1} of "abc" by "xy" puts the caret
  // at 3, behind the new text.
  selection_ = {range.location + base::utf16Length(text), 0};
  scrollToCaret();
  if (auto delegate = delegate_.lock()) { delegate->textViewDidChange(*this); }
  post(kTextDidChangeNotification);
  return true;
}

bool TextView::insertText(const std::string& text) {
  if (text.empty()) { return false; }
  return replace(selection_, text);
}

bool TextView::deleteBackward() {
  // A selection is deleted whole. With only a caret, the character before it goes, and an empty
  // range means there is nothing to delete.
  if (selection_.length > 0) { return replace(selection_, ""); }
  TextRange before = characterRangeBefore(text_, selection_.location);
  if (before.length == 0) { return false; }
  return replace(before, "");
}

// ---- touches

void TextView::touchesBegan(const std::vector<Touch>& touches, const Event& event) {
  (void)event;
  dragged_ = false;
  drag_.reset();
  if (!touches.empty()) { drag_ = std::make_pair(touches.front().locationInView(this), offsetY_); }
}

void TextView::touchesMoved(const std::vector<Touch>& touches, const Event& event) {
  (void)event;
  if (!drag_ || touches.empty()) { return; }
  // The point under the finger is given in the view's scrolled-by-nothing coordinates.
  const double dy = touches.front().locationInView(this).y - drag_->first.y;
  // The slop counts only until it is first passed, so a drag that comes back near its start goes
  // on scrolling.
  if (!dragged_ && std::abs(dy) < kDragSlop) { return; }
  dragged_ = true;
  // Measured from the start of the drag, not from the last move: begun at offset 40, a finger now
  // 30 points higher gives 70.
  setContentOffsetY(drag_->second - dy);
}

void TextView::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
  (void)event;
  drag_.reset();
  // A drag scrolls; only a tap gives the focus.
  if (std::exchange(dragged_, false)) { return; }
  if (touches.empty() || !bounds().contains(touches.front().locationInView(this))) { return; }
  if (!isFirstResponder()) { becomeFirstResponder(); }
}

void TextView::touchesCancelled(const std::vector<Touch>& touches, const Event& event) {
  (void)touches;
  (void)event;
  drag_.reset();
  dragged_ = false;
}

// ---- drawing

void TextView::renderContent(ImageContext& context) const {
  // While editing, an empty text is still laid out, since the caret's place comes from the layout.
  if (text_.empty() && !editing_) { return; }
  Rect r = textRect().offsetBy(0, -offsetY_);
  TextLayout::Options options;
  options.width = r.width();
  options.font = font_;
  options.color = textColor_;
  options.alignment = alignment_;
  options.lineBreakMode = LineBreakMode::wordWrap;
  TextLayout layout(content(), options);
  cairo_t* cr = context.cairo();
  cairo_save(cr);
  // Only the side insets clip, so scrolled lines run on through the top and bottom insets to the
  // view's edges.
  Rect clip = bounds().inset(EdgeInsets{0, inset_.left, 0, inset_.right});
  cairo_rectangle(cr, clip.x(), clip.y(), clip.width(), clip.height());
  cairo_clip(cr);
  layout.draw(cr, r.origin);
  if (editing_ && KeyboardPanel::drawsInput()) {
    drawCaret(cr, layout.caretRect(selection_.location + selection_.length).offsetBy(r.x(), r.y()));
  }
  cairo_restore(cr);
}

}  // namespace ui
