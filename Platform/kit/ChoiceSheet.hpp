#pragma once

#include "Platform/ui/ModalAlert.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class ChoiceSheet;
class Label;

/// What a choice sheet tells its delegate; all optional.
class ChoiceSheetDelegate {
 public:
  virtual ~ChoiceSheetDelegate() = default;
  // The tapped button, counted as shown: destructive, options, cancel.
  virtual void clickedButtonAtIndex(ChoiceSheet& sheet, long index) {
    (void)sheet;
    (void)index;
  }
  // After the sheet has left the screen, on the run loop.
  virtual void didDismissWithButtonIndex(ChoiceSheet& sheet, long index) {
    (void)sheet;
    (void)index;
  }
};

/// A sheet of choices at the bottom of the screen: an optional title, the destructive
/// button (when given), the options in the order given and the cancel button last,
/// apart. Indexes follow that order: options "相册", "拍照" with cancel "取消" give 0, 1
/// and 2. A tap dismisses the sheet and tells the delegate the index. Shown sheets are
/// registered on the application (the UI driver presses a button by title). The
/// delegate is held weakly.
class ChoiceSheet : public ModalAlert {
 public:
  static constexpr double kButtonHeight = 50;

  static std::shared_ptr<ChoiceSheet> create(std::string title, std::weak_ptr<ChoiceSheetDelegate> delegate,
                                             std::optional<std::string> cancelButtonTitle,
                                             std::optional<std::string> destructiveButtonTitle,
                                             std::vector<std::string> optionTitles);

  static constexpr base::ClassInfo kClass{"ChoiceSheet", &ModalAlert::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  std::shared_ptr<ChoiceSheetDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ChoiceSheetDelegate> delegate) { delegate_ = std::move(delegate); }
  long destructiveButtonIndex() const { return destructiveIndex_; }

  // Shows the sheet for `view` (the sheet itself sits at the screen's bottom).
  void showInView(const std::shared_ptr<View>& view);
  std::shared_ptr<View> shownInView() const { return shownIn_.lock(); }

 protected:
  ChoiceSheet();
  void buildPanel() override;
  void notifyClicked(long index) override;
  void notifyDidDismiss(long index) override;

 private:
  std::weak_ptr<ChoiceSheetDelegate> delegate_;
  long destructiveIndex_ = kNoButton;
  std::weak_ptr<View> shownIn_;
  std::shared_ptr<Label> titleLabel_;
};

}  // namespace ui
