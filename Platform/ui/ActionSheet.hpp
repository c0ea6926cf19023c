#pragma once

#include "Platform/ui/ModalAlert.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class ActionSheet;

// Numbered as the original's.
enum class ActionSheetStyle { automatic = -1, defaultStyle = 0, blackOpaque = 1, blackTranslucent = 2 };

/// What an action sheet tells its delegate; all optional.
class ActionSheetDelegate {
 public:
  virtual ~ActionSheetDelegate() = default;
  virtual void clickedButtonAtIndex(ActionSheet& sheet, long index) {
    (void)sheet;
    (void)index;
  }
  // Before the sheet shows; its button views are there (subviews) to be restyled.
  virtual void willPresentActionSheet(ActionSheet& sheet) { (void)sheet; }
  virtual void didPresentActionSheet(ActionSheet& sheet) { (void)sheet; }
  virtual void willDismissWithButtonIndex(ActionSheet& sheet, long index) {
    (void)sheet;
    (void)index;
  }
  virtual void didDismissWithButtonIndex(ActionSheet& sheet, long index) {
    (void)sheet;
    (void)index;
  }
};

/// The system action sheet: a title and buttons indexed as the original: the
/// destructive button first (when given), then the other buttons, then the cancel
/// button last. Shown at the bottom of the screen over a dimmed window; its buttons are
/// direct subviews (a delegate recolours them in willPresentActionSheet). The delegate
/// is held weakly.
class ActionSheet : public ModalAlert {
 public:
  static std::shared_ptr<ActionSheet> create(std::string title, std::weak_ptr<ActionSheetDelegate> delegate = {},
                                             std::optional<std::string> cancelButtonTitle = std::nullopt,
                                             std::optional<std::string> destructiveButtonTitle = std::nullopt,
                                             std::vector<std::string> otherButtonTitles = {});

  static constexpr base::ClassInfo kClass{"ActionSheet", &ModalAlert::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }
  long destructiveButtonIndex() const { return destructiveIndex_; }
  void setDestructiveButtonIndex(long index) { destructiveIndex_ = index; }
  // The first button that is neither destructive nor cancel, or kNoButton.
  long firstOtherButtonIndex() const;
  ActionSheetStyle actionSheetStyle() const { return style_; }
  void setActionSheetStyle(ActionSheetStyle style) { style_ = style; }

  // Shows the sheet for `view` (the sheet itself always sits at the screen's bottom).
  void showInView(const std::shared_ptr<View>& view);
  void showFromTabBar(const std::shared_ptr<View>& tabBar) { showInView(tabBar); }
  // The view it was last shown in, while that lives.
  std::shared_ptr<View> shownInView() const { return shownIn_.lock(); }

  void layoutSubviews() override;
  void renderContent(ImageContext& context) const override;

 protected:
  ActionSheet();
  void notifyClicked(long index) override;
  void notifyWillPresent() override;
  void notifyDidPresent() override;
  void notifyWillDismiss(long index) override;
  void notifyDidDismiss(long index) override;
  void buildPanel() override;

 private:
  std::weak_ptr<ActionSheetDelegate> delegate_;
  long destructiveIndex_ = kNoButton;
  ActionSheetStyle style_ = ActionSheetStyle::automatic;
  std::weak_ptr<View> shownIn_;
  std::shared_ptr<Label> titleLabel_;
  Rect mainGroup_;
  Rect cancelGroup_;
  std::vector<double> separators_;
};

}  // namespace ui
