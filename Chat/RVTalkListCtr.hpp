#pragma once

#include "AppCore/BaseController.hpp"
#include "Chat/ChatViewController.hpp"
#include "Platform/kit/ElasticRefreshView.hpp"
#include "Platform/sdk/ChatClientObserver.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/TableView.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sdk {
class ChatClient;
class ChatConversation;
}  // namespace sdk

/// The conversation list, the message tab's first page (openers().conversationList):
/// every conversation of the signed-in chat account, newest last message first, with
/// avatar, name, summary, time and unread badge. A tap opens the chat screen, a swipe
/// deletes the conversation (and disbands a group), a pull reloads, and so do the chat
/// client's unread, group-list and offline-message events. Its load removes empty and
/// chat-room conversations from the chat store. Main thread only.
class RVTalkListCtr : public BaseController,
                      public ui::TableViewDataSource,
                      public ui::TableViewDelegate,
                      public ui::ElasticRefreshViewDelegate,
                      public sdk::ChatClientObserver,
                      public ChatViewControllerDelegate {
 public:
  static constexpr double kHeaderHeight = 10;
  static constexpr double kNetworkBandHeight = 44;
  static constexpr const char* kGroupTitle = "临时讨论组";

  // With an empty list until the first refresh.
  static std::shared_ptr<RVTalkListCtr> create();
  ~RVTalkListCtr() override;

  static constexpr base::ClassInfo kClass{"RVTalkListCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::vector<std::shared_ptr<sdk::ChatConversation>>& dataSource() const { return dataSource_; }
  // Made on first use.
  const std::shared_ptr<ui::TableView>& tableView();
  const std::shared_ptr<ui::ElasticRefreshView>& slimeView();
  const std::shared_ptr<ui::View>& networkStateView();
  // Rows given a cell so far: what scrolling has cost.
  std::uint64_t cellsFilled() const { return cellsFilled_; }

  void viewDidLoad() override;
  // The page became current: the list is rebuilt.
  void subReloadData() override;

  // All conversations of the chat client, newest last message first (none counts as 0).
  std::vector<std::shared_ptr<sdk::ChatConversation>> loadDataSource() const;
  // Rebuilds the rows, reloads the table and hides any progress overlay.
  void refreshDataSource();
  // The last message's summary: its text with emoji, or the kind's text; empty without one.
  std::string subTitleMessageByConversation(const sdk::ChatConversation& conversation) const;
  // The last message's time text; empty without one.
  std::string lastMessageTimeByConversation(const sdk::ChatConversation& conversation) const;
  std::int64_t unreadMessageCountByConversation(const sdk::ChatConversation& conversation) const;

  void registerNotifications();
  void unregisterNotifications();
  // Conversations without messages, and chat rooms, leave the chat store with their messages.
  void removeEmptyConversationsFromDB();
  void removeChatroomConversationsFromDB();
  // The warning band is the table header while disconnected (nothing calls these).
  void isConnect(bool connected);
  void networkChanged(sdk::ConnectionState state);

  // ---- table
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
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;

  // ---- pull-down
  void slimeRefreshStartRefresh(ui::ElasticRefreshView& view) override;

  // ---- chat client
  void onUnreadCountChanged() override;
  void onGroupListUpdated(const std::vector<sdk::ChatGroup>& groups) override;
  void onOfflineMessages(const std::vector<std::shared_ptr<sdk::ChatMessage>>& messages) override;
  void onOfflineMessagesFinished(const std::vector<std::shared_ptr<sdk::ChatMessage>>& messages) override;

  // ---- chat screen
  std::optional<std::string> avatarWithChatter(const std::string& chatter) override;
  bool answersNickNameWithChatter() const override { return true; }
  std::optional<std::string> nickNameWithChatter(const std::string& chatter) override;

 protected:
  RVTalkListCtr() = default;

 private:
  // A single chat's name from its last message's extension: the peer's values for an
  // own message, else the sender's; nothing without an extension.
  static std::optional<std::string> singleChatName(const sdk::ChatConversation& conversation);

  // The row placeholders, read from the bundle once rather than per row.
  ui::ImagePtr placeholder(const std::string& name);

  std::vector<std::shared_ptr<sdk::ChatConversation>> dataSource_;
  std::map<std::string, ui::ImagePtr> placeholders_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::ElasticRefreshView> slimeView_;
  std::shared_ptr<ui::View> networkStateView_;
  std::weak_ptr<sdk::ChatClient> observed_;
  std::uint64_t cellsFilled_ = 0;
};
