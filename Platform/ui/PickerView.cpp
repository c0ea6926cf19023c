/*
 * Shows wheels of rows as labels around a selected row in the middle. Setting a data source or
 * delegate only marks the counts as stale; the next query or layout loads them through
 * ensureLoaded(). Selection changes and reloads go through refresh(), which lays the labels out at
 * once, and layoutSubviews() rebuilds them from rows_ and selected_. A tap ends in spinToRow(),
 * the one path that reports a selection to the delegate. rows_ and selected_ have one entry per
 * component.
 */
#include "Platform/ui/PickerView.hpp"

#include "Platform/ui/ImageContext.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

Color bandLineGray() {
  return Color::fromRGB(200, 199, 204);
}
Color fadedRowGray() {
  return Color::fromRGB(160, 160, 160);
}

}  // namespace

std::shared_ptr<PickerView> PickerView::create(const Rect& frame) {
  Rect f = frame;
  if (f.height() == 0) { f.size.height = kDefaultHeight; }
  return std::shared_ptr<PickerView>(new PickerView(f));
}

PickerView::PickerView(const Rect& frame) : View(frame) {
  setClipsToBounds(true);
}

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  needsLoad_ = true;
  setNeedsLayout();
}

void PickerView::setDelegate(std::weak_ptr<PickerViewDelegate> delegate) {
  delegate_ = std::move(delegate);
  needsLoad_ = true;
  setNeedsLayout();
}

void PickerView::ensureLoaded() {
  if (needsLoad_) { load(); }
}

// Asks for the counts again and keeps old selections where they still fit: row 7 of a wheel that
// now has 5 rows becomes row 4. Without a data source there are no components, and negative counts
// are read as zero.
void PickerView::load() {
  // Cleared first, because refresh() leads to layoutSubviews() and ensureLoaded(), which would
  // otherwise start another load.
  needsLoad_ = false;
  auto source = dataSource();
  int components = source ? std::max(0, source->numberOfComponentsInPickerView(*this)) : 0;
  rows_.assign(static_cast<size_t>(components), 0);
  selected_.resize(static_cast<size_t>(components), 0);
  for (int c = 0; c < components; ++c) {
    int rows = std::max(0, source->numberOfRowsInComponent(*this, c));
    rows_[static_cast<size_t>(c)] = rows;
    auto& selected = selected_[static_cast<size_t>(c)];
    selected = rows == 0 ? 0 : std::clamp(selected, 0, rows - 1);
  }
  refresh();
}

void PickerView::refresh() {
  // True while no shared_ptr owns the picker, as during construction; layout is skipped then.
  if (weak_from_this().expired()) { return; }
  setNeedsLayout();
  layoutIfNeeded();
  setNeedsDisplay();
}

int PickerView::numberOfComponents() {
  ensureLoaded();
  return static_cast<int>(rows_.size());
}

int PickerView::numberOfRowsInComponent(int component) {
  ensureLoaded();
  if (component < 0 || component >= static_cast<int>(rows_.size())) { return 0; }
  return rows_[static_cast<size_t>(component)];
}

void PickerView::reloadAllComponents() {
  load();
}

void PickerView::reloadComponent(int component) {
  ensureLoaded();
  auto source = dataSource();
  if (!source || component < 0 || component >= static_cast<int>(rows_.size())) { return; }
  int rows = std::max(0, source->numberOfRowsInComponent(*this, component));
  rows_[static_cast<size_t>(component)] = rows;
  auto& selected = selected_[static_cast<size_t>(component)];
  selected = rows == 0 ? 0 : std::clamp(selected, 0, rows - 1);
  refresh();
}

int PickerView::selectedRowInComponent(int component) {
  ensureLoaded();
  if (component < 0 || component >= static_cast<int>(rows_.size()) || rows_[static_cast<size_t>(component)] == 0) {
    return -1;
  }
  return selected_[static_cast<size_t>(component)];
}

void PickerView::selectRow(int row, int component, bool animated) {
  (void)animated;
  ensureLoaded();
  if (component < 0 || component >= static_cast<int>(rows_.size())) { return; }
  int rows = rows_[static_cast<size_t>(component)];
  if (rows == 0) { return; }
  selected_[static_cast<size_t>(component)] = std::clamp(row, 0, rows - 1);
  refresh();
}

void PickerView::spinToRow(int row, int component) {
  ensureLoaded();
  if (component < 0 || component >= static_cast<int>(rows_.size()) || rows_[static_cast<size_t>(component)] == 0) {
    return;
  }
  // The delegate may drop the last outside reference to the picker in its callback; this one keeps
  // it alive until the call returns.
  auto keep = weak_from_this().lock();
  selectRow(row, component, /*animated=*/true);
  // Reports the stored row, not the one asked for: asking for row 12 of 10 reports 9. The delegate
  // is told even when the selection stays the same.
  if (auto d = delegate()) { d->didSelectRow(*this, selected_[static_cast<size_t>(component)], component); }
}

std::string PickerView::titleForRow(int row, int component) {
  auto d = delegate();
  return d ? d->titleForRow(*this, row, component) : std::string();
}

void PickerView::setShowsSelectionIndicator(bool shows) {
  showsSelectionIndicator_ = shows;
  setNeedsDisplay();
}

double PickerView::rowHeight(int component) {
  auto d = delegate();
  double height = d ? d->rowHeightForComponent(*this, component) : 32;
  // Heights of 1 or less, and NaN, become 32, so the divisions by the height in layout and in taps
  // never meet zero.
  return height > 1 ? height : 32;
}

Size PickerView::sizeThatFits(Size size) const {
  return {size.width, kDefaultHeight};
}

void PickerView::layoutSubviews() {
  ensureLoaded();
  Rect b = bounds();
  size_t components = rows_.size();
  // The superview holds these labels as well, so dropping them from labels_ alone would leave them
  // on screen.
  for (size_t c = components; c < labels_.size(); ++c) {
    for (auto& label : labels_[c]) { label->removeFromSuperview(); }
  }
  labels_.resize(components);
  if (components == 0) { return; }
  double width = b.width() / static_cast<double>(components);
  for (size_t c = 0; c < components; ++c) {
    int component = static_cast<int>(c);
    double height = rowHeight(component);
    // Kept for renderContent(), which is const and so cannot call rowHeight().
    if (c == 0) { bandHeight_ = height; }
    // Rows needed on each side to fill half the view: 216 points high with 32-point rows gives
    // 3.375, rounded up to 4. With row 10 of 50 selected, rows 6 to 14 get labels.
    int reach = static_cast<int>(std::ceil(b.height() / 2 / height));
    int selected = selected_[c];
    int first = std::max(0, selected - reach);
    int last = std::min(rows_[c] - 1, selected + reach);
    // A component without rows has last = -1 and first = 0, which gives no labels.
    size_t count = last >= first ? static_cast<size_t>(last - first + 1) : 0;
    auto& labels = labels_[c];
    // Labels are reused by position, not tied to a row, so the loop below sets text, font, colour
    // and frame afresh on each pass.
    while (labels.size() > count) {
      labels.back()->removeFromSuperview();
      labels.pop_back();
    }
    while (labels.size() < count) {
      auto label = Label::create();
      label->setTextAlignment(TextAlignment::center);
      label->setBackgroundColor(Color::clear());
      addSubview(label);
      labels.push_back(label);
    }
    for (size_t i = 0; i < count; ++i) {
      int row = first + static_cast<int>(i);
      auto& label = labels[i];
      label->setText(titleForRow(row, component));
      bool chosen = row == selected;
      label->setFont(Font::system(chosen ? 21 : 18));
      label->setTextColor(chosen ? Color::black() : fadedRowGray());
      // Centres the selected row and stacks the others by their distance from it: at 216 points
      // high with 32-point rows, the selected row starts at 92 and the next at 124.
      double y = b.height() / 2 - height / 2 + (row - selected) * height;
      label->setFrame(Rect(width * static_cast<double>(c) + 4, y, width - 8, height));
    }
  }
}

void PickerView::renderContent(ImageContext& context) const {
  if (!showsSelectionIndicator_ || rows_.empty()) { return; }
  Rect b = bounds();
  double height = bandHeight_;
  double line = 1 / View::contentScale();
  context.fillRect(Rect(0, b.height() / 2 - height / 2, b.width(), line), bandLineGray());
  // The lower line lies inside the band: with a 32-point band in 216 points and a scale of 2, the
  // lines start at 92 and 123.5.
  context.fillRect(Rect(0, b.height() / 2 + height / 2 - line, b.width(), line), bandLineGray());
}

void PickerView::touchesBegan(const std::vector<Touch>& touches, const Event& event) {
  (void)touches;
  (void)event;  // the wheel takes the touch
}

void PickerView::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
  (void)event;
  ensureLoaded();
  if (touches.empty() || rows_.empty()) { return; }
  Point p = touches.front().locationInView(this);
  Rect b = bounds();
  double width = b.width() / static_cast<double>(rows_.size());
  // The clamp keeps a touch that ends past either side, or exactly on the right edge, within the
  // first or last wheel.
  int component = std::clamp(static_cast<int>(std::floor(p.x / width)), 0, static_cast<int>(rows_.size()) - 1);
  double height = rowHeight(component);
  // Counts rows from the middle: a touch at y = 150 in 216 points with 32-point rows is 1.31 rows
  // down, so 1. A touch within the band gives 0 and changes nothing; one past the last row is
  // clamped in selectRow().
  int delta = static_cast<int>(std::lround((p.y - b.height() / 2) / height));
  if (delta == 0) { return; }
  spinToRow(selected_[static_cast<size_t>(component)] + delta, component);
}

}  // namespace ui
