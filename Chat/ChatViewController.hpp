#pragma once

#include "Chat/ChatRowsModel.hpp"
#include "Chat/UIResponder+Router.hpp"
#include "Platform/base/NotificationCenter.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/kit/ElasticRefreshView.hpp"
#include "Platform/sdk/ChatTypes.hpp"
#include "Platform/ui/IndexPath.hpp"
#include "Platform/ui/TableView.hpp"
#include "Platform/ui/ViewController.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ChatComposer;
class ChatMedia;
class ChatReadReceipts;
class ChatServiceEvents;

namespace ui {
class GestureRecognizer;
}  // namespace ui

/// Display names and avatars the chat screen may ask of its opener (the conversation list).
class ChatViewControllerDelegate {
 public:
  virtual ~ChatViewControllerDelegate() = default;
  // The avatar address of a chat user; never asked by the chat screen.
  virtual std::optional<std::string> avatarWithChatter(const std::string& /*chatter*/) { return std::nullopt; }
  // Whether nickNameWithChatter is answered at all.
  virtual bool answersNickNameWithChatter() const { return false; }
  // The display name of a chat user, or none.
  virtual std::optional<std::string> nickNameWithChatter(const std::string& /*chatter*/) { return std::nullopt; }
};

/// The chat screen of one conversation: a single chat, a group or a chat room. It keeps
/// the table of messages with time rows between them (paging earlier ones in on a
/// pull-down, a copy/delete menu on a long press) and the navigation, and wires its parts:
/// the rows (ChatRowsModel, formatted on a queue of its own), the read receipts, the
/// composer (tool bar, more panel, picker, sending), the media (downloads, playback,
/// proximity) and the chat-service events, which it follows while it exists.
///
/// Other libraries make it through openers().chat; the automation channel's scene takes
/// its conversation by the message "initWithChatter:isGroup:" ({"chatter", "isGroup"})
/// before it is shown.
class ChatViewController : public ui::ViewController,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public ui::ElasticRefreshViewDelegate,
                           public ChatRowsModelDelegate,
                           public Router::EventHandler {
 public:
  using Row = ChatRowsModel::Row;
  using Rows = ChatRowsModel::Rows;

  static constexpr const char* kTimeCellIdentifier = "MessageCellTime";
  static constexpr double kTimeRowHeight = 40;
  // Notifications the screen observes.
  static constexpr const char* kRemoveAllMessagesNotification = "RemoveAllMessages";
  static constexpr const char* kExitGroupNotification = "ExitGroup";
  static constexpr const char* kInsertCallMessageNotification = "insertCallMessage";
  static constexpr const char* kEnterBackgroundNotification = "applicationDidEnterBackground";
  static constexpr const char* kCallOutNotification = "callOutWithChatter";
  static constexpr const char* kCallCloseNotification = "callControllerClose";

  // initWithChatter:isGroup: — a group for true, a single chat for false.
  static std::shared_ptr<ChatViewController> create(std::string chatter, bool isGroup);
  // initWithChatter:conversationType: — the conversation is opened (made when absent)
  // and marked read at once; an empty chatter waits for the scene message.
  static std::shared_ptr<ChatViewController> create(std::string chatter, sdk::ChatKind conversationType);
  ~ChatViewController() override;

  static constexpr base::ClassInfo kClass{"ChatViewController", &ui::ViewController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Posts "insertCallMessage" with the message; the open chat screens append it.
  static void postInsertCallMessage(const std::shared_ptr<sdk::ChatMessage>& message);

  // ---- state
  const std::string& chatter() const { return chatter_; }
  bool isGroup() const { return conversationType_ == sdk::ChatKind::Group; }
  sdk::ChatKind conversationType() const { return conversationType_; }
  bool isChatGroup() const { return conversationType_ != sdk::ChatKind::Single; }
  sdk::ChatKind messageType() const { return conversationType_; }
  const std::shared_ptr<sdk::ChatConversation>& conversation() const { return rows_->conversation(); }
  bool isInvisible() const;
  // Hidden, it acknowledges nothing; shown again, what is due among the messages shown.
  void setIsInvisible(bool isInvisible);
  // Whether the next appearance scrolls to the newest message (one after the media the
  // screen opened does not).
  bool isScrollToBottom() const { return isScrollToBottom_; }
  void setIsScrollToBottom(bool scroll) { isScrollToBottom_ = scroll; }
  std::shared_ptr<ChatViewControllerDelegate> delelgate() const { return delelgate_.lock(); }
  void setDelelgate(std::weak_ptr<ChatViewControllerDelegate> delegate) { delelgate_ = std::move(delegate); }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ui::ElasticRefreshView>& slimeView() const { return slimeView_; }

  // ---- the parts
  const std::shared_ptr<ChatRowsModel>& rows() const { return rows_; }
  const std::shared_ptr<ChatReadReceipts>& receipts() const { return receipts_; }
  const std::shared_ptr<ChatComposer>& composer() const { return composer_; }
  const std::shared_ptr<ChatMedia>& media() const { return media_; }
  const std::shared_ptr<ChatServiceEvents>& events() const { return events_; }

  // ---- screen
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // Rebuilds the row of the message (same id) when it is shown here, with the nick name
  // the delegate gives for its sender.
  void reloadTableViewDataWithMessage(const std::shared_ptr<sdk::ChatMessage>& message);
  void scrollViewToBottom(bool animated);
  // The table ends where a tool bar of that height begins.
  void fitTableAboveToolBar(double toolBarHeight);
  void back();
  // Pops back to this screen without animation, then this one too.
  void popEverything(bool animatedLast);
  // A tap passed up from a cell or a bubble: the resend button's, and the bubbles' (to
  // the media); other names (the avatar's) are ignored.
  void routerEventWithName(const std::string& name, const RouterUserInfo& userInfo) override;
  void handleLongPress(const std::shared_ptr<ui::GestureRecognizer>& recognizer);
  void copyMenuAction();
  void deleteMenuAction();
  const std::optional<ui::IndexPath>& menuIndexPath() const { return menuIndexPath_; }
  void removeAllMessages(const base::Value& sender);
  void exitGroup();
  void didBecomeActive();

  // ---- table
  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  bool answersHeightForRowAtIndexPath() const override { return true; }
  double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
  void slimeRefreshStartRefresh(ui::ElasticRefreshView& view) override;

  // ---- rows
  void rowsLoaded(size_t oldCount) override;
  void rowsAppended(size_t first) override;
  void rowsReformatted() override;
  void rowsPrepended(size_t rows, size_t messages, bool firstRowWent) override;
  void rowChanged(size_t row) override;
  void rowsRemoved(const std::vector<size_t>& rows) override;
  void rowsReset() override;

  // Observation tokens kept while the screen lives (the became-active one included).
  std::vector<base::Subscription>& observations() { return observations_; }

 protected:
  ChatViewController(std::string chatter, sdk::ChatKind conversationType);

 private:
  // Opens the conversation of the peer and kind (made when absent) and marks it read.
  void openConversation(std::string chatter, sdk::ChatKind kind);
  void setUpBackButton();
  void makeTableView();
  void observeNotifications();
  // Fetches what the rows from `first` on show and acknowledges their first `messages`.
  void rowsShown(size_t first, size_t count, const std::vector<std::shared_ptr<sdk::ChatMessage>>& messages);
  void removeEverything(bool showHint);

  std::string chatter_;
  sdk::ChatKind conversationType_;
  bool isScrollToBottom_ = true;
  std::weak_ptr<ChatViewControllerDelegate> delelgate_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::ElasticRefreshView> slimeView_;
  std::shared_ptr<ChatRowsModel> rows_;
  std::shared_ptr<ChatReadReceipts> receipts_;
  std::shared_ptr<ChatComposer> composer_;
  std::shared_ptr<ChatMedia> media_;
  std::shared_ptr<ChatServiceEvents> events_;
  std::optional<ui::IndexPath> menuIndexPath_;
  std::vector<base::Subscription> observations_;
};
