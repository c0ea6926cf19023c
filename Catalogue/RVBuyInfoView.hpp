#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/View.hpp"

#include <memory>

/// The group-buy policy pop-up ("团购政策必读"): the long texts of a product's promotions
/// (under "促") and discounts (under "惠") over a dark, blurred screen, with a close
/// button. The caller adds it to the key window; the close button removes it, nothing
/// else does. The order detail (another library) makes it through openers().buyInfoPopup.
class RVBuyInfoView : public ui::View {
 public:
  static constexpr double kCloseSize = 40;
  // Below this system version the background has no blur.
  static constexpr double kBlurSinceVersion = 8.0;

  // Lists of {"labelTitle", "labelContent"}; either may be empty or missing.
  static std::shared_ptr<RVBuyInfoView> create(const base::Value& cu, const base::Value& hui);

  static constexpr base::ClassInfo kClass{"RVBuyInfoView", &ui::View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Builds the overlay anew for the two lists.
  void initWithInfoCu(const base::Value& cu, const base::Value& hui);
  void clickClose();

  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<ui::View>& cuBadge() const { return cuBadge_; }
  const std::shared_ptr<ui::View>& huiBadge() const { return huiBadge_; }
  const std::shared_ptr<ui::View>& closeButton() const { return closeButton_; }
  // The blur under the texts; null below kBlurSinceVersion.
  const std::shared_ptr<ui::View>& blurView() const { return blurView_; }

 protected:
  RVBuyInfoView();

 private:
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::View> cuBadge_;
  std::shared_ptr<ui::View> huiBadge_;
  std::shared_ptr<ui::View> closeButton_;
  std::shared_ptr<ui::View> blurView_;
};
