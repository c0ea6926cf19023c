#pragma once

#include "AppCore/BaseController.hpp"
#include "AppCore/MessageTab.hpp"
#include "Platform/ui/ActionSheet.hpp"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class View;
}  // namespace ui

class RVCarmateTalkCtr;
class RVFriendListCtr;
class RVMesInfoListCtr;
class WQSegmentCtr;

/// The message tab's root screen: four pages in a segment container (the conversation
/// list, the friends, the car-mate talks and the activity news), a title-bar menu that
/// publishes a talk or starts a group chat with friends marked on the friend page, and
/// the tab's badge with the number of pending requests. Other libraries reach it as a
/// MessageTab (show a page; the pending count on the friend page's red label). Main
/// thread only.
class RVMessageCtr : public BaseController, public MessageTab, public ui::ActionSheetDelegate {
 public:
  static constexpr const char* kGroupSubject = "临时会话组";

  static std::shared_ptr<RVMessageCtr> create();

  static constexpr base::ClassInfo kClass{"RVMessageCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // MessageTab.
  void selectPage(long index) override;
  void setUnapplyCount(long count) override;
  // Builds the pages and the views (from viewDidLoad).
  void UIInit();
  // The tab's badge: the pending requests as "%i", none below 1.
  void reloadApplyView();

  void rightItemClick(const std::shared_ptr<base::Object>& sender) override;
  void leftItemClick(const std::shared_ptr<base::Object>& sender) override;
  void clickedButtonAtIndex(ui::ActionSheet& sheet, long index) override;
  void willPresentActionSheet(ui::ActionSheet& sheet) override;

  // All made with the view.
  const std::shared_ptr<WQSegmentCtr>& segmentCtr() const { return segmentCtr_; }
  const std::shared_ptr<ui::ViewController>& talkListCtr() const { return talkListCtr_; }
  const std::shared_ptr<RVFriendListCtr>& friendListCtr() const { return friendListCtr_; }
  const std::shared_ptr<RVCarmateTalkCtr>& carMateTalkCtr() const { return carMateTalkCtr_; }
  const std::shared_ptr<RVMesInfoListCtr>& activityListCtr() const { return activityListCtr_; }
  const std::vector<std::shared_ptr<ui::ViewController>>& ctrArr() const { return ctrArr_; }
  const std::shared_ptr<ui::View>& navBarView() const { return navBarView_; }
  const std::shared_ptr<ui::Button>& navLeftBt() const { return navLeftBt_; }
  const std::shared_ptr<ui::Button>& navRightBt() const { return navRightBt_; }
  bool groupTalkState() const { return groupTalkState_; }

 protected:
  RVMessageCtr();

 private:
  void showMenu();
  void startGroupSelection();
  void confirmGroup();
  // Back to the normal mode; `clearMarks` also unmarks every friend.
  void endGroupSelection(bool clearMarks);

  std::shared_ptr<WQSegmentCtr> segmentCtr_;
  std::shared_ptr<ui::ViewController> talkListCtr_;
  std::shared_ptr<RVFriendListCtr> friendListCtr_;
  std::shared_ptr<RVCarmateTalkCtr> carMateTalkCtr_;
  std::shared_ptr<RVMesInfoListCtr> activityListCtr_;
  std::vector<std::shared_ptr<ui::ViewController>> ctrArr_;
  std::shared_ptr<ui::View> navBarView_;
  std::shared_ptr<ui::Button> navLeftBt_;
  std::shared_ptr<ui::Button> navRightBt_;
  bool groupTalkState_ = false;
};
