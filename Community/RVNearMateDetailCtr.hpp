#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/ViewController.hpp"

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

/// A small profile of a nearby car mate ("团友信息"): fetches the member's profile (a
/// MateInfo) by the "userid" of the record it was made with and shows the avatar, the
/// masked phone, the need and the brand. Its add-friend button does nothing. No screen
/// of the app opens it. Main thread only.
class RVNearMateDetailCtr : public ui::ViewController {
 public:
  // initWithInfo: (a NearMateRow serves). A screen made by name takes the record with the
  // message "initWithInfo:" before it loads.
  static std::shared_ptr<RVNearMateDetailCtr> create(const base::Value& info);

  static constexpr base::ClassInfo kClass{"RVNearMateDetailCtr", &ui::ViewController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const base::Value& information() const { return information_; }
  // The fetched profile; an empty dictionary until the reply arrives.
  const base::Value& dataArr() const { return dataArr_; }

  void viewDidLoad() override;
  void getData();
  // The need label from the fetched profile: "0" 我要买车, "1" 我要车险, "2" 我要保养; any
  // other value (3 included) leaves it as it is.
  void setRequirement();
  // The add-friend button: no effect.
  void addFriench();

  const std::shared_ptr<ui::ImageView>& headImage() const { return headImage_; }
  const std::shared_ptr<ui::ImageView>& titleImage() const { return titleImage_; }
  const std::shared_ptr<ui::Button>& addFrienchBg() const { return addFrienchBg_; }
  const std::shared_ptr<ui::Label>& phone() const { return phone_; }
  const std::shared_ptr<ui::Label>& requirement() const { return requirement_; }
  const std::shared_ptr<ui::Label>& brand() const { return brand_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }

 protected:
  explicit RVNearMateDetailCtr(const base::Value& info);

 private:
  void applyProfile(const base::Value& reply);
  // The interface file's views and outlets.
  void loadInterface();
  // The avatar, name, phone and brand from the fetched profile.
  void fillProfile();

  base::Value information_;
  base::Value dataArr_ = base::Value::dictionary();
  std::shared_ptr<ui::ImageView> headImage_;
  std::shared_ptr<ui::ImageView> titleImage_;
  std::shared_ptr<ui::Button> addFrienchBg_;
  std::shared_ptr<ui::Label> phone_;
  std::shared_ptr<ui::Label> requirement_;
  std::shared_ptr<ui::Label> brand_;
  std::shared_ptr<ui::Label> nameLabel_;
};
