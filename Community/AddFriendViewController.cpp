/*
 * Runs the add-friend screen through platform callbacks. The search button checks the typed name
 * and puts it in dataSource_, and the table reads its row from there. A tap stores
 * selectedIndexPath_ and opens an alert, whose callback uses both values to send the request.
 * BuddyRequest answers the friend and already-asked checks and does the sending, while requests
 * waiting for the own user come from the shared ApplyViewController. The table exists from
 * viewDidLoad on; the field and the header are built when first asked for.
 */
#include "Community/AddFriendViewController.hpp"

#include "Community/AddFriendCell.hpp"
#include "Community/ApplyStyle.hpp"
#include "Community/ApplyViewController.hpp"
#include "Community/BuddyRequest.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Platform/ui/StatusBarStyle.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/VXAlertView.hpp"

#include <cstdint>
#include <utility>

namespace {

constexpr double kAddFriendGrey = 0.88;

std::string addFriendText(const char* key) {
  return base::Bundle::localizedString(key);
}

}  // namespace

std::shared_ptr<AddFriendViewController> AddFriendViewController::create(ui::TableViewStyle style) {
  return std::shared_ptr<AddFriendViewController>(new AddFriendViewController(style));
}

AddFriendViewController::AddFriendViewController(ui::TableViewStyle style) : style_(style) {}

// Builds the field on the first call and hands back the same one afterwards. It takes its width
// from the view and registers this controller as delegate through shared_from_this(), so a
// shared_ptr must already own the controller; a call from the constructor would fail.
const std::shared_ptr<ui::TextField>& AddFriendViewController::textField() {
  if (!textField_) {
    textField_ = ui::TextField::create(ui::Rect(10, 10, view()->bounds().width() - 20, 40));
    textField_->layer().setBorderColor(ui::Color::fromWhite(0.8));
    textField_->layer().setBorderWidth(0.5);
    textField_->layer().setCornerRadius(3);
    // An empty view 5 points wide, shown at all times, keeps the text off the rounded border.
    textField_->setLeftView(ui::View::create(ui::Rect(0, 0, 5, 30)));
    textField_->setLeftViewMode(ui::TextFieldViewMode::always);
    textField_->setClearButtonMode(ui::TextFieldViewMode::whileEditing);
    textField_->setFont(ui::Font::system(15));
    textField_->setBackgroundColor(ui::Color::white());
    textField_->setPlaceholder(addFriendText("friend.inputNameToSearch"));
    textField_->setReturnKeyType(ui::ReturnKeyType::done);
    textField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(
        std::static_pointer_cast<AddFriendViewController>(shared_from_this())));
  }
  return textField_;
}

// Builds the band once, 60 points high; the 40 point field starts at y = 10, which leaves 10
// points above and below it.
const std::shared_ptr<ui::View>& AddFriendViewController::headerView() {
  if (!headerView_) {
    headerView_ = ui::View::create(ui::Rect(0, 0, view()->bounds().width(), kHeaderHeight));
    headerView_->setBackgroundColor(ui::Color::fromWhite(kAddFriendGrey));
    headerView_->addSubview(textField());
  }
  return headerView_;
}

void AddFriendViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setEdgesForExtendedLayout(ui::RectEdge::kNone);
  setTitle(addFriendText("friend.add"));
  auto self = std::static_pointer_cast<AddFriendViewController>(shared_from_this());
  view()->setBackgroundColor(ui::Color::white());
  const ui::Rect bounds = view()->bounds();
  tableView_ = ui::TableView::create(ui::Rect(0, 0, bounds.width(), bounds.height()), style_);
  tableView_->setAutoresizingMask(ui::Autoresizing::kFlexibleHeight);
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
  // The source and the delegate are set before the header and footer go in, and both are this same
  // object, so row counts, cells and taps all work on dataSource_.
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  view()->addSubview(tableView_);
  tableView_->setTableHeaderView(headerView());
  auto footer = ui::View::create(ui::Rect(0, 0, bounds.width(), 0));
  footer->setBackgroundColor(ui::Color::fromWhite(kAddFriendGrey));
  tableView_->setTableFooterView(footer);
  // The field also sits on the table itself, over the header band, as the original put it.
  tableView_->addSubview(textField());

  auto search = ui::Button::create(ui::Rect(0, 0, 60, 44));
  search->setTitle(addFriendText("search"));
  search->setTitleColor(ui::Color::fromRGB(32, 134, 158));
  search->setTitleColor(ui::Color::white(), ui::ControlState::kHighlighted);
  search->addTarget(self, "searchAction", &AddFriendViewController::searchAction, ui::ControlEvent::kTouchUpInside);
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::createWithCustomView(search));
  auto back = ui::Button::create(ui::Rect(0, 0, 44, 44));
  back->setImage(ui::Image::named("back.png"));
  back->addTarget(self, "back", &AddFriendViewController::back, ui::ControlEvent::kTouchUpInside);
  navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::createWithCustomView(back));
}

void AddFriendViewController::back() {
  if (auto nav = navigationController()) { nav->popViewControllerAnimated(/*animated=*/true); }
}

// Turns the typed text into the result row after a chain of checks. Empty text ends quietly, while
// the own name and a name with a waiting request end in a prompt; in each of these cases the
// previous result stays on screen.
void AddFriendViewController::searchAction() {
  view()->endEditing(/*force=*/true);
  const std::string text = textField()->text();
  if (text.empty()) { return; }
  if (text == BuddyRequest::ownChatName()) {
    showPrompt(addFriendText("friend.notAddSelf"));
    return;
  }
  // That user has already asked the own user: the request list answers it.
  const base::Value pending = ApplyViewController::shareController()->dataSource();
  for (const auto& entry : pending.items()) {
    // Both conditions must hold: a group invitation or join application from the same user does
    // not block a friend request.
    if (entry["style"].integerValue() == static_cast<std::int64_t>(ApplyStyle::friendRequest) &&
        entry["applicantUsername"].description() == text) {
      showPrompt(BuddyRequest::localizedFormat("friend.repeatInvite", text));
      return;
    }
  }
  // Replaces the whole list, so a second search drops the first result. The reload needs the table
  // made in viewDidLoad.
  dataSource_ = base::Value::array({text});
  tableView_->reloadData();
}

void AddFriendViewController::showPrompt(const std::string& message) {
  VXAlertView::showAlertWithTitle(addFriendText("prompt"), message, {}, addFriendText("ok"), {});
}

bool AddFriendViewController::didBuddyExist(const std::string& username) const {
  return BuddyRequest::didBuddyExist(username);
}

bool AddFriendViewController::hasSendBuddyRequest(const std::string& username) const {
  return BuddyRequest::hasSendBuddyRequest(username);
}

// Returns as soon as the alert is shown; the typed greeting arrives later in clickedButtonAtIndex.
void AddFriendViewController::showMessageAlertView() {
  auto alert = ui::AlertView::create("", addFriendText("saySomething"),
                                     std::static_pointer_cast<ui::AlertViewDelegate>(
                                         std::static_pointer_cast<AddFriendViewController>(shared_from_this())),
                                     addFriendText("cancel"), {addFriendText("ok")});
  alert->setAlertViewStyle(ui::AlertViewStyle::plainTextInput);
  alert->show();
}

void AddFriendViewController::clickedButtonAtIndex(ui::AlertView& alert, long index) {
  // The row does not come with the alert, so it is taken from selectedIndexPath_, which
  // didSelectRowAtIndexPath sets before opening the alert.
  if (index == 0 || !selectedIndexPath_) { return; }  // cancel
  auto field = alert.textFieldAtIndex(0);
  sendFriendApplyAtIndexPath(*selectedIndexPath_, BuddyRequest::applyMessage(field ? field->text() : std::string()));
}

// Sends the request for the name in the given row. The row must exist in dataSource_; an entry
// that is not text, or is empty, ends here before the progress display appears.
void AddFriendViewController::sendFriendApplyAtIndexPath(const ui::IndexPath& indexPath, const std::string& message) {
  const base::Value name = dataSource_.at(static_cast<size_t>(indexPath.row));
  const std::string buddyName = name.isText() ? name.text() : std::string();
  if (buddyName.empty()) { return; }
  AlertUtils::showHudInView(*this, view(), addFriendText("friend.sendApply"));
  // The answer may come after the screen is gone, so the callback holds the controller weakly. The
  // hint is shown either way, but hiding the progress display and going back need a live
  // controller.
  BuddyRequest::send(buddyName, message, [weak = base::weakSelf(this)](const base::Status& status) {
    auto self = weak.lock();
    if (self) { AlertUtils::hideHud(*self); }
    AlertUtils::showHint(addFriendText(status.ok() ? "friend.sendApplySuccess" : "friend.sendApplyFail"));
    // A failed request leaves the screen open, so the same row can be tapped again.
    if (self && status.ok()) { self->back(); }
  });
}

bool AddFriendViewController::textFieldShouldReturn(ui::TextField& field) {
  // The return key just puts the keyboard away; the search starts from the navigation bar button.
  field.resignFirstResponder();
  return true;
}

int AddFriendViewController::numberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/) {
  return static_cast<int>(dataSource_.size());
}

std::shared_ptr<ui::TableViewCell> AddFriendViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                  const ui::IndexPath& indexPath) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
  // A reused cell may still carry an earlier name, so the image and the text below are set on new
  // and reused cells alike.
  if (!cell) { cell = AddFriendCell::create(ui::TableViewCellStyle::defaultStyle, kCellIdentifier); }
  cell->imageView()->setImage(ui::Image::named("chatListCellHead.png"));
  cell->textLabel()->setText(dataSource_.at(static_cast<size_t>(indexPath.row)).description());
  return cell;
}

void AddFriendViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, /*animated=*/true);
  // Stored ahead of the checks because the alert's callback reads it later; a refused row leaves
  // it set, but no alert with a send button opens for it.
  selectedIndexPath_ = indexPath;
  const std::string name = dataSource_.at(static_cast<size_t>(indexPath.row)).description();
  // The first match decides the message: for someone who is a friend and was also asked before,
  // the friend message wins. A null refusal means the request may go ahead.
  const char* refusal = didBuddyExist(name)         ? "friend.repeat"
                        : hasSendBuddyRequest(name) ? "friend.repeatApply"
                                                    : nullptr;
  if (refusal) {
    VXAlertView::showAlertWithTitle(BuddyRequest::localizedFormat(refusal, name), "", {}, addFriendText("ok"), {});
    return;
  }
  showMessageAlertView();
}
