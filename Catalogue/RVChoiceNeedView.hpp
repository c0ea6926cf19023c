#pragma once

#include "Platform/ui/View.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class Button;
}  // namespace ui

/// Told which need the user chose on the overlay.
class RVChoiceNeedViewDelegate {
 public:
  virtual ~RVChoiceNeedViewDelegate() = default;
  // need: the NeedType (0 buy a car, 1 insurance, 2 maintenance, 3 just looking).
  virtual void choiceNeedDelegate(unsigned long need) = 0;
};

/// The full-screen need-choice overlay: four need buttons fly out of the bottom-right
/// corner 0.25 s after it is made; a choice is stored under "isChoiceNeed" at once and
/// the overlay zooms away, a close stores "3" unless a choice was stored before. It is
/// kept alive by the window and by its own scheduled steps, never by its opener.
class RVChoiceNeedView : public ui::View {
 public:
  static constexpr double kExpandDelaySeconds = 0.25;
  static constexpr double kChoiceSeconds = 0.25;
  static constexpr double kRemoveTransitionSeconds = 0.25;

  static std::shared_ptr<RVChoiceNeedView> create();

  static constexpr base::ClassInfo kClass{"RVChoiceNeedView", &ui::View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Flies the need buttons out into their two-by-two grid.
  void expand();
  void clickChoice(const std::shared_ptr<ui::Button>& button);
  // First tap: the buttons fly into the close button and the overlay goes; a tap while
  // they are going brings them back (the removal already under way still happens).
  void clickClosed();

  const std::shared_ptr<ui::Button>& buyCarBt() const { return buyCarBt_; }
  const std::shared_ptr<ui::Button>& buyInsuranceBt() const { return buyInsuranceBt_; }
  const std::shared_ptr<ui::Button>& buyMaintainBt() const { return buyMaintainBt_; }
  const std::shared_ptr<ui::Button>& buyNothingBt() const { return buyNothingBt_; }
  const std::shared_ptr<ui::Button>& closedBt() const { return closedBt_; }
  const std::vector<std::shared_ptr<ui::Button>>& btMutArr() const { return btMutArr_; }
  bool isExpand() const { return isExpand_; }
  void setDelegate(std::weak_ptr<RVChoiceNeedViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<RVChoiceNeedViewDelegate> delegate() const { return delegate_.lock(); }

 protected:
  RVChoiceNeedView();

 private:
  void build();
  std::shared_ptr<RVChoiceNeedView> keepSelf();

  std::shared_ptr<ui::Button> buyCarBt_;
  std::shared_ptr<ui::Button> buyInsuranceBt_;
  std::shared_ptr<ui::Button> buyMaintainBt_;
  std::shared_ptr<ui::Button> buyNothingBt_;
  std::shared_ptr<ui::Button> closedBt_;
  std::vector<std::shared_ptr<ui::Button>> btMutArr_;
  bool isExpand_ = false;
  std::weak_ptr<RVChoiceNeedViewDelegate> delegate_;
};
