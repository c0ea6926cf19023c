/*
 * Shows a fixed table of account rows and leads on from them to the screens that edit them.
 * viewDidLoad builds the cells, viewWillAppear fills their labels from SessionStore, and a
 * selection is turned into one of the click actions. The row number is the index into cells_ for
 * the data source and for modifyCell alike, so viewDidLoad must have run before either is used.
 */
#include "Account/RVAccountAndSafeCtr.hpp"

#include "Account/EditItemVC.hpp"
#include "Account/ModifyPwd.hpp"
#include "AppCore/AppUtils.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TableViewCell.hpp"
#include "Widgets/AppUtils+Binding.hpp"
#include "Widgets/UIColor+WQFramework.hpp"

namespace {

constexpr double kAccountSafeRowHeight = 44;
// Indexed by the Row enum: a row added or moved there needs the same change here, or titles and
// actions no longer match.
const char* const kAccountSafeTitles[] = {"昵称", "手机号码", "所在城市", "修改登录密码"};

// A stored value as shown: nothing for a missing or null value.
std::string accountSafeText(const base::Value& value) {
  return value.isNil() ? "" : value.description();
}

}  // namespace

std::shared_ptr<RVAccountAndSafeCtr> RVAccountAndSafeCtr::create() {
  return std::shared_ptr<RVAccountAndSafeCtr>(new RVAccountAndSafeCtr());
}

RVAccountAndSafeCtr::RVAccountAndSafeCtr() = default;

void RVAccountAndSafeCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  setTitle("账号与安全");
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  const double w = screen.width();
  // The fixed rows, made once as a static table's are; the labels are filled on appearance.
  for (int row = 0; row < kRowCount; ++row) {
    auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::defaultStyle, "");
    // The city row gets neither a highlight nor an arrow, in line with didSelectRowAtIndexPath,
    // where it has no case of its own.
    cell->setSelectionStyle(row == kCityRow ? ui::TableViewCellSelectionStyle::none
                                            : ui::TableViewCellSelectionStyle::gray);
    if (row != kCityRow) { cell->setAccessoryType(ui::TableViewCellAccessoryType::disclosureIndicator); }
    auto title = ui::Label::create(ui::Rect(15, 0, 120, kAccountSafeRowHeight));
    title->setFont(ui::Font::system(15));
    title->setTextColor(ui::Color::black());
    title->setText(kAccountSafeTitles[row]);
    cell->contentView()->addSubview(title);
    // The password row has a title alone. For the others the new label is kept in the member
    // chosen by row: 0 gives nickName_, 1 gives phoneNum_ and the remaining 2 gives city_.
    if (row != kPasswordRow) {
      // Ends at w - 40, which leaves room for the arrow on the right: on a width of 320 it runs
      // from 120 to 280.
      auto value = ui::Label::create(ui::Rect(120, 0, w - 160, kAccountSafeRowHeight));
      value->setFont(ui::Font::system(14));
      value->setTextColor(WQFramework::themeTxtGrayColor());
      value->setTextAlignment(ui::TextAlignment::right);
      cell->contentView()->addSubview(value);
      (row == kNickNameRow ? nickName_ : row == kPhoneRow ? phoneNum_ : city_) = value;
    }
    // Appending in loop order is what makes cells_[row] the cell of that row.
    cells_.push_back(cell);
  }
  table_ = ui::TableView::create(ui::Rect(0, 0, w, screen.height() - 64), ui::TableViewStyle::plain);
  table_->setBackgroundColor(ui::Color::clear());
  table_->setDataSource(base::weakSelf(this));
  table_->setDelegate(base::weakSelf(this));
  view()->addSubview(table_);
}

// Reading here and not in viewDidLoad picks up a nickname or phone changed on a screen opened from
// this one. A missing user name and an empty one both become "", so both hide the password row.
void RVAccountAndSafeCtr::viewWillAppear(bool animated) {
  BaseController::viewWillAppear(animated);
  nickName_->setText(accountSafeText(SessionStore::current().nickName()));
  const std::string userName = accountSafeText(SessionStore::current().userName());
  phoneNum_->setText(userName);
  city_->setText(accountSafeText(SessionStore::current().cityName()));
  // Without a user name (a social account with no phone) there is no password to change.
  modifyCell()->setHidden(userName.empty());
  AppUtils::setExtraCellLineHidden(table_);
}

void RVAccountAndSafeCtr::clickChangePwd(const std::shared_ptr<base::Object>&) {
  if (auto navigation = navigationController()) { navigation->pushViewController(ModifyPwd::create(), true); }
}

void RVAccountAndSafeCtr::clickChangeName(const std::shared_ptr<base::Object>&) {
  if (auto navigation = navigationController()) { navigation->pushViewController(EditItemVC::create(), true); }
}

// Hands over to Binding and pushes nothing itself, so no navigation controller is looked up here.
void RVAccountAndSafeCtr::bindingPhone(const std::shared_ptr<base::Object>&) {
  Binding::isGotoBinding();
}

int RVAccountAndSafeCtr::numberOfRowsInSection(ui::TableView&, int) {
  return kRowCount;
}

std::shared_ptr<ui::TableViewCell> RVAccountAndSafeCtr::cellForRowAtIndexPath(ui::TableView&,
                                                                              const ui::IndexPath& indexPath) {
  // Gives out the same cell objects each time, with no reuse queue, so the labels written in
  // viewWillAppear are the ones on show. An index out of range throws; a negative one does too, as
  // the cast makes it huge.
  return cells_.at(static_cast<size_t>(indexPath.row));
}

double RVAccountAndSafeCtr::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return kAccountSafeRowHeight;
}

void RVAccountAndSafeCtr::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // Done before the switch, so the row does not stay highlighted whichever case follows.
  tableView.deselectRowAtIndexPath(indexPath, /*animated=*/true);
  switch (indexPath.row) {
    case kNickNameRow:
      clickChangeName(nullptr);
      break;
    case kPhoneRow:
      bindingPhone(nullptr);
      break;
    case kPasswordRow:
      // A hidden row takes no touches; a selection sent to it anyway does nothing.
      if (!modifyCell()->isHidden()) { clickChangePwd(nullptr); }
      break;
    default:
      break;
  }
}
