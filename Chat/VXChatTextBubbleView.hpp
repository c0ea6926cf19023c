#pragma once

#include "Chat/VXChatBaseBubbleView.hpp"
#include "Platform/ui/AttributedString.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/LinkDetector.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Label;
}  // namespace ui

/// The bubble of a text message: the text wrapped by characters in at most 200 points,
/// its links underlined in blue; a tap on a link raises kRouterEventTextURLTapEventName
/// with the link's URL. A text too long for a bubble shows its first part, a cut mark and
/// a blue line to read it all, which a tap anywhere off a link asks for
/// (kRouterEventTextFullTapEventName).
class VXChatTextBubbleView : public VXChatBaseBubbleView {
 public:
  static constexpr double kTextMaxWidth = 200;
  static constexpr double kMinBubbleHeight = 40;
  static constexpr const char* kCutMark = "…\n";
  static constexpr const char* kReadFullTextKey = "message.readFullText";

  static std::shared_ptr<VXChatTextBubbleView> create(const ui::Rect& frame = {});

  static constexpr base::ClassInfo kClass{"VXChatTextBubbleView", &VXChatBaseBubbleView::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  static ui::Font textLabelFont();                     // system 14
  static double lineSpacing();                         // 0
  static ui::LineBreakMode textLabelLineBreakModel();  // by characters

  const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
  // The links of the current text.
  const std::vector<ui::LinkDetector::Match>& links() const { return links_; }

  void setModel(std::shared_ptr<MessageModel> model) override;
  // Underlines every link: grey when `index` lies inside it (isIndex), blue otherwise;
  // nothing (the not-found index) leaves them all blue.
  void highlightLinksWithIndex(std::optional<size_t> index);
  // Inside means after the first character and before the end: start < index < start + length.
  static bool isIndex(size_t index, const ui::LinkDetector::Match& range);
  // The caret index of the text under `point` (bubble coordinates), as a tap finds it;
  // nothing outside the bubble, the label or the lines.
  std::optional<size_t> characterIndexAtPoint(ui::Point point) const;

  void bubbleViewPressed(const std::shared_ptr<ui::TapGestureRecognizer>& recognizer) override;
  // What the bubble shows of the model's text: all of it, or the first part, the cut mark
  // and the line to read it all.
  static std::string bubbleText(const MessageModel& model);
  // Text height + 16, measured with the label's font and wrapping.
  static double heightForBubbleWithObject(const MessageModel& model);
  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;

 protected:
  explicit VXChatTextBubbleView(const ui::Rect& frame);
  void setupSubviews() override;

 private:
  // The text's size wrapped in 200 points.
  static ui::Size textSize(const std::string& content);

  std::shared_ptr<ui::Label> textLabel_;
  std::vector<ui::LinkDetector::Match> links_;
};
