#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/ui/AlertView.hpp"
#include "Platform/ui/TableView.hpp"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

/// Another member's profile (scene "Main"/"PersonInfoCtr"): background picture, avatar
/// and name over a short table of the masked phone, the need and the car brand, and the
/// button that asks the member for friendship through the chat service after a greeting
/// prompt. The opener sets the MateInfo (also by the message "setInformation:") before
/// the screen loads. Refusals (incomplete account, phone not bound, already friends, a
/// non-member user, a contact already asked) are toasts or alerts that change nothing.
/// Main thread only.
class PersonInfoCtr : public BaseController,
                      public ui::TableViewDataSource,
                      public ui::TableViewDelegate,
                      public ui::AlertViewDelegate {
 public:
  static constexpr double kHeaderHeight = 240;
  static constexpr double kBackgroundBottom = 200;
  static constexpr double kRowHeight = 44;
  static constexpr double kButtonRowHeight = 88;

  static std::shared_ptr<PersonInfoCtr> create();

  static constexpr base::ClassInfo kClass{"PersonInfoCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const base::Value& information() const { return information_; }
  void setInformation(const base::Value& information) { information_ = information; }

  void viewDidLoad() override;
  void UIInit();
  void initHeadView();
  void updateUIWithData(const base::Value& info);
  void addFriendClick();
  // Whether a chat contact with that user name is followed / was asked and has not answered.
  bool didBuddyExist(const std::string& username) const;
  bool hasSendBuddyRequest(const std::string& username) const;
  void showMessageAlertView();
  void clickedButtonAtIndex(ui::AlertView& alert, long index) override;
  void sendFriendApplyWithmessage(const std::string& message);

  const std::shared_ptr<ui::Button>& addFriend() const { return addFriend_; }
  const std::shared_ptr<ui::Label>& phone() const { return phone_; }
  const std::shared_ptr<ui::Label>& requirement() const { return requirement_; }
  const std::shared_ptr<ui::Label>& brand() const { return brand_; }
  const std::shared_ptr<ui::ImageView>& backgroundImage() const { return background_; }
  const std::shared_ptr<ui::ImageView>& avatar() const { return avatar_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  bool answersHeightForRowAtIndexPath() const override { return true; }
  double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  bool shouldHighlightRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return false; }

 protected:
  PersonInfoCtr();

 private:
  base::Value information_;
  std::shared_ptr<ui::TableView> tableView_;
  // The static table's cells, made with the view as the storyboard made them.
  std::vector<std::shared_ptr<ui::TableViewCell>> cells_;
  std::shared_ptr<ui::Button> addFriend_;
  std::shared_ptr<ui::Label> phone_;
  std::shared_ptr<ui::Label> requirement_;
  std::shared_ptr<ui::Label> brand_;
  std::shared_ptr<ui::ImageView> background_;
  std::shared_ptr<ui::ImageView> avatar_;
  std::shared_ptr<ui::Label> nameLabel_;
};
