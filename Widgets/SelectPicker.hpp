#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/PickerView.hpp"
#include "Platform/ui/View.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SelectPicker;

/// What a select picker tells its owner; optional.
class SelectPickerDelegate {
 public:
  virtual ~SelectPickerDelegate() = default;
  // "确定" was tapped; `item` is the chosen entry (missing when the list is empty).
  virtual void selectPicker(SelectPicker& picker, const base::Value& item) {
    (void)picker;
    (void)item;
  }
};

/// A bottom sheet with "取消" and "确定" over a wheel whose rows come from a property
/// list in the resources, one kind per sheet:
///   1 nation list ("nation.plist"): one column of texts; the item is the text;
///   2 area list ("area.plist"): region, province and city columns;
///   3 province list ("province.plist"): one column of texts; the item is the text;
///   4 city list ("city.plist"): province and city columns.
/// In the columned kinds each column lists what the row chosen on its left holds and is
/// reloaded (back to its first row) when that choice changes; the item is a dictionary
/// of the chosen texts ("area", "province", "city"). Any other kind loads nothing. The
/// data is read once, when the sheet is made; a missing or broken file gives no rows.
class SelectPicker : public ui::View, public ui::PickerViewDataSource, public ui::PickerViewDelegate {
 public:
  static constexpr std::uint64_t kNation = 1;
  static constexpr std::uint64_t kArea = 2;
  static constexpr std::uint64_t kProvince = 3;
  static constexpr std::uint64_t kCity = 4;
  static constexpr double kHeight = 200;
  static constexpr double kToolbarHeight = 40;
  static constexpr double kSlideSeconds = 0.3;

  // Screen-wide, 200 points high.
  static std::shared_ptr<SelectPicker> createWithSelectType(std::uint64_t type);

  static constexpr base::ClassInfo kClass{"SelectPicker", &View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  std::shared_ptr<SelectPickerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<SelectPickerDelegate> delegate) { delegate_ = std::move(delegate); }
  // Setting the kind does not reload the data.
  std::uint64_t type() const { return type_; }
  void setType(std::uint64_t type) { type_ = type; }
  const base::Value& arrayDatas() const { return arrayDatas_; }
  void setArrayDatas(base::Value datas) { arrayDatas_ = std::move(datas); }
  const base::Value& dictDatas() const { return dictDatas_; }
  void setDictDatas(base::Value datas);
  const std::shared_ptr<ui::PickerView>& pickerView() const { return pickerView_; }
  // Kept for the owner; the sheet never reads it.
  int index() const { return index_; }
  void setIndex(int index) { index_ = index; }

  // Below the bottom edge of `view` (null: the key window), sliding up over 0.3 s.
  void showInView(std::shared_ptr<ui::View> view);
  // Slides down by its height over 0.3 s, then leaves its superview.
  void hide();
  void pickerViewCancel();
  void pickerViewDone();

  // The item "确定" would hand over now.
  base::Value selectedItem();

  int numberOfComponentsInPickerView(ui::PickerView& pickerView) override;
  int numberOfRowsInComponent(ui::PickerView& pickerView, int component) override;
  std::string titleForRow(ui::PickerView& pickerView, int row, int component) override;
  void didSelectRow(ui::PickerView& pickerView, int row, int component) override;

 protected:
  explicit SelectPicker(std::uint64_t type);

 private:
  // One row of a columned list and what it holds for the next column.
  struct Node {
    std::string name;
    std::vector<Node> children;
  };
  void initSelctData();
  void build(const ui::Rect& frame);
  // The rows of column `component` under the choices of the columns on its left.
  const std::vector<Node>* rowsOf(int component);
  int columns() const;

  std::uint64_t type_;
  base::Value arrayDatas_;
  base::Value dictDatas_;
  std::vector<Node> tree_;
  std::vector<std::string> levelKeys_;  // the item's key per column
  std::shared_ptr<ui::PickerView> pickerView_;
  std::weak_ptr<SelectPickerDelegate> delegate_;
  int index_ = 0;
};
