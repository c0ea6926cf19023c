#pragma once

#include "AppCore/NearMatePages.hpp"
#include "Community/RVNearMateListCtr.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Widgets/WQSegmentCtr.hpp"

#include <memory>
#include <vector>

/// The home tab's four near-mates pages in a segment container: "全部", "我要买车",
/// "我要车险", "我要保养" for the needs 3, 0, 1, 2. A page's request for rows goes to the
/// delegate (the home tab), which answers with setNearTypeData. Main thread only.
class RVNearMateMixListCtr : public ui::ViewController, public NearMatePages, public RVNearMateListDelegate {
 public:
  static std::shared_ptr<RVNearMateMixListCtr> create();

  static constexpr base::ClassInfo kClass{"RVNearMateMixListCtr", &ui::ViewController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // The four pages, in title order; empty until the view has loaded.
  const std::vector<std::shared_ptr<RVNearMateListCtr>>& ctrArr() const { return ctrArr_; }
  const std::shared_ptr<WQSegmentCtr>& segmentCtr() const { return segmentCtr_; }
  std::shared_ptr<RVNearMateMixListDelegate> delegate() const { return delegate_.lock(); }

  void viewDidLoad() override;
  void UIInit();

  // NearMatePages.
  void setDelegate(std::weak_ptr<RVNearMateMixListDelegate> delegate) override { delegate_ = std::move(delegate); }
  void setNearTypeData(unsigned long need, const base::Value& rows) override;
  void selectPage(long index) override;
  long selectedPage() const override;
  base::Value pageRows(long index) const override;
  void setPageRows(long index, const base::Value& rows) override;
  void finishPageLoading(long index) override;

  // RVNearMateListDelegate: forwarded to the delegate.
  void getMateListWithType(unsigned long need) override;

 private:
  RVNearMateMixListCtr() = default;
  std::shared_ptr<RVNearMateListCtr> page(long index) const;

  std::vector<std::shared_ptr<RVNearMateListCtr>> ctrArr_;
  std::shared_ptr<WQSegmentCtr> segmentCtr_;
  std::weak_ptr<RVNearMateMixListDelegate> delegate_;
};
