/*
 * Shows a message's text, marks its links and turns a tap into a link event or a request for the
 * full text. setModel finds the links and builds the styled string; a later tap is mapped to a
 * caret index through the label's own layout and compared with those stored link ranges. Measuring
 * goes through the same text builder, font and paragraph style as the label, so the row height and
 * the bubble's size follow what is drawn. Text positions are counted in UTF-16 units, not in bytes
 * of the std::string.
 */
#include "Chat/VXChatTextBubbleView.hpp"

#include "Chat/MessageModel.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"
#include "Platform/ui/TextLayout.hpp"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTextBubbleFontSize = 14;
// The bubble is this much wider than its text: arrow, insets and 3 points of slack.
constexpr double kTextBubbleExtraWidth = 24;

// Shared by the label's text and by textSize: a style changed in only one of them would make the
// measured size differ from the drawn text.
ui::ParagraphStyle textBubbleParagraphStyle() {
  ui::ParagraphStyle style;
  style.lineSpacing = VXChatTextBubbleView::lineSpacing();
  style.lineBreakMode = VXChatTextBubbleView::textLabelLineBreakModel();
  return style;
}

}  // namespace

std::shared_ptr<VXChatTextBubbleView> VXChatTextBubbleView::create(const ui::Rect& frame) {
  std::shared_ptr<VXChatTextBubbleView> bubble(new VXChatTextBubbleView(frame));
  // Runs after construction because a virtual call inside a base constructor would not reach a
  // derived class's override.
  bubble->setupSubviews();
  return bubble;
}

VXChatTextBubbleView::VXChatTextBubbleView(const ui::Rect& frame) : VXChatBaseBubbleView(frame) {}

void VXChatTextBubbleView::setupSubviews() {
  VXChatBaseBubbleView::setupSubviews();
  textLabel_ = ui::Label::create();
  textLabel_->setNumberOfLines(0);
  textLabel_->setLineBreakMode(textLabelLineBreakModel());
  textLabel_->setFont(textLabelFont());
  textLabel_->setBackgroundColor(ui::Color::clear());
  // The label takes no touches itself; bubbleViewPressed works out the character from the tap's
  // point.
  textLabel_->setUserInteractionEnabled(false);
  textLabel_->setMultipleTouchEnabled(false);
  addSubview(textLabel_);
}

ui::Font VXChatTextBubbleView::textLabelFont() {
  return ui::Font::system(kTextBubbleFontSize);
}

double VXChatTextBubbleView::lineSpacing() {
  return 0;
}

ui::LineBreakMode VXChatTextBubbleView::textLabelLineBreakModel() {
  return ui::LineBreakMode::charWrap;
}

// The message's own text comes first, so link positions found in bubbleContent() also hold in the
// longer string.
std::string VXChatTextBubbleView::bubbleText(const MessageModel& model) {
  std::string text(model.bubbleContent());
  if (model.isCut()) { text += kCutMark + base::Bundle::localizedString(kReadFullTextKey); }
  return text;
}

// A null model leaves the earlier text and links in place. Otherwise links_ and the label's text
// are replaced together, as the stored ranges are only valid for that text.
void VXChatTextBubbleView::setModel(std::shared_ptr<MessageModel> model) {
  if (!model) { return; }
  VXChatBaseBubbleView::setModel(std::move(model));
  // Links are looked for only in what the bubble shows.
  links_ = ui::LinkDetector::matchesInString(model_->bubbleContent());
  ui::AttributedString text(bubbleText(*model_));
  ui::TextAttributes paragraph;
  paragraph.paragraph = textBubbleParagraphStyle();
  text.addAttributes(0, text.length(), paragraph);
  if (model_->isCut()) {
    ui::TextAttributes readFullText;
    readFullText.color = ui::Color::blue();
    // The blue part starts after the content and the cut mark, which is two UTF-16 units: content
    // of 500 units gives 502. A byte count would be too large, as the mark's ellipsis alone takes
    // three bytes in UTF-8.
    const size_t shown = base::utf16Length(model_->bubbleContent()) + base::utf16Length(kCutMark);
    text.addAttributes(shown, text.length() - shown, readFullText);
  }
  textLabel_->setAttributedText(std::move(text));
  // Needs the new text in the label already, since it restyles a copy of what the label holds.
  highlightLinksWithIndex(std::nullopt);
}

void VXChatTextBubbleView::highlightLinksWithIndex(std::optional<size_t> index) {
  if (!textLabel_->attributedText() || links_.empty()) { return; }
  ui::AttributedString text = *textLabel_->attributedText();
  for (const ui::LinkDetector::Match& link : links_) {
    ui::TextAttributes attributes;
    attributes.underline = true;
    // With an index inside one link, that link turns grey and the others go back to blue, so each
    // call also undoes the previous highlight.
    attributes.color = index && isIndex(*index, link) ? ui::Color::gray() : ui::Color::blue();
    text.addAttributes(link.location, link.length, attributes);
  }
  textLabel_->setAttributedText(std::move(text));
}

bool VXChatTextBubbleView::isIndex(size_t index, const ui::LinkDetector::Match& range) {
  // For a link at 5 with length 10, indexes 6 to 14 are inside; 5 and 15, the carets at its two
  // ends, are not.
  return index > range.location && index < range.location + range.length;
}

std::optional<size_t> VXChatTextBubbleView::characterIndexAtPoint(ui::Point point) const {
  const ui::Rect frame = textLabel_->frame();
  if (!bounds().contains(point) || !frame.contains(point)) { return std::nullopt; }
  // The lines as the label draws them: its own layout, centred vertically in its bounds.
  ui::TextLayout layout = textLabel_->layoutForWidth(frame.width(), frame.height());
  if (layout.lines().empty()) { return std::nullopt; }
  // Text taller than the label starts at its top instead of at a negative offset.
  const double top = std::max(0.0, (frame.height() - layout.size().height) / 2);
  // Walk the lines in flipped coordinates (y up from the label's bottom), as a line
  // layout with origins on the baselines answers, with its whole-point slack.
  const double x = point.x - frame.x();
  // For a label 40 high with text 17 high, top is 11.5; a baseline of 13 puts originY at 15.5.
  // With ascent 13 and descent 4 the line accepts y from 11 to 29, so a tap 20 below the label's
  // top hits it.
  const double y = frame.height() - (point.y - frame.y());
  for (size_t i = 0; i < layout.lines().size(); ++i) {
    const ui::TextLayout::Line& line = layout.lines()[i];
    const double originY = frame.height() - (top + line.baseline);
    const double originX = line.rect.x();
    // Lines run downwards, so a point above this line that no earlier line took cannot belong to a
    // later one.
    if (y > std::ceil(originY + line.ascent)) { return std::nullopt; }
    if (y >= std::floor(originY - line.descent) && x >= originX && x <= originX + line.rect.width()) {
      return layout.caretIndexInLine(i, x - originX);
    }
  }
  return std::nullopt;
}

// Without an index no link can match, so a tap beside the lines still asks for the full text of a
// cut message. For an uncut message a tap off the links raises nothing.
void VXChatTextBubbleView::bubbleViewPressed(const std::shared_ptr<ui::TapGestureRecognizer>& recognizer) {
  if (!recognizer) { return; }
  std::optional<size_t> index = characterIndexAtPoint(recognizer->locationInView(this));
  highlightLinksWithIndex(std::nullopt);
  for (const ui::LinkDetector::Match& link : links_) {
    if (index && isIndex(*index, link)) {
      raiseRouterEvent(kRouterEventTextURLTapEventName, RouterUserInfo{{kRouterEventURLKey, link.url}});
      // Stops here so that a link tap in a cut message does not also raise the full-text event.
      return;
    }
  }
  if (model_ && model_->isCut()) { raiseRouterEvent(kRouterEventTextFullTapEventName); }
}

ui::Size VXChatTextBubbleView::textSize(const std::string& content) {
  ui::AttributedString text(content);
  ui::TextAttributes attributes;
  attributes.font = textLabelFont();
  attributes.paragraph = textBubbleParagraphStyle();
  text.addAttributes(0, text.length(), attributes);
  ui::TextLayout::Options options;
  // The wrapping width is fixed, so a row's height can be computed from the model alone, before a
  // bubble exists.
  options.width = kTextMaxWidth;
  options.font = textLabelFont();
  return ui::TextLayout(text, options).size();
}

double VXChatTextBubbleView::heightForBubbleWithObject(const MessageModel& model) {
  return textSize(bubbleText(model)).height + kBubbleContentInsetHeight;
}

ui::Size VXChatTextBubbleView::sizeThatFits(ui::Size /*size*/) const {
  ui::Size text = textSize(model_ ? bubbleText(*model_) : std::string());
  // Text 100 × 17 gives 124 wide and 33 raised to 40 high; text 200 × 50 gives 224 × 66.
  return {text.width + kTextBubbleExtraWidth, std::max(text.height + kBubbleContentInsetHeight, kMinBubbleHeight)};
}

void VXChatTextBubbleView::layoutSubviews() {
  VXChatBaseBubbleView::layoutSubviews();
  textLabel_->setFrame(contentFrame());
}
