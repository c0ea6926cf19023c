#pragma once

#include "Platform/ui/AlertView.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// A system alert that is its own delegate and reports each pressed button to one
/// completion block, with the button's index: with a cancel title the cancel button is
/// 0 and the other titles count from 1, without one they count from 0.
class VXAlertView : public ui::AlertView, public ui::AlertViewDelegate {
 public:
  using CompletionBlock = std::function<void(long buttonIndex, VXAlertView& alert)>;

  // Makes and shows the alert; null (and nothing shown) when there is neither a cancel
  // title nor another title.
  static std::shared_ptr<VXAlertView> showAlertWithTitle(std::string title, std::string message,
                                                         CompletionBlock completionBlock,
                                                         std::optional<std::string> cancelButtonTitle,
                                                         std::vector<std::string> otherButtonTitles);
  // Makes the alert without showing it.
  static std::shared_ptr<VXAlertView> create(std::string title, std::string message, CompletionBlock completionBlock,
                                             std::optional<std::string> cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles);

  static constexpr base::ClassInfo kClass{"VXAlertView", &ui::AlertView::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Calls the block, when there is one, once per pressed button.
  void clickedButtonAtIndex(ui::AlertView& alert, long index) override;

 private:
  VXAlertView() = default;

  CompletionBlock blockCallback_;
};
