/*
 * Shows a table of two sections with one row each, the account row and the cache row, and a footer
 * with the logout button. The row's section decides its title and what a tap does. sizeLabel_
 * links the table to the cache code: building the cache row's cell creates it, and readCacheImg
 * fills it, once after a delay and again after each clearing. Work that finishes later holds the
 * screen weakly, so a closed screen is neither kept alive nor updated.
 */
#include "Account/RVSettingViewController.hpp"

#include "Account/AccountLogout.hpp"
#include "Account/ImageDiskCache+Size.hpp"
#include "AppCore/AppDelegate.hpp"
#include "AppCore/Openers.hpp"
#include "Platform/kit/ImageDiskCache.hpp"
#include "Platform/ui/Action.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/AlertUtils.hpp"

#include <fmt/format.h>

namespace {

constexpr double kSettingRowHeight = 44;
// Indexed by section, not by row, as each section has a single row.
const char* const kSettingRowTitles[] = {"账号与安全", "清除缓存"};

// Two decimals are always written: a size of 12.3 reads "12.30M".
std::string settingSizeText() {
  return fmt::format("{:.2f}M", Size::checkTmpSize(*ui::ImageDiskCache::shared()));
}

}  // namespace

std::shared_ptr<RVSettingViewController> RVSettingViewController::create() {
  return std::shared_ptr<RVSettingViewController>(new RVSettingViewController());
}

RVSettingViewController::RVSettingViewController() = default;

void RVSettingViewController::viewDidLoad() {
  BaseController::viewDidLoad();
  setTitle("设置");
  initUI();
}

void RVSettingViewController::initUI() {
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  const double w = screen.width();
  // Starts 20 below the top and ends 49 above the bottom: a height of 667 gives a table 598 high,
  // from 20 to 618.
  setTab_ = ui::TableView::create(ui::Rect(0, 20, w, screen.height() - 69), ui::TableViewStyle::plain);
  setTab_->setBackgroundColor(ui::Color::clear());
  setTab_->setBackgroundView(ui::View::create());
  setTab_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
  setTab_->setDataSource(base::weakSelf(this));
  setTab_->setDelegate(base::weakSelf(this));
  view()->addSubview(setTab_);

  // The 110 are 30 above the button, its 50, and 30 below.
  auto footer = ui::View::create(ui::Rect(0, 0, w, 110));
  auto logout = ui::Button::buttonWithType(ui::ButtonType::custom);
  logout->setBackgroundColor(ui::Color::fromRGB(37, 172, 223));
  logout->setFrame(ui::Rect(20, 30, w - 40, 50));
  logout->setTitle("退出登录");
  logout->layer().setCornerRadius(20);
  // Clips the button's content to the rounded corners set above.
  logout->setClipsToBounds(true);
  logout->titleLabel()->setFont(ui::Font::system(16));
  logout->addTarget(
      ui::makeTargetAction(base::weakSelf(this).lock(), "quitLogin:", &RVSettingViewController::quitLogin),
      ui::ControlEvent::kTouchUpInside);
  footer->addSubview(logout);
  setTab_->setTableFooterView(footer);

  // The label does not exist until the table has asked for the cache row's cell, so the first
  // reading waits. If the screen is gone by then, nothing happens.
  base::RunLoop::main().postDelayed(kFirstSizeDelay, [weak = base::weakSelf(this)] {
    if (auto self = weak.lock()) { self->readCacheImg(); }
  });
}

// Without the label the size is not even measured, so this may be called at any time after the
// screen is created.
void RVSettingViewController::readCacheImg() {
  if (sizeLabel_) { sizeLabel_->setText(settingSizeText()); }
}

void RVSettingViewController::clearCache() {
  AlertUtils::showToastWithMessage("清除缓存中", view(), kClearSpinnerSeconds, /*beIndeter=*/true);
  // The size is read in the completion, not after the call, because files may still be there when
  // clearDisk returns. The toast is hidden last, once the new size shows.
  ui::ImageDiskCache::shared()->clearDisk([weak = base::weakSelf(this)] {
    auto self = weak.lock();
    if (!self) { return; }
    self->readCacheImg();
    AlertUtils::hideToastInView(self->view());
  });
}

void RVSettingViewController::quitLogin(const std::shared_ptr<ui::Button>&) {
  AccountLogout::run(view());
}

void RVSettingViewController::gotoRootViewCtr() {
  if (auto appDelegate = AppDelegate::delegate()) { appDelegate->showMainCtr(); }
}

int RVSettingViewController::numberOfRowsInSection(ui::TableView&, int) {
  return 1;
}

std::shared_ptr<ui::TableViewCell> RVSettingViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                  const ui::IndexPath& indexPath) {
  // Each position has its own identifier: the cache row (row 0, section 1) ends in "01". A reused
  // cell is returned untouched, so with one shared identifier a row could appear with the other's
  // title, and the cache row without its size label.
  const std::string identifier = fmt::format("RVSettingViewController{}{}", indexPath.row, indexPath.section);
  if (auto reused = tableView.dequeueReusableCellWithIdentifier(identifier)) { return reused; }
  auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::defaultStyle, identifier);
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::none);
  const double w = ui::Screen::mainScreen()->bounds().width();
  auto panel = ui::View::create(ui::Rect(0, 0, w, kSettingRowHeight));
  panel->setBackgroundColor(ui::Color::white());
  panel->layer().setBorderWidth(0.5);
  panel->layer().setBorderColor(ui::Color::systemGray());
  cell->contentView()->addSubview(panel);

  auto title = ui::Label::create(ui::Rect(10, 0, 200, panel->frame().height()));
  title->setTextColor(ui::Color::black());
  title->setFont(ui::Font::system(14));
  title->setText(kSettingRowTitles[indexPath.section == 0 ? 0 : 1]);
  panel->addSubview(title);
  if (indexPath.section == 1) {
    // Ends 10 before the right edge: at a width of 320 it runs from 100 to 310. It lies over part
    // of the title (10 to 210), so its background must stay clear and its text right-aligned. It
    // has no text until readCacheImg runs.
    sizeLabel_ = ui::Label::create(ui::Rect(100, 0, w - 110, panel->frame().height()));
    sizeLabel_->setTextColor(ui::Color::black());
    sizeLabel_->setFont(ui::Font::system(14));
    sizeLabel_->setTextAlignment(ui::TextAlignment::right);
    sizeLabel_->setBackgroundColor(ui::Color::clear());
    panel->addSubview(sizeLabel_);
  }
  return cell;
}

double RVSettingViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return kSettingRowHeight;
}

double RVSettingViewController::heightForHeaderInSection(ui::TableView&, int section) {
  return section == 0 ? 15 : 10;
}

// An empty view that serves as the gap above a row. Its heights, 15 and 10, have to match
// heightForHeaderInSection.
std::shared_ptr<ui::View> RVSettingViewController::viewForHeaderInSection(ui::TableView&, int section) {
  const double w = ui::Screen::mainScreen()->bounds().width();
  return ui::View::create(ui::Rect(0, 0, w, section == 0 ? 15 : 10));
}

void RVSettingViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, /*animated=*/true);
  if (indexPath.section == 1) {
    clearCache();
    return;
  }
  auto account = openers().accountAndSafe();
  auto nav = navigationController();
  // Both the account screen and the navigation controller can be null; the tap then does nothing
  // further.
  if (account && nav) { nav->pushViewController(account, /*animated=*/true); }
}
