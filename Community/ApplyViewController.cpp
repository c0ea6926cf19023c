/*
 * Keeps the signed-in chat account's pending requests in a list, shows them in a table and answers
 * them. The list is filled from InvitationManager's store, and arriving requests go into both.
 * Accepting or refusing sends the answer and takes the row off the list at once, while the stored
 * copy stays until the outcome is known; a failed answer puts the row back. The outcome can arrive
 * through the completion made by whenAnswered or through chatAnswerDone, and both end in removing
 * the stored request or relisting it. listedFor_ remembers whose requests are listed.
 */
#include "Community/ApplyViewController.hpp"

#include "AppCore/AppDelegate.hpp"
#include "AppCore/ComData.hpp"
#include "Community/ApplyInfo.hpp"
#include "Community/ApplyStyle.hpp"
#include "Community/InvitationManager.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/base/ResetRegistry.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/UIUtils.hpp"
#include "Widgets/UIViewController+NavigationItem.hpp"

#include <algorithm>
#include <vector>

namespace {

constexpr double kApplyPopDelaySeconds = 1;

std::shared_ptr<ApplyViewController>& applyInstance() {
  // Held in one place so that resetForTesting can empty it; the next shareController call then
  // makes a new controller.
  static std::shared_ptr<ApplyViewController> controller;
  base::registerResetForTesting("ApplyViewController", &ApplyViewController::resetForTesting);
  return controller;
}

// Gives null when the app delegate, its chat service or the client is absent. The answering
// methods treat that as not being signed in.
std::shared_ptr<sdk::ChatClient> applyChatClient() {
  auto delegate = AppDelegate::delegate();
  auto service = delegate ? delegate->chatService() : nullptr;
  return service ? service->client() : nullptr;
}

// A text field of an entry ("" when unset).
std::string applyText(const base::Value& field) {
  return field.isNil() ? std::string() : field.description();
}

// The action answers the request of the entry (matched as the store matches its twins).
bool applyAnswers(const sdk::ChatAction& action, const ApplyEntity& entity) {
  // Friend requests have an empty group id on both sides, so for them the user name alone decides.
  // With a group id, both the group and the user must match.
  return action.kind != sdk::ChatAction::Kind::RequestBuddy && action.groupId == applyText(entity.groupId) &&
         action.user == applyText(entity.applicantUsername);
}

bool applySameRequest(const ApplyEntity& a, const ApplyEntity& b) {
  // An unset group id equals an empty one here, because applyText turns both into "".
  return applyText(a.groupId) == applyText(b.groupId) &&
         applyText(a.applicantUsername) == applyText(b.applicantUsername);
}

}  // namespace

ApplyViewController::ApplyViewController() = default;

const std::shared_ptr<ApplyViewController>& ApplyViewController::shareController() {
  // Main thread only, like every screen: the first call cannot race another.
  auto& controller = applyInstance();
  if (!controller) { controller = std::shared_ptr<ApplyViewController>(new ApplyViewController()); }
  return controller;
}

void ApplyViewController::resetForTesting() {
  applyInstance().reset();
}

// The entry point for reading the list; it checks the account first, whereas list() does not.
// refillFromStore must use list(), since calling this before listedFor_ is updated would start the
// refill again.
base::Value ApplyViewController::dataSource() {
  // The list is the signed-in chat account's: after a logout and another account's login
  // in the same run it lists that account's requests, not the ones asked of the last.
  if (loginUsername() != listedFor_) { refillFromStore(); }
  return list();
}

base::Value ApplyViewController::list() {
  // The returned value shares its items with dataSource_: callers edit what they get and rely on
  // the list itself changing.
  if (!dataSource_.isArray()) { dataSource_ = base::Value::array(); }
  return dataSource_;
}

std::shared_ptr<ui::TableView> ApplyViewController::tableView() {
  // Asking for the view first makes viewDidLoad run if it has not yet, and that creates the table.
  view();
  return tableView_;
}

void ApplyViewController::viewDidLoad() {
  BaseController::viewDidLoad();
  setTitle(base::Bundle::localizedString("title.apply"));
  auto self = base::weakSelf(this);
  tableView_ = ui::TableView::create(view()->bounds(), ui::TableViewStyle::plain);
  tableView_->setAutoresizingMask(ui::Autoresizing::kFlexibleWidth | ui::Autoresizing::kFlexibleHeight);
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  tableView_->setTableFooterView(ui::View::create());
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
  view()->addSubview(tableView_);

  auto backButton = ui::Button::buttonWithType(ui::ButtonType::custom);
  backButton->setFrame(ui::Rect(0, 0, 44, 44));
  backButton->setImage(UIUtils::stretchImage(ui::Image::named("ic_arrow_left_white"), ui::EdgeInsets{0, 13, 0, 1}));
  backButton->addTarget(self.lock(), "back", &ApplyViewController::back, ui::ControlEvent::kTouchUpInside);
  NavigationItem::setLeftBackButton(*this, backButton);
  // Stays after the table's creation because the refill ends by reloading tableView_.
  refillFromStore();
}

void ApplyViewController::loadDataSourceFromLocalDB() {
  ++loads_;
  refillFromStore();
}

// Rebuilds the list from the store for whoever is signed in now. With nobody signed in the list
// ends up empty. Requests whose answer is still waiting in the chat client are skipped, so the
// user is not asked about them twice.
void ApplyViewController::refillFromStore() {
  auto entries = list();
  entries.mutableItems().clear();
  const std::string user = loginUsername();
  // Set before the table is touched: its callbacks go through dataSource(), which would otherwise
  // see a different account and refill again.
  listedFor_ = user;
  if (user.empty()) { return; }
  if (auto stored = InvitationManager::sharedInstance().applyEmtitiesWithloginUser(user)) {
    auto client = applyChatClient();
    const auto waiting = client ? client->pendingActions() : std::vector<sdk::ChatAction>{};
    for (const auto& entity : *stored) {
      const bool answered = std::any_of(waiting.begin(), waiting.end(),
                                        [&](const sdk::ChatAction& action) { return applyAnswers(action, entity); });
      // Skipping affects the list alone; the stored request stays until its answer is settled.
      if (!answered) { entries.append(entity.toValue()); }
    }
  }
  // Making the view refills the list itself, then the new table shows it.
  if (!isViewLoaded()) {
    view();
    return;
  }
  tableView_->reloadData();
}

// Takes in one arriving request. It must be a non-empty dictionary with a user name, or it is
// ignored. A repeat of a listed request moves to the top with its new reason; anything else
// becomes a new entry in both the store and the list.
void ApplyViewController::addNewApply(const base::Value& applyInfo) {
  if (!applyInfo.isDictionary() || applyInfo.size() == 0) { return; }
  const std::string applicant = applyText(applyInfo[ApplyInfo::kUsername]);
  if (applicant.empty()) { return; }
  const std::int64_t style = applyInfo[ApplyInfo::kApplyStyle].integerValue();
  // May refill from the store first, so the search for a repeat covers the current account's
  // stored requests.
  auto list = dataSource();
  // Counts down without letting the unsigned index wrap inside the body: size 3 visits 2, 1, 0,
  // and size 0 skips the loop.
  for (size_t i = list.size(); i-- > 0;) {
    base::Value entry = list.at(i);
    if (entry["style"].integerValue() != style || applyText(entry["applicantUsername"]) != applicant) { continue; }
    // A join application names its group: another application for another group is
    // another entry.
    if (style != static_cast<std::int64_t>(ApplyStyle::friendRequest) && applyInfo.contains(ApplyInfo::kGroupName)) {
      break;
    }
    // Only the listed entry changes; the stored copy keeps its reason and place.
    entry.set("reason", applyInfo[ApplyInfo::kApplyMessage]);
    // Removing and inserting again moves the entry to the top. The return below matters, as the
    // list has just changed under the loop.
    list.removeAt(i);
    list.insert(0, entry);
    reloadTable();
    return;
  }
  ApplyEntity entity;
  entity.applicantUsername = applicant;
  entity.nickName = applyInfo[ApplyInfo::kNickname];
  entity.style = applyInfo[ApplyInfo::kApplyStyle];
  entity.reason = applyInfo[ApplyInfo::kApplyMessage];
  // Picture, group id and group name become "" when missing, while the nickname and the reason are
  // copied as they came and may stay unset.
  entity.avatar = applyText(applyInfo[ApplyInfo::kAvatar]);
  entity.receiverUsername = loginUsername();
  entity.groupId = applyText(applyInfo[ApplyInfo::kGroupId]);
  entity.groupSubject = applyText(applyInfo[ApplyInfo::kGroupName]);
  // Stored as well as listed, because a later refill clears the list and rebuilds it from the
  // store.
  InvitationManager::sharedInstance().addInvitation(entity, loginUsername());
  list.insert(0, entity.toValue());
  reloadTable();
}

void ApplyViewController::reloadTable() {
  // Goes through tableView(), so a request that arrives before the screen was opened makes the
  // view first.
  tableView()->reloadData();
}

std::string ApplyViewController::loginUsername() {
  auto client = applyChatClient();
  auto account = client ? client->accountInfo() : std::nullopt;
  return account ? account->username : std::string();
}

// Gives a copy of the row's request, or nothing when the row is outside the list, as when a tap
// arrives for a row that has gone. Changes to the copy do not reach the list.
std::optional<ApplyEntity> ApplyViewController::entryAt(const ui::IndexPath& indexPath) {
  auto list = dataSource();
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= list.size()) { return std::nullopt; }
  return ApplyEntity::fromValue(list.at(static_cast<size_t>(indexPath.row)));
}

// Drops a request from the list and the store together, for cases where no completion will follow.
// The row is not checked here: the caller must have obtained the entity from entryAt with the same
// path and an unchanged list.
void ApplyViewController::removeEntryAt(const ui::IndexPath& indexPath, const ApplyEntity& entity) {
  dataSource().removeAt(static_cast<size_t>(indexPath.row));
  InvitationManager::sharedInstance().removeInvitation(entity, loginUsername());
  reloadTable();
}

// Takes away the row alone. The stored request is left for the completion from whenAnswered to
// settle, and as in removeEntryAt the row must be valid.
void ApplyViewController::unlistEntryAt(const ui::IndexPath& indexPath) {
  dataSource().removeAt(static_cast<size_t>(indexPath.row));
  reloadTable();
}

// Makes the completion for one answer. On success it removes the stored request and runs then, if
// given. On failure a null failHint still removes the request, while a non-null one shows that
// hint, keeps the stored copy and lists the request again.
sdk::ChatClient::StatusCompletion ApplyViewController::whenAnswered(const ApplyEntity& entity, const char* failHint,
                                                                    std::function<void()> then) {
  // The stored request goes once the chat server has the answer: until then it would come
  // back at the next launch, which sends the answer again. The account is the one the
  // request was stored for, whoever is signed in by then.
  return [weak = base::weakSelf(this), entity, user = loginUsername(), failHint,
          then = std::move(then)](const base::Status& status) {
    if (status.ok() || !failHint) {
      InvitationManager::sharedInstance().removeInvitation(entity, user);
      if (status.ok() && then) { then(); }
      return;
    }
    AlertUtils::showHint(base::Bundle::localizedString(failHint));
    // If the controller is gone nothing is relisted, but the request is still in the store for a
    // later refill.
    if (auto self = weak.lock()) { self->relist(entity, user); }
  };
}

void ApplyViewController::relist(const ApplyEntity& entity, const std::string& user) {
  // Once: the answer's completion and the chat service's notice both tell of it.
  if (listedFor_ != user) { return; }
  // Uses list() since the account was just compared; the request goes to the top unless an equal
  // one is already there.
  auto entries = list();
  for (const auto& listed : entries.items()) {
    if (applySameRequest(ApplyEntity::fromValue(listed), entity)) { return; }
  }
  entries.insert(0, entity.toValue());
  reloadTable();
}

// Handles the chat service's notice of how an answer ended. The notice carries no entity, so the
// stored request is looked up by group and user, then removed or relisted. If the answer's
// completion came first and removed it, there is nothing left to do.
void ApplyViewController::chatAnswerDone(const sdk::ChatAction& action, const base::Status& status) {
  // Told while the account whose answer it was is signed in.
  const std::string user = loginUsername();
  if (user.empty() || action.kind == sdk::ChatAction::Kind::RequestBuddy) { return; }
  auto stored = InvitationManager::sharedInstance().applyEmtitiesWithloginUser(user);
  if (!stored) { return; }
  auto entity =
      std::find_if(stored->begin(), stored->end(), [&](const ApplyEntity& e) { return applyAnswers(action, e); });
  if (entity == stored->end()) { return; }  // gone already, by the answer's own completion
  // Declining a group request takes it away whatever the server says, as at the tap.
  using Kind = sdk::ChatAction::Kind;
  // True for the answers whose failure leaves the request open; the two group refusals are final
  // even on an error, matching the null failHint used when refusing.
  const bool keptOnError = action.kind != Kind::DeclineJoin && action.kind != Kind::DeclineInvitation;
  if (status.ok() || !keptOnError) { return InvitationManager::sharedInstance().removeInvitation(*entity, user); }
  relist(*entity, user);  // still unanswered
}

// Accepts the request in a row. A join application goes straight to the chat server; a friend
// request goes to the product server first and to the chat server after that. The row disappears
// once the sending has begun, and a failure reported later lists it again.
void ApplyViewController::applyCellAddFriendAtIndexPath(const ui::IndexPath& indexPath) {
  auto entity = entryAt(indexPath);
  if (!entity) { return; }
  AlertUtils::showHudInView(*this, view(), base::Bundle::localizedString("sendingApply"));
  auto client = applyChatClient();
  const auto style = static_cast<ApplyStyle>(entity->style.integerValue());
  const std::string applicant = applyText(entity->applicantUsername);
  if (style == ApplyStyle::joinApplication) {
    // Two results are in play: the returned status tells whether the call could start, and the
    // completion tells how the server answered. A failed start returns below with the row and the
    // stored copy untouched.
    base::Status status =
        client ? client->acceptJoinApplication(applyText(entity->groupId), applyText(entity->groupSubject), applicant,
                                               whenAnswered(*entity, "acceptFail"))
               : base::Status(base::Error{sdk::kChatErrorNotLoggedIn, "not signed in"});
    AlertUtils::hideHud(*this);
    if (!status.ok()) {
      AlertUtils::showHint(base::Bundle::localizedString("acceptFail"));
      return;
    }
  } else if (style == ApplyStyle::friendRequest) {
    AlertUtils::showLoadingWithMessage("接受中", view());
    auto weak = base::weakSelf(this);
    // "成功" once the chat server has the approval too: the requester hears it from there.
    auto succeeded = [weak] {
      auto self = weak.lock();
      if (!self) { return; }
      AlertUtils::showToastWithMessage("成功", self->view());
      // Set once the approval has gone through on the chat server, so a refused approval does not
      // ask for a new friend list.
      ComData::handoffs().refreshFriendList = true;
      // The one second wait lets the message be seen before the screen closes. The controller is
      // looked up again afterwards, as it may have gone in the meantime.
      base::RunLoop::main().postDelayed(kApplyPopDelaySeconds, [weak] {
        if (auto later = weak.lock()) { later->popParent(); }
      });
    };
    // Made before the product server is asked, so it captures the account signed in at the tap,
    // and not one that signs in while the call is running.
    auto answered = whenAnswered(*entity, "acceptFail", succeeded);
    ComData::shareInstance()->addFriendWithFriendName(
        applicant,
        [answered, applicant](const auto&, const base::Value&) {
          // The chat server ends the request too, or it hands it out again at every sign-in
          // and the requester's side never learns it was accepted.
          auto chat = applyChatClient();
          base::Status status = chat ? chat->acceptBuddyRequest(applicant, answered)
                                     : base::Status(base::Error{sdk::kChatErrorNotLoggedIn, "not signed in"});
          // Without a client, or when the call fails to start, the failure is passed to the same
          // completion by hand, so the hint and the relisting happen here too.
          if (!status.ok()) { answered(status); }
        },
        // Not accepted: the request is listed again, as a refused chat answer lists it.
        [weak, entity = *entity, user = loginUsername()](const auto&, const std::string& message) {
          auto self = weak.lock();
          if (!self) { return; }
          AlertUtils::showToastWithMessage(message, self->view());
          self->relist(entity, user);
        });
    AlertUtils::hideHud(*this);
  } else {
    AlertUtils::hideHud(*this);
    return removeEntryAt(indexPath, *entity);  // nothing to send
  }
  unlistEntryAt(indexPath);
}

// Refuses the request in a row. For a friend request a failed start keeps the row, and a later
// failure lists it again. For group requests the row goes in any case, whether or not the refusal
// could be sent.
void ApplyViewController::applyCellRefuseFriendAtIndexPath(const ui::IndexPath& indexPath) {
  auto entity = entryAt(indexPath);
  if (!entity) { return; }
  AlertUtils::showHudInView(*this, view(), base::Bundle::localizedString("sendingApply"));
  auto client = applyChatClient();
  const auto style = static_cast<ApplyStyle>(entity->style.integerValue());
  const std::string applicant = applyText(entity->applicantUsername);
  const std::string groupId = applyText(entity->groupId);
  const std::string subject = applyText(entity->groupSubject);
  if (style == ApplyStyle::friendRequest) {
    base::Status status = client ? client->declineBuddyRequest(applicant, "", whenAnswered(*entity, "rejectFail"))
                                 : base::Status(base::Error{sdk::kChatErrorNotLoggedIn, "not signed in"});
    AlertUtils::hideHud(*this);
    if (!status.ok()) {
      AlertUtils::showHint(base::Bundle::localizedString("rejectFail"));
      return;
    }
  } else if (style == ApplyStyle::joinApplication || style == ApplyStyle::groupInvitation) {
    // Puts the group's name into the localized sentence; it is sent along with a refused join
    // application, while a declined invitation sends an empty reason.
    const std::string reason =
        base::stringWithFormat(base::Bundle::localizedString("group.beRefusedToJoin"), {base::Value(subject)});
    // Its outcome is not shown: the request goes whatever the server answers.
    base::Status status = base::Error{sdk::kChatErrorNotLoggedIn, "not signed in"};
    if (client && style == ApplyStyle::joinApplication) {
      // The null hint makes whenAnswered drop the stored request on success and on failure alike.
      status = client->declineJoinApplication(groupId, subject, applicant, reason, whenAnswered(*entity, nullptr));
    } else if (client) {
      status = client->declineGroupInvitation(groupId, applicant, "", whenAnswered(*entity, nullptr));
    }
    AlertUtils::hideHud(*this);
    // A call that did not start is not left to its completion: list and store are both cleaned
    // here.
    if (!status.ok()) { return removeEntryAt(indexPath, *entity); }
  } else {
    AlertUtils::hideHud(*this);
    return removeEntryAt(indexPath, *entity);
  }
  unlistEntryAt(indexPath);
}

void ApplyViewController::back() {
  if (auto nav = navigationController()) { nav->popViewControllerAnimated(/*animated=*/true); }
}

void ApplyViewController::popParent() {
  if (auto nav = navigationController()) { nav->popViewControllerAnimated(/*animated=*/true); }
}

// Empties the list but not the store, so the next refill brings the stored requests back.
void ApplyViewController::clear() {
  dataSource().mutableItems().clear();
  reloadTable();
}

int ApplyViewController::numberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/) {
  return static_cast<int>(dataSource().size());
}

std::shared_ptr<ui::TableViewCell> ApplyViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                              const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<ApplyFriendCell>(
      tableView.dequeueReusableCellWithIdentifier(ApplyFriendCell::kIdentifier));
  if (!cell) {
    cell = ApplyFriendCell::create(ui::TableViewCellStyle::defaultStyle, ApplyFriendCell::kIdentifier);
    // Set once per cell, as reused cells come from this same table and keep their delegate.
    cell->setDelegate(std::static_pointer_cast<ApplyFriendCellDelegate>(base::weakSelf(this).lock()));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::none);
  }
  // Renewed on each use: new requests enter at the top and shift the rows below, and the buttons
  // report this path.
  cell->setIndexPath(indexPath);
  auto entity = entryAt(indexPath);
  if (!entity) {  // a row the table has not yet dropped: empty, and its buttons find nothing
    cell->titleLabel()->setText("");
    cell->contentLabel()->setText("");
    cell->headerImageView()->setImage(nullptr);
    return cell;
  }
  const auto style = static_cast<ApplyStyle>(entity->style.integerValue());
  if (style == ApplyStyle::friendRequest) {
    const std::string nick = applyText(entity->nickName);
    // Falls back to the chat user name when the nickname is unset or empty.
    cell->titleLabel()->setText(nick.empty() ? applyText(entity->applicantUsername) : nick);
    auto placeholder = ui::Image::named("chatListCellHead");
    // Requests taken in by addNewApply have "" and not an unset picture, so they go through the
    // loader with the placeholder; an unset one shows the placeholder directly.
    if (!entity->avatar.isNil()) {
      ui::ImageLoader::loadImage(cell->headerImageView(), applyText(entity->avatar), placeholder);
    } else {
      cell->headerImageView()->setImage(placeholder);
    }
  } else {
    cell->titleLabel()->setText(base::Bundle::localizedString("title.groupApply"));
    cell->headerImageView()->setImage(ui::Image::named("groupPrivateHeader"));
  }
  cell->contentLabel()->setText(applyText(entity->reason));
  // The title's frame depends on whether a reason is present, so a reused cell needs a new layout
  // after its texts change.
  cell->setNeedsLayout();
  return cell;
}

double ApplyViewController::heightForRowAtIndexPath(ui::TableView& /*tableView*/, const ui::IndexPath& indexPath) {
  auto entity = entryAt(indexPath);
  // Measures the same reason text the cell will show; a row that has gone counts as having none
  // and gets 60.
  return ApplyFriendCell::heightWithContent(entity ? applyText(entity->reason) : std::string());
}

void ApplyViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // Tapping the row itself does nothing more; answers come from its two buttons.
  tableView.deselectRowAtIndexPath(indexPath, /*animated=*/true);
}
