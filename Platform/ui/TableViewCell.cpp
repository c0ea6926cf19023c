/*
 * Builds, lays out and draws one table row, and turns touches on it into calls on its table. State
 * setters store a flag and ask for layout or redraw; layoutSubviews then places the content view,
 * accessory and delete button, and renderContent paints what is not a subview: selection grey,
 * editing control, accessory glyph and separator. Layout and drawing work out the same offsets
 * separately, so a change to one needs the matching change in the other. The table is found
 * through the superview, and the cell does not know its own row, so selecting and deleting are
 * left to the table.
 */
#include "Platform/ui/TableViewCell.hpp"

#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/PanGestureRecognizer.hpp"
#include "Platform/ui/TableView.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Right edge of the text column in the value2 style, measured from the content view's left edge;
// the detail column starts 6 points after it.
constexpr double kValue2TextWidth = 91;

Color selectionGray() {
  return Color::fromRGB(217, 217, 217);
}
Color accessoryGray() {
  return Color::fromRGB(199, 199, 204);
}
Color deleteRed() {
  return Color::fromRGB(255, 59, 48);
}
Color insertGreen() {
  return Color::fromRGB(76, 217, 100);
}

// The clear background lets the selection grey, which the cell paints beneath its subviews, show
// through the text.
std::shared_ptr<Label> makeLabel(const Font& font, const Color& color) {
  auto label = Label::create();
  label->setFont(font);
  label->setTextColor(color);
  label->setBackgroundColor(Color::clear());
  return label;
}

// A missing or empty label measures zero, so the layout arithmetic can add it in without asking
// whether the style has a detail label.
Size fitted(const std::shared_ptr<Label>& label) {
  if (!label || label->text().empty()) { return {}; }
  return label->sizeThatFits({0, 0});
}

}  // namespace

std::shared_ptr<TableViewCellContentView> TableViewCellContentView::create(const Rect& frame) {
  return std::shared_ptr<TableViewCellContentView>(new TableViewCellContentView(frame));
}

// Two steps, because the content view can be inserted only once a shared_ptr owns the cell, which
// is not yet so inside the constructor.
std::shared_ptr<TableViewCell> TableViewCell::create(TableViewCellStyle style, std::string reuseIdentifier) {
  auto cell = std::shared_ptr<TableViewCell>(new TableViewCell(style, std::move(reuseIdentifier)));
  cell->installContentView();
  return cell;
}

// Builds the content view and its labels but leaves the content view unattached;
// installContentView does that later. detailTextLabel_ stays null in the default style.
TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, kDefaultHeight)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
  setBackgroundColor(Color::white());
  contentView_ = TableViewCellContentView::create(Rect(0, 0, 320, kDefaultHeight));
  contentView_->setBackgroundColor(Color::clear());
  imageView_ = ImageView::create();
  contentView_->addSubview(imageView_);
  switch (style_) {
    case TableViewCellStyle::defaultStyle:
      textLabel_ = makeLabel(Font::system(17), Color::black());
      break;
    case TableViewCellStyle::value1:
      textLabel_ = makeLabel(Font::system(17), Color::black());
      detailTextLabel_ = makeLabel(Font::system(17), Color::systemGray());
      detailTextLabel_->setTextAlignment(TextAlignment::right);
      break;
    case TableViewCellStyle::value2:
      textLabel_ = makeLabel(Font::boldSystem(12), Color::fromRGB(0, 122, 255));
      textLabel_->setTextAlignment(TextAlignment::right);
      detailTextLabel_ = makeLabel(Font::system(15), Color::black());
      break;
    case TableViewCellStyle::subtitle:
      textLabel_ = makeLabel(Font::system(17), Color::black());
      detailTextLabel_ = makeLabel(Font::system(12), Color::black());
      break;
  }
  contentView_->addSubview(textLabel_);
  if (detailTextLabel_) { contentView_->addSubview(detailTextLabel_); }
}

// Attaches the content view once, and does nothing while no shared_ptr owns the cell. Accessors,
// layout and hit testing all call it, so a cell whose creator did not install the content view
// gets it at first use.
void TableViewCell::installContentView() {
  if (contentInstalled_ || weak_from_this().expired()) { return; }
  contentInstalled_ = true;
  // The content goes above whichever backgrounds are already subviews: index 0 with none, 1 with
  // one, 2 with both.
  size_t index = 0;
  if (backgroundView_ && backgroundView_->superview().get() == this) { ++index; }
  if (selectedBackgroundView_ && selectedBackgroundView_->superview().get() == this) { ++index; }
  insertSubview(contentView_, index);
}

std::shared_ptr<View> TableViewCell::contentView() {
  installContentView();
  return contentView_;
}

std::shared_ptr<Label> TableViewCell::textLabel() {
  installContentView();
  return textLabel_;
}

// Null in the default style, so callers must check before setting a detail text.
std::shared_ptr<Label> TableViewCell::detailTextLabel() {
  installContentView();
  return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
  installContentView();
  return imageView_;
}

void TableViewCell::didMoveToSuperview() {
  View::didMoveToSuperview();
  installContentView();
}

std::shared_ptr<View> TableViewCell::hitTest(Point point, const Event* event) {
  installContentView();
  return View::hitTest(point, event);
}

// Null unless the direct superview is a table, as for a cell waiting in the pool; callers must
// handle that.
std::shared_ptr<TableView> TableViewCell::tableView() const {
  return std::dynamic_pointer_cast<TableView>(superview());
}

// Clears only the delete button, highlight, selection and touch tracking. Texts, image, accessory
// and editing state survive, so whoever fills the cell must set or clear them for the new row.
void TableViewCell::prepareForReuse() {
  hideDeleteConfirmation();
  setHighlighted(false, false);
  setSelected(false, false);
  touchDown_ = false;
}

// ---- parts

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
  if (backgroundView_ == view) { return; }
  // The superview check leaves the old view alone if it has meanwhile been moved to another
  // parent.
  if (backgroundView_ && backgroundView_->superview().get() == this) { backgroundView_->removeFromSuperview(); }
  backgroundView_ = std::move(view);
  if (backgroundView_ && !weak_from_this().expired()) {
    insertSubview(backgroundView_, 0);
    setNeedsLayout();
  }
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
  if (selectedBackgroundView_ == view) { return; }
  if (selectedBackgroundView_ && selectedBackgroundView_->superview().get() == this) {
    selectedBackgroundView_->removeFromSuperview();
  }
  selectedBackgroundView_ = std::move(view);
  if (selectedBackgroundView_ && !weak_from_this().expired()) {
    // Keeps the stacking order of background, selected background, content: index 1 when a
    // background view is in place, otherwise 0.
    size_t index = backgroundView_ && backgroundView_->superview().get() == this ? 1 : 0;
    insertSubview(selectedBackgroundView_, index);
    selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
    setNeedsLayout();
  }
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
  accessoryType_ = type;
  setNeedsLayout();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
  if (accessoryView_ == view) { return; }
  if (accessoryView_ && accessoryView_->superview().get() == this) { accessoryView_->removeFromSuperview(); }
  accessoryView_ = std::move(view);
  // The accessory is a child of the cell, not of the content view, so layoutSubviews has to
  // position it and slide it separately.
  if (accessoryView_ && !weak_from_this().expired()) { addSubview(accessoryView_); }
  setNeedsLayout();
}

// ---- states

void TableViewCell::refreshLabelHighlight() {
  // With selection style none the cell still records being selected or highlighted, but its
  // labels, image and selected background keep their normal look.
  bool lit = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::none;
  if (textLabel_) { textLabel_->setHighlighted(lit); }
  if (detailTextLabel_) { detailTextLabel_->setHighlighted(lit); }
  if (imageView_) { imageView_->setHighlighted(lit); }
  if (selectedBackgroundView_) { selectedBackgroundView_->setHidden(!lit); }
}

// Changes only the look of the cell; the table's list of selected rows is not touched. The redraw
// is needed because renderContent paints the grey fill and the multiple-selection tick from this
// flag.
void TableViewCell::setSelected(bool selected, bool animated) {
  (void)animated;
  selected_ = selected;
  refreshLabelHighlight();
  setNeedsDisplay();
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
  (void)animated;
  highlighted_ = highlighted;
  refreshLabelHighlight();
  setNeedsDisplay();
}

void TableViewCell::setEditing(bool editing, bool animated) {
  (void)animated;
  if (editing_ == editing) { return; }
  editing_ = editing;
  // Entering editing mode removes the delete button, so the editing control and the button do not
  // share the row.
  if (editing) { hideDeleteConfirmation(); }
  setNeedsLayout();
  layoutIfNeeded();
}

void TableViewCell::setEditingStyleFromTable(TableViewCellEditingStyle style, bool indents) {
  if (editingStyle_ == style && indentsWhileEditing_ == indents) { return; }
  editingStyle_ = style;
  indentsWhileEditing_ = indents;
  setNeedsLayout();
}

// The button's existence is itself the state: layout and drawing test deleteButton_ to decide
// whether the row has slid left. Calling this again while the button shows only changes its title.
void TableViewCell::showDeleteConfirmation(const std::string& title) {
  if (!deleteButton_) {
    deleteButton_ = Button::create();
    deleteButton_->setBackgroundColor(deleteRed());
    deleteButton_->setTitleColor(Color::white());
    deleteButton_->titleLabel()->setFont(Font::system(17));
    auto me = std::static_pointer_cast<TableViewCell>(self());
    deleteButton_->addTarget(me, "deleteConfirmationTapped", &TableViewCell::deleteButtonTapped,
                             ControlEvent::kTouchUpInside);
    addSubview(deleteButton_);
  }
  deleteButton_->setTitle(title);
  setNeedsLayout();
  layoutIfNeeded();
}

void TableViewCell::hideDeleteConfirmation() {
  if (!deleteButton_) { return; }
  // The member is emptied before the button leaves the view tree, so code run by the removal
  // already sees a row without a delete button.
  auto button = std::move(deleteButton_);
  deleteButton_.reset();
  button->removeFromSuperview();
  setNeedsLayout();
}

void TableViewCell::deleteButtonTapped() {
  // The table remembers which row shows its button, so no index path is passed. A cell outside a
  // table ignores the tap.
  if (auto table = tableView()) { table->commitDeleteConfirmation(); }
}

// ---- layout

double TableViewCell::accessoryWidth() const {
  // Width taken from the content on the right. Editing hides accessories and so reserves nothing;
  // otherwise a custom view wins over the accessory type.
  if (editing_) { return 0; }
  // The view sits kMargin in from the right edge, so the extra 3 points are the gap between it and
  // the content.
  if (accessoryView_) { return accessoryView_->frame().width() + kMargin + 3; }
  switch (accessoryType_) {
    case TableViewCellAccessoryType::none:
      return 0;
    case TableViewCellAccessoryType::disclosureIndicator:
      return 33;
    case TableViewCellAccessoryType::checkmark:
      return 39;
    case TableViewCellAccessoryType::detailButton:
      return 48;
    case TableViewCellAccessoryType::detailDisclosureButton:
      return 67;
  }
  return 0;
}

void TableViewCell::layoutSubviews() {
  installContentView();
  Rect b = bounds();
  double separator = 0;
  if (auto table = tableView(); table && table->separatorStyle() != TableViewCellSeparatorStyle::none) {
    // One device pixel, kept free at the bottom for the separator: at scale 2 a 44-point row
    // leaves 43.5 for the content.
    separator = 1 / View::contentScale();
  }
  double height = std::max(0.0, b.height() - separator);
  // renderContent tests the same condition before drawing the control; if the two differ, the
  // control overlaps the content or leaves an empty indent.
  bool showsControl = editing_ && editingStyle_ != TableViewCellEditingStyle::none && indentsWhileEditing_;
  double left = showsControl ? kEditingControlWidth : 0;
  double right = deleteButton_ ? kDeleteButtonWidth : accessoryWidth();
  double shift = deleteButton_ ? -kDeleteButtonWidth : 0;  // the content slides left under the button
  // A 320-point row with a disclosure indicator gives the content 320 - 33 = 287. While the delete
  // button shows, the accessory width is not subtracted: the content is 320 wide and starts
  // kDeleteButtonWidth left of the edge.
  double width = std::max(0.0, b.width() - left - (deleteButton_ ? 0 : right));
  contentView_->setFrame(Rect(left + shift, 0, width, height));
  // Both backgrounds fill the whole bounds, separator strip included, and do not slide with the
  // content.
  if (backgroundView_) { backgroundView_->setFrame(b); }
  if (selectedBackgroundView_) { selectedBackgroundView_->setFrame(b); }
  if (accessoryView_) {
    Size s = accessoryView_->frame().size;
    accessoryView_->setFrame(Rect(b.width() - kMargin - s.width + shift, (height - s.height) / 2, s.width, s.height));
    accessoryView_->setHidden(editing_);
  }
  if (deleteButton_) { deleteButton_->setFrame(Rect(b.width() - kDeleteButtonWidth, 0, kDeleteButtonWidth, height)); }
  // Labels are placed in content view coordinates, so they need no correction for the indent or
  // the slide.
  layoutLabels({width, height});
}

void TableViewCell::layoutLabels(Size area) {
  double x = kMargin;
  if (auto image = imageView_->image()) {
    Size s = image->size();
    // Tall images shrink to the row height and keep their proportions; small ones are not
    // enlarged. A 100 by 88 image in a 44-point area becomes 50 by 44.
    if (s.height > area.height && s.height > 0) { s = {s.width * area.height / s.height, area.height}; }
    imageView_->setFrame(Rect(kMargin, (area.height - s.height) / 2, s.width, s.height));
    x = kMargin + s.width + kMargin;
  } else {
    imageView_->setFrame(Rect(0, 0, 0, 0));
  }
  double available = std::max(0.0, area.width - x - kMargin);
  Size text = fitted(textLabel_);
  Size detail = fitted(detailTextLabel_);
  switch (style_) {
    case TableViewCellStyle::defaultStyle:
      textLabel_->setFrame(Rect(x, 0, available, area.height));
      break;
    // The detail takes its width first and the text gets the rest, less an 8-point gap. With 200
    // available and a detail of 150, the text gets at most 42; with an empty detail the gap goes
    // too and it may use all 200.
    case TableViewCellStyle::value1: {
      double dw = std::min(detail.width, available);
      double dx = area.width - kMargin - dw;
      detailTextLabel_->setFrame(Rect(dx, (area.height - detail.height) / 2, dw, detail.height));
      double tw = std::min(text.width, std::max(0.0, dx - x - (dw > 0 ? 8 : 0)));
      textLabel_->setFrame(Rect(x, (area.height - text.height) / 2, tw, text.height));
      break;
    }
    case TableViewCellStyle::value2: {
      textLabel_->setFrame(Rect(x, (area.height - text.height) / 2, kValue2TextWidth - x, text.height));
      // Fixed at 97 whatever the text's length, so details line up from row to row.
      double dx = kValue2TextWidth + 6;
      detailTextLabel_->setFrame(
          Rect(dx, (area.height - detail.height) / 2, std::max(0.0, area.width - dx - kMargin), detail.height));
      break;
    }
    case TableViewCellStyle::subtitle: {
      // Centres the two lines as one block. In a 44-point area with heights 20 and 14 the text
      // starts at 5 and the detail at 25; with no detail the text starts at 12.
      double top = (area.height - text.height - detail.height) / 2;
      textLabel_->setFrame(Rect(x, top, available, text.height));
      detailTextLabel_->setFrame(Rect(x, top + text.height, available, detail.height));
      break;
    }
  }
}

// ---- drawing

void TableViewCell::renderContent(ImageContext& context) const {
  Rect b = bounds();
  auto table = tableView();
  bool separatorShown = table && table->separatorStyle() != TableViewCellSeparatorStyle::none;
  double line = 1 / View::contentScale();
  double height = std::max(0.0, b.height() - (separatorShown ? line : 0));
  bool multiple = editing_ && editingStyle_ == TableViewCellEditingStyle::multipleSelection;
  bool lit = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::none;
  // The grey is a fallback: a custom selected background replaces it, and in multiple-selection
  // editing the filled circle marks the row instead.
  if (lit && !selectedBackgroundView_ && !multiple) {
    context.fillRect(Rect(0, 0, b.width(), height), selectionGray());
  }

  double shift = deleteButton_ ? -kDeleteButtonWidth : 0;
  double midY = height / 2;
  if (editing_ && editingStyle_ != TableViewCellEditingStyle::none && indentsWhileEditing_) {
    // With a radius of 11 the circle spans 8 to 30 points from the left edge.
    Point c{19 + shift, midY};
    Rect circle(c.x - 11, c.y - 11, 22, 22);
    context.saveState();
    switch (editingStyle_) {
      case TableViewCellEditingStyle::remove:
        context.beginPath();
        context.addEllipseInRect(circle);
        context.setFillColor(deleteRed());
        context.fillPath();
        context.fillRect(Rect(c.x - 6, c.y - 1, 12, 2), Color::white());
        break;
      case TableViewCellEditingStyle::insert:
        context.beginPath();
        context.addEllipseInRect(circle);
        context.setFillColor(insertGreen());
        context.fillPath();
        context.fillRect(Rect(c.x - 6, c.y - 1, 12, 2), Color::white());
        context.fillRect(Rect(c.x - 1, c.y - 6, 2, 12), Color::white());
        break;
      case TableViewCellEditingStyle::multipleSelection:
        context.beginPath();
        context.addEllipseInRect(circle);
        // Tests selected_ alone, so a finger resting on the row does not fill the circle.
        if (selected_) {
          context.setFillColor(tintColor());
          context.fillPath();
          context.beginPath();
          context.moveTo({c.x - 5, c.y});
          context.addLineTo({c.x - 1.5, c.y + 4});
          context.addLineTo({c.x + 5.5, c.y - 4});
          context.setStrokeColor(Color::white());
          context.setLineWidth(2);
          context.strokePath();
        } else {
          context.setStrokeColor(accessoryGray());
          context.setLineWidth(1);
          context.strokePath();
        }
        break;
      case TableViewCellEditingStyle::none:
        break;
    }
    context.restoreState();
  }

  // Follows accessoryWidth: nothing is drawn in editing mode or when a custom view takes the
  // accessory's place.
  if (!editing_ && !accessoryView_) {
    double right = b.width() - kMargin + shift;
    auto drawChevron = [&] {
      context.beginPath();
      context.moveTo({right - 8, midY - 7});
      context.addLineTo({right - 1, midY});
      context.addLineTo({right - 8, midY + 7});
      context.setStrokeColor(accessoryGray());
      context.setLineWidth(2);
      context.strokePath();
    };
    context.saveState();
    switch (accessoryType_) {
      case TableViewCellAccessoryType::disclosureIndicator:
        drawChevron();
        break;
      case TableViewCellAccessoryType::checkmark:
        context.beginPath();
        context.moveTo({right - 14, midY});
        context.addLineTo({right - 9, midY + 5});
        context.addLineTo({right, midY - 6});
        context.setStrokeColor(tintColor());
        context.setLineWidth(2);
        context.strokePath();
        break;
      case TableViewCellAccessoryType::detailButton:
      case TableViewCellAccessoryType::detailDisclosureButton: {
        // Beside a chevron the circle moves left: it spans right - 41 to right - 19, clear of the
        // chevron that starts at right - 8. Alone, it ends at right.
        double cx = accessoryType_ == TableViewCellAccessoryType::detailButton ? right - 11 : right - 30;
        context.beginPath();
        context.addEllipseInRect(Rect(cx - 11, midY - 11, 22, 22));
        context.setStrokeColor(tintColor());
        context.setLineWidth(1);
        context.strokePath();
        context.fillRect(Rect(cx - 1, midY - 3, 2, 9), tintColor());
        context.fillRect(Rect(cx - 1, midY - 7, 2, 2), tintColor());
        if (accessoryType_ == TableViewCellAccessoryType::detailDisclosureButton) { drawChevron(); }
        break;
      }
      case TableViewCellAccessoryType::none:
        break;
    }
    context.restoreState();
  }

  if (separatorShown) {
    // The cell's own inset, if set, replaces the table's entirely. With the table's default left
    // inset of 15, a 320-point row gets a 305-point line; insets that use up the whole width draw
    // none.
    EdgeInsets inset = separatorInset_ ? *separatorInset_ : table->separatorInset();
    double width = b.width() - inset.left - inset.right;
    if (width > 0) { context.fillRect(Rect(inset.left, b.height() - line, width, line), table->separatorColor()); }
  }
}

// ---- touches

void TableViewCell::touchesBegan(const std::vector<Touch>& touches, const Event& event) {
  auto table = tableView();
  if (!table) {
    View::touchesBegan(touches, event);
    return;
  }
  // Tracking starts before the table is told, so the cell's touch state is complete while the
  // table reacts.
  touchDown_ = true;
  touchStart_ = touches.empty() ? Point{} : touches.front().locationInView(this);
  table->cellTouchBegan(*this);
}

void TableViewCell::touchesMoved(const std::vector<Touch>& touches, const Event& event) {
  if (!tableView()) {
    View::touchesMoved(touches, event);
    return;
  }
  // A finger that travels (a sideways swipe the table does not scroll with) is no tap: the
  // row neither stays highlighted nor is selected when it lifts.
  if (!touchDown_ || touches.empty()) { return; }
  const Point p = touches.front().locationInView(this);
  // Measures the straight distance from the starting point, so a move of 3 across and 4 down
  // counts as 5. Past the limit the touch is dropped for good: moving back does not make it a tap
  // again.
  if (std::hypot(p.x - touchStart_.x, p.y - touchStart_.y) > PanGestureRecognizer::kHysteresis) {
    touchDown_ = false;
    if (highlighted_) { setHighlighted(false, /*animated=*/false); }
  }
}

void TableViewCell::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
  auto table = tableView();
  if (!table) {
    View::touchesEnded(touches, event);
    return;
  }
  // Already false if the finger travelled too far, the touch was cancelled or the cell was
  // prepared for reuse; the lift then selects nothing.
  if (!touchDown_) { return; }
  // Cleared before the call, because selecting can run delegate code that changes the table's
  // rows.
  touchDown_ = false;
  Point p = touches.empty() ? Point{} : touches.front().locationInView(this);
  // The table is told even when the finger lifts outside the row; the last argument lets it tell
  // the two cases apart.
  table->cellTouchEnded(*this, p, bounds().contains(p));
}

void TableViewCell::touchesCancelled(const std::vector<Touch>& touches, const Event& event) {
  if (!tableView()) {
    View::touchesCancelled(touches, event);
    return;
  }
  // Ends the tap without telling the table, so a later lift is ignored; the cell removes the
  // highlight itself.
  touchDown_ = false;
  if (highlighted_) { setHighlighted(false, /*animated=*/false); }
}

}  // namespace ui
