#pragma once

#include "AppCore/BaseController.hpp"
#include "AppCore/PendingRequests.hpp"
#include "Community/ApplyEntity.hpp"
#include "Community/ApplyFriendCell.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/ui/TableView.hpp"

#include <functional>
#include <memory>
#include <string>

/// The one list of pending friend and group requests of the signed-in chat account, and
/// the screen that accepts or rejects them. The list (dataSource) holds ApplyEntity
/// dictionaries, newest first; additions and removals are mirrored in the
/// InvitationManager store of the chat account, from which the list is refilled at
/// login and when the screen's view is first made (the first access to its table: its
/// first display or the first reload after a change). Main thread only.
class ApplyViewController : public BaseController,
                            public PendingRequests,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate,
                            public ApplyFriendCellDelegate {
 public:
  // Made on first use; the same controller for the whole run.
  static const std::shared_ptr<ApplyViewController>& shareController();

  static constexpr base::ClassInfo kClass{"ApplyViewController", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // The pending requests of the signed-in chat account, an array of ApplyEntity
  // dictionaries shared by reference (made empty on first use; refilled from the store
  // when another account has signed in since it was filled).
  base::Value dataSource() override;
  // Empties the list, then, when a chat account is signed in, lists its stored requests
  // (oldest first) and reloads the table. Without one the list stays empty and the
  // table is not touched.
  void loadDataSourceFromLocalDB() override;
  // A new request (an ApplyInfo dictionary); ignored without a "username". A repeated
  // friend request (and a repeated request of another style without "groupname") only
  // takes the new reason and moves to the top; otherwise a new entry is stored and
  // listed at the top.
  void addNewApply(const base::Value& applyInfo) override;
  // The stored request the answer was for goes once the server has it (a refused accept
  // or friend decline keeps it and lists it again). A request whose answer still waits for
  // the chat server, maybe from an earlier run, is not listed: it was answered.
  void chatAnswerDone(const sdk::ChatAction& action, const base::Status& status) override;

  // Makes the view when needed (see the class comment).
  std::shared_ptr<ui::TableView> tableView();
  void viewDidLoad() override;

  void applyCellAddFriendAtIndexPath(const ui::IndexPath& indexPath) override;
  void applyCellRefuseFriendAtIndexPath(const ui::IndexPath& indexPath) override;

  void back();
  void popParent();
  // Empties the list and reloads the table.
  void clear();
  // The signed-in chat account's user name; "" without one.
  static std::string loginUsername();

  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  bool canEditRowAtIndexPath(ui::TableView& /*tableView*/, const ui::IndexPath& /*indexPath*/) override {
    return false;
  }
  bool answersHeightForRowAtIndexPath() const override { return true; }
  double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  int loadCountForTesting() const { return loads_; }
  static void resetForTesting();

 protected:
  ApplyViewController();

 private:
  // The list refilled from the store (see loadDataSourceFromLocalDB).
  void refillFromStore();
  // The entry at the row, or nothing when the row is beyond the list.
  std::optional<ApplyEntity> entryAt(const ui::IndexPath& indexPath);
  // Takes the row's entry out of the list and the store, and reloads the table.
  void removeEntryAt(const ui::IndexPath& indexPath, const ApplyEntity& entity);
  // Takes it out of the list only: the store keeps it until the chat server has the answer.
  void unlistEntryAt(const ui::IndexPath& indexPath);
  // The chat answer's completion: the stored entry goes once the server has the answer
  // (then `then` runs), or also on an error when there is no `failHint`; else the hint
  // shows and the entry is listed again.
  sdk::ChatClient::StatusCompletion whenAnswered(const ApplyEntity& entity, const char* failHint,
                                                 std::function<void()> then = nullptr);
  // Lists the user's entry again at the top, unless it is listed.
  void relist(const ApplyEntity& entity, const std::string& user);
  void reloadTable();

  // The list itself, made empty on first use.
  base::Value list();

  base::Value dataSource_;
  std::string listedFor_;  // the chat account whose requests the list holds
  std::shared_ptr<ui::TableView> tableView_;
  int loads_ = 0;
};
