#pragma once

#include "Platform/ui/Label.hpp"
#include "Platform/ui/View.hpp"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class PickerView;

/// The counts a picker asks for (the original's UIPickerViewDataSource).
class PickerViewDataSource {
 public:
  virtual ~PickerViewDataSource() = default;
  virtual int numberOfComponentsInPickerView(PickerView& pickerView) = 0;
  virtual int numberOfRowsInComponent(PickerView& pickerView, int component) = 0;
};

/// What a picker asks of and tells its delegate (the original's UIPickerViewDelegate);
/// every method is optional.
class PickerViewDelegate {
 public:
  virtual ~PickerViewDelegate() = default;
  // "?" is what the original shows for a delegate without titles.
  virtual std::string titleForRow(PickerView& /*pickerView*/, int /*row*/, int /*component*/) { return "?"; }
  // After the user's spin stopped on a row (not after selectRow from code).
  virtual void didSelectRow(PickerView& /*pickerView*/, int /*row*/, int /*component*/) {}
  virtual double rowHeightForComponent(PickerView& /*pickerView*/, int /*component*/) { return 32; }
};

/// Wheels of titled rows side by side (components share the width equally), each with
/// a selected row shown in the middle band, neighbours above and below (as labels, so
/// tests find them by text). Counts and titles are asked on the first need and on
/// reload; a reload keeps each selection, pulled into range. A tap on a row above or
/// below the band spins that wheel to it, as spinToRow does.
class PickerView : public View {
 public:
  static constexpr double kDefaultHeight = 216;

  // A zero height becomes 216 points (the original's picker is that high).
  static std::shared_ptr<PickerView> create(const Rect& frame = {});

  static constexpr base::ClassInfo kClass{"PickerView", &View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<PickerViewDataSource> dataSource);
  std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PickerViewDelegate> delegate);

  int numberOfComponents();
  // Zero for a component out of range.
  int numberOfRowsInComponent(int component);
  void reloadAllComponents();
  void reloadComponent(int component);

  // -1 for a component without rows or out of range.
  int selectedRowInComponent(int component);
  // From code: clamps the row into range and tells the delegate nothing.
  void selectRow(int row, int component, bool animated);
  // As the user's spin that stops on `row`: selects it (clamped) and tells the
  // delegate's didSelectRow.
  void spinToRow(int row, int component);
  // The delegate's title for a row ("" without a delegate).
  std::string titleForRow(int row, int component);

  bool showsSelectionIndicator() const { return showsSelectionIndicator_; }
  void setShowsSelectionIndicator(bool shows);

  // The width asked for, 216 points high.
  Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;
  // The lines above and below the selected band.
  void renderContent(ImageContext& context) const override;
  void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
  void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;

 private:
  explicit PickerView(const Rect& frame);
  void ensureLoaded();
  void load();
  double rowHeight(int component);
  void refresh();

  std::weak_ptr<PickerViewDataSource> dataSource_;
  std::weak_ptr<PickerViewDelegate> delegate_;
  bool needsLoad_ = true;
  std::vector<int> rows_;
  std::vector<int> selected_;
  std::vector<std::vector<std::shared_ptr<Label>>> labels_;  // per component, the rows shown
  double bandHeight_ = 32;                                   // the first component's row height
  bool showsSelectionIndicator_ = true;
};

}  // namespace ui
