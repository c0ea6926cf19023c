#pragma once

#include "AppCore/NearMatePages.hpp"
#include "AppCore/NearbyModel.hpp"
#include "Community/RVNearMateListCtr.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Widgets/WQSegmentCtr.hpp"

#include <memory>
#include <vector>

/// The home tab's four near-mates pages in a segment container: "全部", "我要买车",
/// "我要车险", "我要保养" for the needs 3, 0, 1, 2, each showing the mates of its need in
/// the home tab's NearbyModel. Main thread only.
class RVNearMateMixListCtr : public ui::ViewController, public NearMatePages {
 public:
  static std::shared_ptr<RVNearMateMixListCtr> create(std::shared_ptr<NearbyModel> nearby);

  static constexpr base::ClassInfo kClass{"RVNearMateMixListCtr", &ui::ViewController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // The four pages, in title order; empty until the view has loaded.
  const std::vector<std::shared_ptr<RVNearMateListCtr>>& ctrArr() const { return ctrArr_; }
  const std::shared_ptr<WQSegmentCtr>& segmentCtr() const { return segmentCtr_; }
  const std::shared_ptr<NearbyModel>& nearby() const { return nearby_; }

  void viewDidLoad() override;
  void UIInit();

  // NearMatePages.
  std::shared_ptr<ui::ViewController> viewController() override { return self(); }
  void selectPage(long index) override;
  long selectedPage() const override;

 private:
  explicit RVNearMateMixListCtr(std::shared_ptr<NearbyModel> nearby) : nearby_(std::move(nearby)) {}
  std::shared_ptr<RVNearMateListCtr> page(long index) const;

  std::shared_ptr<NearbyModel> nearby_;
  std::vector<std::shared_ptr<RVNearMateListCtr>> ctrArr_;
  std::shared_ptr<WQSegmentCtr> segmentCtr_;
};
