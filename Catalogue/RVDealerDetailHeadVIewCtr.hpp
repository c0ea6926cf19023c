#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/ViewController.hpp"

#include <memory>

struct DealerRecord;

/// The header of a dealer's shop: the shop picture, name, address, phone, person in
/// charge and, for VIP dealers, the VIP mark. Its view comes from the interface file of
/// the same name; the shop screen places it and fills it with the dealer record.
class RVDealerDetailHeadVIewCtr : public ui::ViewController {
 public:
  static constexpr double kHeight = 360;

  static std::shared_ptr<RVDealerDetailHeadVIewCtr> create();

  static constexpr base::ClassInfo kClass{"RVDealerDetailHeadVIewCtr", &ui::ViewController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // The interface file's view and outlets.
  void loadView() override;
  // The background becomes white.
  void viewDidLoad() override;
  // Fills the header from a dealer record; may be called again with another record.
  // Missing or null values show as empty texts; without "shopimageurl" the placeholder
  // picture stays.
  void setData(const DealerRecord& dealer);

  bool isInMine() const { return isInMine_; }
  void setIsInMine(bool inMine) { isInMine_ = inMine; }

  std::shared_ptr<ui::ImageView> headimage() const { return headimage_.lock(); }
  std::shared_ptr<ui::Label> companyName() const { return companyName_.lock(); }
  std::shared_ptr<ui::Label> address() const { return address_.lock(); }
  std::shared_ptr<ui::Label> manager() const { return manager_.lock(); }
  std::shared_ptr<ui::Label> phoneNum() const { return phoneNum_.lock(); }
  std::shared_ptr<ui::ImageView> vipFlag() const { return vipFlag_.lock(); }
  std::shared_ptr<ui::ImageView> headView() const { return headView_.lock(); }

 protected:
  RVDealerDetailHeadVIewCtr() = default;

 private:
  std::weak_ptr<ui::ImageView> headimage_;
  std::weak_ptr<ui::Label> companyName_;
  std::weak_ptr<ui::Label> address_;
  std::weak_ptr<ui::Label> manager_;
  std::weak_ptr<ui::Label> phoneNum_;
  std::weak_ptr<ui::ImageView> vipFlag_;
  std::weak_ptr<ui::ImageView> headView_;
  bool isInMine_ = false;
};
