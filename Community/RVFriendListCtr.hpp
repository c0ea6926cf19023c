#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/sdk/CallClient.hpp"
#include "Platform/sdk/ChatClientObserver.hpp"
#include "Platform/ui/TableView.hpp"
#include "Widgets/PullToLoadMore.hpp"
#include "Widgets/PullToRefreshView.hpp"

#include <memory>
#include <string>

namespace ui {
class Button;
class Label;
class TextField;
class View;
}  // namespace ui

/// The message tab's friend page: a search field, the row that leads to the pending
/// requests with their count, and the user's friends from the product server (10 a
/// page, the next page after the last row's "maillistid"). A tap opens a single chat, a
/// swipe deletes the friend on the server; while the message tab chooses friends for a
/// group chat (canEdit) rows carry marks that a tap toggles instead. It observes the
/// chat and call clients from its set-up to its end and answers none of their events.
/// Main thread only.
class RVFriendListCtr : public BaseController,
                        public ui::TableViewDataSource,
                        public ui::TableViewDelegate,
                        public PullToRefreshViewDelegate,
                        public PullToLoadMoreViewDelegate,
                        public sdk::ChatClientObserver,
                        public sdk::CallClientObserver {
 public:
  static constexpr double kRowHeight = 60;
  static constexpr const char* kPageSize = "10";

  static std::shared_ptr<RVFriendListCtr> create();
  ~RVFriendListCtr() override;

  static constexpr base::ClassInfo kClass{"RVFriendListCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // The selection mode; the caller reloads the table.
  bool canEdit() const { return canEdit_; }
  void setCanEdit(bool canEdit) { canEdit_ = canEdit; }
  // The friend rows (FriendRecord dictionaries) in server order, shared by reference.
  const base::Value& dataArr() const { return dataArr_; }
  // Null until the container has laid the page out.
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ui::TextField>& searchTextField() const { return searchTextField_; }
  const std::shared_ptr<ui::Button>& cancelBtn() const { return cancelBtn_; }
  const std::shared_ptr<PullToRefreshView>& pullToRefresh() const { return pullToRefresh_; }
  const std::shared_ptr<PullToLoadMore>& pullToLoadMore() const { return pullToLoadMore_; }
  const std::string& startid() const { return startid_; }
  // The red count on the request row, made (hidden) on first use.
  std::shared_ptr<ui::Label> unapplyCountLabel();
  // The count as the chat set-up shows it: a non-zero count as "%i", shown; 0 hides it.
  void setUnapplyCount(long count);

  void UIInitWithFrame(const ui::Rect& frame) override;
  void subReloadData() override;

  void loadData();
  void loadMoreData();
  void refreshData();
  void getData();
  // New mutable copies of the rows.
  static base::Value handlerArr(const base::Value& rows);
  void registerNotifications();
  void unregisterNotifications();
  void searchCancel();

  void textFieldDidBeginEditing(ui::TextField& field) override;
  void textFieldDidEndEditing(ui::TextField& field) override;
  void textFieldReturn(ui::TextField& field) override;

  int numberOfSectionsInTableView(ui::TableView& tableView) override;
  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  bool canEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  bool answersCommitEditingStyle() const override { return true; }
  void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                          const ui::IndexPath& indexPath) override;
  bool answersHeightForRowAtIndexPath() const override { return true; }
  double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  bool answersHeightForHeaderInSection() const override { return true; }
  double heightForHeaderInSection(ui::TableView& tableView, int section) override;
  bool answersViewForHeaderInSection() const override { return true; }
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  void pullToRefreshViewShouldRefresh(PullToRefreshView& view) override;
  void PullToLoadMoreViewShouldRefresh(PullToLoadMore& view) override;

 private:
  void applyPage(const std::string& start, const base::Value& reply);
  void pageFailed(const std::string& message);
  void friendDeleted(const base::Value& row);
  RVFriendListCtr() = default;
  void finishLoaders();
  void deleteFriend(const base::Value& row);

  bool canEdit_ = false;
  base::Value dataArr_ = base::Value::array();
  std::string startid_ = "0";
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::Label> unapplyCountLabel_;
  std::shared_ptr<PullToRefreshView> pullToRefresh_;
  std::shared_ptr<PullToLoadMore> pullToLoadMore_;
  std::shared_ptr<ui::View> headV_;
  std::shared_ptr<ui::TextField> searchTextField_;
  std::shared_ptr<ui::Button> cancelBtn_;
};
