/*
 * Shows one string as table rows, each a slice of text_ kept in pieces_ as a byte range and a
 * measured height. Loading the view builds the table and appends pieces until they run a screen
 * past the visible one; scrolling later posts the same fill to the main run loop. The data source
 * answers straight from pieces_, so a piece must be stored there before the table is told of its
 * row. Each piece begins where the one before it ended, and rows already laid out keep their index
 * and height.
 */
#include "Chat/ChatFullTextViewController.hpp"

#include "Chat/ChatLongText.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TableViewCell.hpp"

#include <cmath>

namespace {

constexpr const char* kPieceCellIdentifier = "ChatFullTextPiece";
constexpr int kPieceLabelTag = 1;
constexpr double kPieceFontSize = 15;

}  // namespace

std::shared_ptr<ChatFullTextViewController> ChatFullTextViewController::create(std::string text) {
  return std::shared_ptr<ChatFullTextViewController>(new ChatFullTextViewController(std::move(text)));
}

ChatFullTextViewController::~ChatFullTextViewController() {
  // Null when the view was never loaded; otherwise the table may outlive this object through
  // tableView(), so it must stop calling back.
  if (tableView_) {
    tableView_->setDelegate({});
    tableView_->setDataSource({});
  }
}

std::string_view ChatFullTextViewController::pieceAt(size_t index) const {
  if (index >= pieces_.size()) { return {}; }
  const Piece& piece = pieces_[index];
  // The view points into text_, so it is valid only while this controller lives.
  return std::string_view(text_).substr(piece.begin, piece.end - piece.begin);
}

std::shared_ptr<ui::Label> ChatFullTextViewController::makeLabel(double width) {
  auto label = ui::Label::create(ui::Rect(kMargin, 0, width, 0));
  label->setNumberOfLines(0);
  label->setLineBreakMode(ui::LineBreakMode::wordWrap);
  label->setFont(ui::Font::system(kPieceFontSize));
  label->setBackgroundColor(ui::Color::clear());
  return label;
}

void ChatFullTextViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(base::Bundle::localizedString("message.fullText"));
  setEdgesForExtendedLayout(0);
  view()->setBackgroundColor(ui::Color::white());
  auto self = base::weakSelf(this).lock();
  tableView_ = ui::TableView::create(view()->bounds(), ui::TableViewStyle::plain);
  tableView_->setAutoresizingMask(ui::Autoresizing::kFlexibleWidth | ui::Autoresizing::kFlexibleHeight);
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
  tableView_->setTableFooterView(ui::View::create(ui::Rect()));
  tableView_->setAccessibilityIdentifier("fullTextTable");
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  view()->addSubview(tableView_);
  tableView_->reloadData();  // loaded empty: the pieces then join as inserted rows
  fillTwoScreens();
}

bool ChatFullTextViewController::nearTheEnd() const {
  // The first height reaches the bottom of the visible screen, the second looks one screen ahead:
  // at offset 0 and height 600, content of 1100 counts as near the end and 1300 does not.
  const double bottom = tableView_->contentOffset().y + 2 * tableView_->bounds().height();
  return bottom >= tableView_->contentSize().height;
}

// contentSize() is read again after each insertion, which is what stops the loop before the text
// ends. An empty text still gets one piece, 0 to 0, since isComplete() stays false while pieces_
// is empty.
void ChatFullTextViewController::fillTwoScreens() {
  // Short pieces (few characters to a line) may not fill a screen: there would be
  // nothing to scroll for the next one.
  while (!isComplete() && nearTheEnd()) { showNextPiece(); }
}

void ChatFullTextViewController::showNextPiece() {
  Piece piece;
  piece.begin = pieces_.empty() ? 0 : pieces_.back().end;
  piece.end = ChatLongText::pieceEnd(text_, piece.begin);
  auto label = makeLabel(tableView_->bounds().width() - 2 * kMargin);
  label->setText(std::string(text_, piece.begin, piece.end - piece.begin));
  // The label is 24 points narrower than the table and the row 24 taller than the text: text
  // measured at 180 makes a row of 204, and cellForRowAtIndexPath() takes the 24 off again.
  piece.height = label->sizeThatFits(ui::Size(label->frame().width(), 0)).height + 2 * kMargin;
  pieces_.push_back(piece);
  tableView_->insertRowsAtIndexPaths({ui::IndexPath::forRow(static_cast<int>(pieces_.size()) - 1, 0)},
                                     ui::TableViewRowAnimation::none);
}

int ChatFullTextViewController::numberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(pieces_.size());
}

std::shared_ptr<ui::TableViewCell> ChatFullTextViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                     const ui::IndexPath& indexPath) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(kPieceCellIdentifier);
  if (!cell) {
    cell = ui::TableViewCell::create(ui::TableViewCellStyle::defaultStyle, kPieceCellIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::none);
    auto label = makeLabel(tableView.bounds().width() - 2 * kMargin);
    label->setTag(kPieceLabelTag);
    cell->contentView()->addSubview(label);
  }
  // Looked up by tag so that new and reused cells take the same path.
  auto label = std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(kPieceLabelTag));
  const auto row = static_cast<size_t>(indexPath.row);
  if (label && row < pieces_.size()) {
    label->setText(std::string(pieceAt(row)));
    label->setFrame(ui::Rect(kMargin, kMargin, label->frame().width(), pieces_[row].height - 2 * kMargin));
  }
  return cell;
}

double ChatFullTextViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  const auto row = static_cast<size_t>(indexPath.row);
  return row < pieces_.size() ? pieces_[row].height : 0;
}

void ChatFullTextViewController::scrollViewDidScroll(ui::ScrollView&) {
  if (fillPending_ || isComplete() || !nearTheEnd()) { return; }
  // Not inside the table's own scroll report: the rows change on the next turn.
  fillPending_ = true;
  base::RunLoop::main().post([weak = base::weakSelf(this)] {
    auto self = weak.lock();
    if (!self) { return; }
    // Cleared before the fill, so a scroll reported while rows are inserted can ask for another.
    self->fillPending_ = false;
    self->fillTwoScreens();
  });
}
