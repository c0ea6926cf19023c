/*
 * Shows another member's profile as a table of four prebuilt cells under a picture header, and
 * runs the friend request behind its button. viewDidLoad makes the cells, then the header, then
 * fills both from information_; replacing that record later changes what the button acts on, not
 * what is displayed. A tap passes the refusals in addFriendClick, then a text prompt whose answer
 * arrives in clickedButtonAtIndex, then the send, which ends in a hint.
 */
#include "Community/PersonInfoCtr.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/F.hpp"
#include "AppCore/MateInfo.hpp"
#include "AppCore/SessionStore.hpp"
#include "Community/BuddyRequest.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TextField.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/AppUtils+Binding.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/VXAlertView.hpp"

namespace {

constexpr double kPersonAvatarSize = 50;
constexpr double kPersonNameFontSize = 13;
constexpr double kPersonButtonRadius = 5;
constexpr double kPersonValueFontSize = 14;
// Serves as the picture set at build time and again as the placeholder for bgurl, so the header
// does not change until the member's own picture arrives.
constexpr const char* kPersonBackground = "avatar_bg.jpg";
constexpr const char* kPersonAvatarPlaceholder = "defaultAvator";

// The static table's rows, as the storyboard lays them out.
enum PersonRow { kPersonPhoneRow = 0, kPersonNeedRow, kPersonBrandRow, kPersonButtonRow, kPersonRowCount };

// Hands the value label back through the reference, so updateUIWithData can rewrite it later
// without searching the cell. `initial` is what the row shows until then.
std::shared_ptr<ui::TableViewCell> personValueCell(const std::string& caption, std::shared_ptr<ui::Label>& value,
                                                   const std::string& initial) {
  const double width = ui::Screen::mainScreen()->bounds().width();
  auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::defaultStyle);
  cell->setFrame(ui::Rect(0, 0, width, PersonInfoCtr::kRowHeight));
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::none);
  auto title = AppUtils::initUILabel(caption, kPersonValueFontSize, WQFramework::themeTxtDarkColor(),
                                     ui::Rect(15, 0, 80, PersonInfoCtr::kRowHeight));
  // Width - 115 from x = 100 leaves 15 points on the right, the same margin as the caption has on
  // the left: on a 320-point screen the label spans 100 to 305.
  value = AppUtils::initUILabel(initial, kPersonValueFontSize, WQFramework::themeTxtGrayColor(),
                                ui::Rect(100, 0, width - 115, PersonInfoCtr::kRowHeight));
  value->setTextAlignment(ui::TextAlignment::right);
  cell->contentView()->addSubview(title);
  cell->contentView()->addSubview(value);
  return cell;
}

}  // namespace

std::shared_ptr<PersonInfoCtr> PersonInfoCtr::create() {
  auto screen = std::shared_ptr<PersonInfoCtr>(new PersonInfoCtr());
  // Holds only until the view loads, when updateUIWithData puts the nickname in its place.
  screen->setTitle("PersonInfoCtr");
  return screen;
}

PersonInfoCtr::PersonInfoCtr() {
  // Handlers are owned by this object, so `this` outlives them.
  answer("setInformation:", [this](const base::Value& information) { setInformation(information); });
}

// The order of steps matters: UIInit styles addFriend_ and hangs the header on tableView_, and
// updateUIWithData writes to labels made with the cells and the header, so each needs the step
// before it.
void PersonInfoCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  const ui::Rect bounds = view()->bounds();
  tableView_ = ui::TableView::create(ui::Rect(0, 0, bounds.width(), bounds.height()), ui::TableViewStyle::plain);
  tableView_->setAutoresizingMask(ui::Autoresizing::kFlexibleHeight);
  tableView_->setBackgroundColor(WQFramework::themeBgColor());
  AppUtils::setExtraCellLineHidden(tableView_);
  // The storyboard's static cells and outlets.
  cells_.assign(kPersonRowCount, nullptr);
  // Each cell must sit at its enum index, because cellForRowAtIndexPath returns the entry for the
  // row number and heightForRowAtIndexPath picks the tall row by the same enum.
  cells_[kPersonPhoneRow] = personValueCell("手机号码", phone_, "未绑定");
  cells_[kPersonNeedRow] = personValueCell("购车需求", requirement_, "暂无");
  cells_[kPersonBrandRow] = personValueCell("关注品牌", brand_, "");
  auto buttonCell = ui::TableViewCell::create(ui::TableViewCellStyle::defaultStyle);
  buttonCell->setFrame(ui::Rect(0, 0, bounds.width(), kButtonRowHeight));
  buttonCell->setSelectionStyle(ui::TableViewCellSelectionStyle::none);
  buttonCell->setSeparatorInset(ui::EdgeInsets{0, bounds.width(), 0, 0});  // the button row has no line
  buttonCell->setBackgroundColor(ui::Color::clear());
  buttonCell->contentView()->setBackgroundColor(ui::Color::clear());
  // In the 88-point row the button runs from 24 to 64, which leaves 24 points below it as well as
  // above.
  addFriend_ = ui::Button::create(ui::Rect(20, 24, bounds.width() - 40, 40));
  addFriend_->setTitle("加为好友");
  addFriend_->setTitleColor(ui::Color::white());
  addFriend_->titleLabel()->setFont(ui::Font::system(16));
  // shared_from_this needs an owning shared_ptr, which create() has set up by now; the same call
  // in the constructor would fail.
  addFriend_->addTarget(std::static_pointer_cast<PersonInfoCtr>(shared_from_this()),
                        "addFriendClick:", &PersonInfoCtr::addFriendClick, ui::ControlEvent::kTouchUpInside);
  buttonCell->contentView()->addSubview(addFriend_);
  cells_[kPersonButtonRow] = buttonCell;
  auto self = base::weakSelf(this).lock();
  // Connected after cells_ is complete, so a row request cannot meet one of the nullptr entries
  // that assign put there.
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  view()->addSubview(tableView_);
  UIInit();
  updateUIWithData(information_);
}

void PersonInfoCtr::UIInit() {
  addFriend_->layer().setCornerRadius(kPersonButtonRadius);
  // When the theme has no colour, the button takes this fixed one.
  addFriend_->setBackgroundColor(WQFramework::themeColor().value_or(ui::Color::fromRGB(0x25, 0xAC, 0xDF)));
  initHeadView();
}

void PersonInfoCtr::initHeadView() {
  const double width = ui::Screen::mainScreen()->bounds().width();
  auto header = ui::View::create(ui::Rect(0, 0, width, kHeaderHeight));
  // Taller than its place and raised, so that a pull-down still shows picture.
  background_ = ui::ImageView::create(ui::Rect(0, -120, width, 320));
  background_->setImage(ui::Image::named(kPersonBackground));
  background_->setContentMode(ui::ContentMode::scaleAspectFill);
  background_->setClipsToBounds(true);
  header->addSubview(background_);
  // Starts 30 points above the picture's lower edge, 200 - 30 = 170, and ends at 220, so the
  // avatar straddles the edge.
  avatar_ = ui::ImageView::create(ui::Rect(20, background_->frame().maxY() - 30, kPersonAvatarSize, kPersonAvatarSize));
  avatar_->setClipsToBounds(true);
  // Half the side length, together with the clipping, turns the square into a circle.
  avatar_->layer().setCornerRadius(kPersonAvatarSize / 2);
  header->addSubview(avatar_);
  const double left = avatar_->frame().maxX() + 10;
  // The name starts at x = 20 + 50 + 10 = 80 and y = 210, just under the picture, and stops 10
  // points before the right edge.
  nameLabel_ = AppUtils::initUILabel("", kPersonNameFontSize, ui::Color::black(),
                                     ui::Rect(left, background_->frame().maxY() + 10, width - (left + 10),
                                              ui::Font::system(kPersonNameFontSize).lineHeight()));
  header->addSubview(nameLabel_);
  tableView_->setTableHeaderView(header);
}

// Only displays `info` and does not store it: addFriendClick goes on working with information_.
// The labels must exist, so this cannot run before viewDidLoad has built them.
void PersonInfoCtr::updateUIWithData(const base::Value& info) {
  const std::string nickname = MateInfo::text(info["nickname"]);
  setTitle(nickname);
  nameLabel_->setText(nickname);
  ui::ImageLoader::loadImage(avatar_, MateInfo::text(info["avator"]), ui::Image::named(kPersonAvatarPlaceholder));
  ui::ImageLoader::loadImage(background_, MateInfo::text(info["bgurl"]), ui::Image::named(kPersonBackground));
  const std::string username = MateInfo::text(info["username"]);
  // An empty username leaves the "not bound" text from the cell's creation in place; the number
  // itself is only displayed after secureMobile.
  if (!username.empty()) { phone_->setText(F::secureMobile(username)); }
  // Without a need text the row keeps its initial "none" wording.
  if (auto need = MateInfo::needText(info)) { requirement_->setText(*need); }
  // Written without a condition, so an empty brand text leaves the row blank.
  brand_->setText(MateInfo::text(info["requirementbatch"]));
}

// The first check that refuses ends the tap. Two names are involved: usernamehx is the one the
// request is sent to, username the one the buddy lookups use, so both have to be present.
void PersonInfoCtr::addFriendClick() {
  if (MateInfo::text(information_["usernamehx"]).empty()) {
    AlertUtils::showHint("对方账号信息不完整，不能加为好友");
    return;
  }
  if (Binding::isGotoBinding()) { return; }
  // This is the record's own flag; BuddyRequest is asked separately below, so either source is
  // enough to stop a repeated request.
  if (information_["isfriend"].integerValue() == 1) {
    AlertUtils::showHint("已经是好友了");
    return;
  }
  if (SessionStore::current().userType().integerValue() == 2) {
    AlertUtils::showHint("非会员不能加好友");
    return;
  }
  const std::string username = MateInfo::text(information_["username"]);
  if (username.empty()) { return; }
  // The first match wins: a contact who was also asked before gets "friend.repeat". A null key
  // means nothing stands in the way and the prompt may open.
  const char* refusal = didBuddyExist(username)         ? "friend.repeat"
                        : hasSendBuddyRequest(username) ? "friend.repeatApply"
                                                        : nullptr;
  if (refusal) {
    VXAlertView::showAlertWithTitle(BuddyRequest::localizedFormat(refusal, username), "", {},
                                    base::Bundle::localizedString("ok"), {});
    return;
  }
  showMessageAlertView();
}

bool PersonInfoCtr::didBuddyExist(const std::string& username) const {
  return BuddyRequest::didBuddyExist(username);
}

bool PersonInfoCtr::hasSendBuddyRequest(const std::string& username) const {
  return BuddyRequest::hasSendBuddyRequest(username);
}

void PersonInfoCtr::showMessageAlertView() {
  auto alert = ui::AlertView::create(
      "", base::Bundle::localizedString("saySomething"),
      std::static_pointer_cast<ui::AlertViewDelegate>(std::static_pointer_cast<PersonInfoCtr>(shared_from_this())),
      base::Bundle::localizedString("cancel"), {base::Bundle::localizedString("ok")});
  // This style supplies the text field that clickedButtonAtIndex reads at index 0.
  alert->setAlertViewStyle(ui::AlertViewStyle::plainTextInput);
  alert->show();
}

void PersonInfoCtr::clickedButtonAtIndex(ui::AlertView& alert, long index) {
  if (index == 0) { return; }  // cancel
  auto field = alert.textFieldAtIndex(0);
  // Without a field the greeting goes in as an empty string, and applyMessage settles the text
  // that is sent.
  sendFriendApplyWithmessage(BuddyRequest::applyMessage(field ? field->text() : std::string()));
}

void PersonInfoCtr::sendFriendApplyWithmessage(const std::string& message) {
  const std::string chatName = MateInfo::text(information_["usernamehx"]);
  // Tested again because information_ may have been replaced while the prompt was open.
  if (chatName.empty()) { return; }
  AlertUtils::showHudInView(*this, view(), base::Bundle::localizedString("friend.sendApply"));
  // The screen is held weakly, so a pending request does not keep it alive. If it is gone when the
  // answer comes, hiding the HUD is skipped, but the success or failure hint still appears because
  // it needs no screen.
  BuddyRequest::send(chatName, message, [weak = base::weakSelf(this)](const base::Status& status) {
    if (auto self = weak.lock()) { AlertUtils::hideHud(*self); }
    AlertUtils::showHint(
        base::Bundle::localizedString(status.ok() ? "friend.sendApplySuccess" : "friend.sendApplyFail"));
  });
}

int PersonInfoCtr::numberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/) {
  return static_cast<int>(cells_.size());
}

std::shared_ptr<ui::TableViewCell> PersonInfoCtr::cellForRowAtIndexPath(ui::TableView& /*tableView*/,
                                                                        const ui::IndexPath& indexPath) {
  // The cells are kept for the screen's life and not reused, which keeps phone_, requirement_ and
  // brand_ tied to the rows on display. An index outside the table throws from at().
  return cells_.at(static_cast<size_t>(indexPath.row));
}

double PersonInfoCtr::heightForRowAtIndexPath(ui::TableView& /*tableView*/, const ui::IndexPath& indexPath) {
  return indexPath.row == kPersonButtonRow ? kButtonRowHeight : kRowHeight;
}
