#pragma once

#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/View.hpp"

#include <memory>
#include <optional>
#include <string>

namespace ui {

class Button;
class TableView;

// Numbered as the original's, so stored and computed values keep their meaning.
enum class TableViewCellStyle { defaultStyle = 0, value1 = 1, value2 = 2, subtitle = 3 };
enum class TableViewCellAccessoryType {
  none = 0,
  disclosureIndicator = 1,
  detailDisclosureButton = 2,
  checkmark = 3,
  detailButton = 4,
};
enum class TableViewCellSelectionStyle { none = 0, blue = 1, gray = 2, defaultStyle = 3 };
// `remove` is the original's Delete; 3 (delete | insert) is the multiple-selection circle.
enum class TableViewCellEditingStyle { none = 0, remove = 1, insert = 2, multipleSelection = 3 };
enum class TableViewCellSeparatorStyle { none = 0, singleLine = 1, singleLineEtched = 2 };

/// The view that holds a cell's content; its class name is the one screens test for
/// (the original's UITableViewCellContentView).
class TableViewCellContentView : public View {
 public:
  static std::shared_ptr<TableViewCellContentView> create(const Rect& frame = {});
  static constexpr base::ClassInfo kClass{"TableViewCellContentView", &View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

 protected:
  explicit TableViewCellContentView(const Rect& frame) : View(frame) {}
};

/// One row of a table: a content view (where screens put their own views) with the
/// style's text label, detail label and image view, an accessory on the right, the
/// separator line along the bottom, and the selected / highlighted / editing states the
/// table gives it.
///
/// Layout by style (content view of width w, height h; margins 15): default — image at
/// the left, text label filling the rest; value-1 — text label at the left, detail
/// label (grey) right-aligned at the right; value-2 — a small blue text label right-
/// aligned in the first 91 points, the detail label after it; subtitle — text label
/// over a smaller detail label, centred vertically together. An image moves the labels
/// right of it. The content view leaves room for the accessory, for the editing control
/// (38 points) while editing, for the delete button (74 points) while it shows, and for
/// the separator line at the bottom.
///
/// Touches on the cell (not on a control inside it) are the table's: a finger down
/// highlights the row, lifting it inside selects it. A cell is reused as it is: what
/// screens put into it stays until they change it.
class TableViewCell : public View {
 public:
  static constexpr double kDefaultHeight = 44;
  static constexpr double kMargin = 15;
  static constexpr double kEditingControlWidth = 38;
  static constexpr double kDeleteButtonWidth = 74;

  // A cell of 320 × 44 points.
  static std::shared_ptr<TableViewCell> create(TableViewCellStyle style = TableViewCellStyle::defaultStyle,
                                               std::string reuseIdentifier = {});

  static constexpr base::ClassInfo kClass{"TableViewCell", &View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  TableViewCellStyle style() const { return style_; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  // Called when the table hands the cell out again from its reuse pool. The default
  // ends the highlighted, selected and delete-confirmation states and nothing else.
  virtual void prepareForReuse();

  // Parts. The detail label is null in the default style. A subclass may call these
  // from its constructor.
  std::shared_ptr<View> contentView();
  std::shared_ptr<Label> textLabel();
  std::shared_ptr<Label> detailTextLabel();
  std::shared_ptr<ImageView> imageView();
  // Behind the content (stretched over the cell); the selected one shows instead of the
  // grey fill while selected or highlighted.
  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(std::shared_ptr<View> view);

  TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
  void setAccessoryType(TableViewCellAccessoryType type);
  // A view shown instead of the accessory type, at the right, centred vertically.
  const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
  void setAccessoryView(std::shared_ptr<View> view);
  TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(TableViewCellSelectionStyle style) { selectionStyle_ = style; }
  // The separator's insets for this cell; unset uses the table's.
  const std::optional<EdgeInsets>& separatorInset() const { return separatorInset_; }
  void setSeparatorInset(std::optional<EdgeInsets> insets) { separatorInset_ = std::move(insets); }

  // States. Subclasses override the two-argument forms (and call them on the base).
  bool isSelected() const { return selected_; }
  void setSelected(bool selected) { setSelected(selected, /*animated=*/false); }
  virtual void setSelected(bool selected, bool animated);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) { setHighlighted(highlighted, /*animated=*/false); }
  virtual void setHighlighted(bool highlighted, bool animated);
  bool isEditing() const { return editing_; }
  void setEditing(bool editing) { setEditing(editing, /*animated=*/false); }
  virtual void setEditing(bool editing, bool animated);
  // The editing control shown while editing (set by the table from its delegate).
  TableViewCellEditingStyle editingStyle() const { return editingStyle_; }
  bool showingDeleteConfirmation() const { return deleteButton_ != nullptr; }
  // The red button of swipe-to-delete while it shows, else null.
  const std::shared_ptr<Button>& deleteConfirmationButton() const { return deleteButton_; }

  // The table this cell is a row of (its superview), or null.
  std::shared_ptr<TableView> tableView() const;

  void layoutSubviews() override;
  void renderContent(ImageContext& context) const override;
  std::shared_ptr<View> hitTest(Point point, const Event* event) override;
  void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
  void touchesMoved(const std::vector<Touch>& touches, const Event& event) override;
  void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
  void touchesCancelled(const std::vector<Touch>& touches, const Event& event) override;

 protected:
  TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
  void didMoveToSuperview() override;

 private:
  friend class TableView;

  // Puts the content view into the cell once the cell is owned (not possible while
  // it is being constructed).
  void installContentView();
  void layoutLabels(Size area);
  double accessoryWidth() const;
  void refreshLabelHighlight();
  // Set by the table.
  void setEditingStyleFromTable(TableViewCellEditingStyle style, bool indents);
  void showDeleteConfirmation(const std::string& title);
  void hideDeleteConfirmation();
  void deleteButtonTapped();

  TableViewCellStyle style_;
  std::string reuseIdentifier_;
  std::shared_ptr<TableViewCellContentView> contentView_;
  bool contentInstalled_ = false;
  std::shared_ptr<Label> textLabel_;
  std::shared_ptr<Label> detailTextLabel_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<View> backgroundView_;
  std::shared_ptr<View> selectedBackgroundView_;
  std::shared_ptr<View> accessoryView_;
  std::shared_ptr<Button> deleteButton_;
  TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::none;
  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::defaultStyle;
  std::optional<EdgeInsets> separatorInset_;
  bool selected_ = false;
  bool highlighted_ = false;
  bool editing_ = false;
  TableViewCellEditingStyle editingStyle_ = TableViewCellEditingStyle::none;
  bool indentsWhileEditing_ = true;
  bool touchDown_ = false;
  Point touchStart_;  // where the finger came down, in the cell: moved far, it is no tap
};

}  // namespace ui
