/*
 * Runs the home screen, which shows dealers and mates near a position either on maps or in lists.
 * One scroll view holds the two maps and another the two lists, each with the dealer page at
 * offset 0 and the mate page one screen width to the right; isMapState_ picks the scroll view and
 * the segment picks the page. Position, brand and need go into getNearMateListWithType, whose
 * replies update the dealer pages or, through nearby_, the mate lists. The current need is kept in
 * nearby_, which the mate pages share. While no position is known, a reload sends nothing.
 */
#include "Catalogue/RVHomeCtr.hpp"

#include "AppCore/AppDelegate.hpp"
#include "AppCore/AppUtils.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/MateInfo.hpp"
#include "AppCore/Openers.hpp"
#include "AppCore/SessionStore.hpp"
#include "AppCore/WQLocalManager.hpp"
#include "Catalogue/AdRecord.hpp"
#include "Catalogue/NearbyRecord.hpp"
#include "Catalogue/PickerRecords.hpp"
#include "Catalogue/RVAdView.hpp"
#include "Catalogue/RVBrandAndNeedSelectCtr.hpp"
#include "Catalogue/RVCityListCtr.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/geo/MapRegion.hpp"
#include "Platform/geo/MapView.hpp"
#include "Platform/ui/Action.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "Platform/ui/Window.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/UIColor+WQFramework.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace {

// Mylocation reads the stored value as a number, while DataInit only asks whether there is one.
constexpr const char* kHomeChoiceNeedKey = "isChoiceNeed";
constexpr double kHomeNoticeHeight = 30;
constexpr double kHomeTabBarHeight = 49;
constexpr double kHomeNavBarHeight = 44;
constexpr double kHomeStatusBarHeight = 20;

constexpr const char* kHomeAdsKey = "adsurls_arr";

// The format writes six decimals, so 31.2304 becomes "31.230400".
std::string homeDegrees(double degrees) {
  return fmt::format("{:f}", degrees);
}

// The text a label shows for a value: "" for a missing or null one.
std::string homeShown(const base::Value& value) {
  return value.isNil() ? std::string() : value.description();
}

}  // namespace

std::shared_ptr<RVHomeCtr> RVHomeCtr::create() {
  auto home = std::shared_ptr<RVHomeCtr>(new RVHomeCtr());
  // Registering needs the shared pointer, which is not available inside the constructor.
  home->nearby_->addObserver(home);
  return home;
}

RVHomeCtr::RVHomeCtr() = default;

void RVHomeCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  UIInit();
  DataInit();
}

void RVHomeCtr::viewWillAppear(bool animated) {
  BaseController::viewWillAppear(animated);
  // Dropping the pending task means that leaving and returning within the delay leads to one ad
  // request, not two.
  adInfo_.cancel();
  adInfo_ = base::RunLoop::main().postDelayed(kAdInfoDelaySeconds, [weak = base::weakSelf(this)] {
    if (auto self = weak.lock()) { self->getAdInfo(); }
  });
}

// ---- building

void RVHomeCtr::UIInit() {
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  const double w = screen.width();
  const double h = screen.height();
  // The view begins below the status and navigation bars.
  const double v = h - kHomeStatusBarHeight - kHomeNavBarHeight;
  auto self = base::weakSelf(this).lock();

  navBarView_ = ui::View::create(ui::Rect(0, 0, w, kHomeNavBarHeight));
  if (auto theme = themeColor()) { navBarView_->setBackgroundColor(*theme); }
  navigationItem()->setTitleView(navBarView_);
  navLeftBt_ = ui::Button::create(ui::Rect(0, 0, 70, 40));
  navLeftBt_->setAccessibilityIdentifier("cityButton");
  navLeftBt_->titleLabel()->setFont(ui::Font::system(12));
  navLeftBt_->titleLabel()->setLineBreakMode(ui::LineBreakMode::wordWrap);
  navLeftBt_->titleLabel()->setNumberOfLines(0);
  navLeftBt_->addTarget(ui::makeTargetAction(self, "leftBarBtPressed:", &RVHomeCtr::leftBarBtPressed),
                        ui::ControlEvent::kTouchUpInside);
  navBarView_->addSubview(navLeftBt_);
  navRightBt_ = ui::Button::create(ui::Rect(265, 0, 44, 44));
  navRightBt_->setImage(ui::Image::named("ic_list"));
  navRightBt_->setAccessibilityIdentifier("mapListButton");  // image-only buttons are found by id
  navRightBt_->addTarget(ui::makeTargetAction(self, "navRightBtClick", &RVHomeCtr::navRightBtClick),
                         ui::ControlEvent::kTouchUpInside);
  navBarView_->addSubview(navRightBt_);
  // The order of the titles fixes the page numbers used throughout: 0 is dealers and 1 is mates,
  // and each is multiplied by the screen width to get a scroll offset.
  segment_ = WQSegment::create(ui::Rect(75, 5, 170, 30), {"附近经销商", "附近团友"}, 1);
  segment_->setDelegate(base::weakSelf(this));
  navBarView_->addSubview(segment_);

  isMapState_ = true;
  // The pages lie between the notice line and the tab bar. On a 320 by 568 screen v is 504, so a
  // page starts at 30 and is 504 - 30 - 49 = 425 high.
  const ui::Rect pageFrame(0, kHomeNoticeHeight, w, v - kHomeNoticeHeight - kHomeTabBarHeight);

  mapScrollView_ = ui::ScrollView::create(view()->bounds());
  // Pages change only by setting the offset in code, which dealerMapShown depends on.
  mapScrollView_->setScrollEnabled(false);
  mapScrollView_->setHidden(false);
  mapScrollView_->setContentSize({2 * w, 0});
  mapScrollView_->setBackgroundColor(WQFramework::themeBgColor());
  view()->addSubview(mapScrollView_);
  sellerMapViewCtr_ = RVMapViewCtr::create(2);
  sellerMapViewCtr_->setDelegate(base::weakSelf(this));
  sellerMapViewCtr_->view()->setFrame(pageFrame);
  mapScrollView_->addSubview(sellerMapViewCtr_->view());
  customerMapViewCtr_ = RVMapViewCtr::create(1);
  customerMapViewCtr_->setDelegate(base::weakSelf(this));
  customerMapViewCtr_->view()->setFrame(pageFrame.offsetBy(w, 0));
  mapScrollView_->addSubview(customerMapViewCtr_->view());
  // cityPicked goes through this array to move both maps to the chosen city.
  mapViewCtrArr_ = {sellerMapViewCtr_, customerMapViewCtr_};

  listScrollView_ = ui::ScrollView::create(view()->bounds());
  listScrollView_->setScrollEnabled(false);
  listScrollView_->setContentSize({2 * w, 0});
  listScrollView_->setHidden(true);
  view()->addSubview(listScrollView_);
  sellerListViewCtr_ = RVSellerListViewCtr::create();
  sellerListViewCtr_->setDelegate(base::weakSelf(this));
  listScrollView_->addSubview(sellerListViewCtr_->view());
  // Without an opener for the mate pages this is null and the list side has only the dealer page,
  // so later uses of customerPages_ test it first.
  customerPages_ = openers().nearMatePages(nearby_);
  customerListCtr_ = customerPages_ ? customerPages_->viewController() : nullptr;
  listViewCtrArr_ = {sellerListViewCtr_};
  if (customerListCtr_) {
    // As tall as the map pages: the pages inside reach down to the tab bar, and rows
    // outside the container's bounds would take no touches.
    customerListCtr_->view()->setFrame(pageFrame.offsetBy(w, 0));
    listScrollView_->addSubview(customerListCtr_->view());
    listViewCtrArr_.push_back(customerListCtr_);
  }

  // Added after both scroll views, so that it lies above whichever of them is visible.
  auto notice = ui::View::create(ui::Rect(0, 0, w, kHomeNoticeHeight));
  notice->setBackgroundColor(ui::Color::white());
  auto voice = ui::ImageView::create(ui::Rect(15, 8, 18, 14));
  voice->setImage(ui::Image::named("ad_voice"));
  notice->addSubview(voice);
  // On a width of 320 the text starts at 15 + 18 + 3 = 36 and ends at 245; the separator takes one
  // point and the filter button the remaining 74.
  const double textLeft = voice->frame().maxX() + 3;
  infoTxt_ = ui::Label::create(ui::Rect(textLeft, 0, w - 75 - textLeft, kHomeNoticeHeight));
  infoTxt_->setFont(ui::Font::system(12));
  infoTxt_->setTextColor(WQFramework::themeTxtGrayColor());
  infoTxt_->setBackgroundColor(ui::Color::clear());
  notice->addSubview(infoTxt_);
  auto separator = ui::View::create(ui::Rect(infoTxt_->frame().maxX(), 3, 1, 24));
  separator->setBackgroundColor(ui::Color::fromRGB(233, 233, 233));
  notice->addSubview(separator);
  filterBt_ =
      ui::Button::create(ui::Rect(separator->frame().maxX(), 0, w - separator->frame().maxX(), kHomeNoticeHeight));
  filterBt_->setImage(ui::Image::named("filtericon"));
  filterBt_->setAccessibilityIdentifier("filterButton");
  filterBt_->addTarget(ui::makeTargetAction(self, "clickFilter", &RVHomeCtr::clickFilter),
                       ui::ControlEvent::kTouchUpInside);
  notice->addSubview(filterBt_);
  view()->addSubview(notice);

  // The button's lower edge is at h - 123 and the tab bar begins at h - 113, which leaves 10
  // points between them. Being added last keeps it above the maps and lists.
  choiceBt_ = ui::Button::create(ui::Rect(w - 50, h - 163, 40, 40));
  choiceBt_->setImage(ui::Image::named("choice_icon"));
  choiceBt_->setAccessibilityIdentifier("needButton");
  choiceBt_->addTarget(ui::makeTargetAction(self, "clickChoice", &RVHomeCtr::clickChoice),
                       ui::ControlEvent::kTouchUpInside);
  view()->addSubview(choiceBt_);
}

void RVHomeCtr::DataInit() {
  // The brand sent until clickFilter picks another; the pull requests and cityPicked send the same
  // value.
  brandId_ = "0";
  // The ad pictures are requested only if a need choice has been stored.
  if (base::UserDefaults::standard().objectForKey(kHomeChoiceNeedKey).isNil() == false) { getAdPhoto(); }
  const long userType = SessionStore::current().userType().integerValue();
  if (SessionStore::current().isSignedIn() && (userType == 2 || userType == 3)) {
    base::RunLoop::main().postDelayed(kMerchantCheckDelaySeconds, [weak = base::weakSelf(this)] {
      if (auto self = weak.lock()) { self->updateMerchantInfo(); }
    });
  }
}

// ---- position and nearby rows

long RVHomeCtr::currentNeed() const {
  return nearby_->need();
}

// Converting a need to its page index and back gives the need under which that page keeps its
// rows. Rows and loading state must both be addressed this way to reach the same page.
unsigned long RVHomeCtr::matesNeed(long need) {
  return static_cast<unsigned long>(NearMatePages::getReqTypeFromIndex(NearMatePages::getIndexFrom(need)));
}

// An exact comparison works because the offset is only ever set to 0 or one screen width, without
// animation. The map scroll view is asked even while the lists are shown, and choosing a segment
// there does not move it.
bool RVHomeCtr::dealerMapShown() const {
  return mapScrollView_->contentOffset().x == 0;
}

void RVHomeCtr::Mylocation(Location& /*location*/, const geo::Placemark& address) {
  if (isGetMylocation_) { return; }  // both map pages report their first fix; the first counts
  longtitude_ = homeDegrees(address.coordinate.longitude);
  latitude_ = homeDegrees(address.coordinate.latitude);
  navLeftBt_->setTitle(address.locality);
  if (SessionStore::current().isSignedIn()) {
    AlertUtils::showLoadingWithMessage("上传地理位置", view());
    // Success needs no step of its own: the nearby request started below puts its own message on
    // the same view and hides it when the reply comes.
    auto [onReply, onFailure] = replyTo(this, [](RVHomeCtr&, const base::Value&) {});
    ComData::shareInstance()->uploadLocationWithLat(latitude_, longtitude_, onReply, onFailure);
  }
  isGetMylocation_ = true;
  AppUtils::setMyLantitudeDist(latitude_, longtitude_);
  // The stored choice, or none (which reads as buying a car).
  nearby_->setNeed(base::UserDefaults::standard().objectForKey(kHomeChoiceNeedKey).integerValue());
  // The first request is for dealers whichever page is showing. The need must already be set,
  // because currentNeed() reads it back from nearby_.
  getNearMateListWithType(kDealers, longtitude_, latitude_, brandId_, currentNeed());
}

void RVHomeCtr::reLoadLocationWithLat(const std::string& latitude, const std::string& longitude) {
  reloadAt(latitude, longitude);
}

// Makes the given position the current one, which later segment, filter and need changes reuse.
// The kind of rows requested follows the page the map scroll view is on.
void RVHomeCtr::reloadAt(const base::Value& latitude, const base::Value& longitude) {
  const int kind = dealerMapShown() ? kDealers : kMates;
  latitude_ = latitude;
  longtitude_ = longitude;
  getNearMateListWithType(kind, longtitude_, latitude_, brandId_, currentNeed());
}

void RVHomeCtr::getNearMateListWithType(int kind, const base::Value& longitude, const base::Value& latitude,
                                        const base::Value& brandId, long need) {
  // Covers calls made before any position is known: no request goes out and no loading message
  // appears.
  if (longitude.isNil() && latitude.isNil()) { return; }
  const bool dealers = kind == kDealers;
  AlertUtils::showLoadingWithMessage(dealers ? "获取附近经销商" : "获取附近团友", view());
  auto [onReply, onFailure] = replyTo(
      this,
      [kind, need](RVHomeCtr& screen, const base::Value& reply) {
        AlertUtils::hideToastInView(screen.view());
        base::Value data = reply["data"];
        // Null or non-array data becomes an empty array, which is still applied below and so
        // clears the rows of the previous position.
        base::Value rows = data.isEmptyData() || !data.isArray() ? base::Value::array() : data;
        if (rows.size() == 0) {
          AlertUtils::showToastWithMessage(kind == kDealers ? "附近没有经销商" : "附近没有相同需求团友", screen.view());
        }
        screen.applyNearbyRows(kind, need, rows);
        screen.finishLoaders(need);
      },
      [need](RVHomeCtr& screen, const std::string& message) {
        AlertUtils::showToastWithMessage(message, screen.view());
        // The rows shown before stay after a failure, but the pull views must stop loading all the
        // same.
        screen.finishLoaders(need);
      });
  ComData::shareInstance()->getUserAndDisWithLongtitude(longitude, latitude, static_cast<int>(need), brandId,
                                                        dealers ? kDealers : kMates, onReply, onFailure);
}

// Dealer rows go to the map and the list together. Mate rows go to the map and to nearby_, which
// the mate pages share, so no list is reloaded here.
void RVHomeCtr::applyNearbyRows(int kind, long need, const base::Value& rows) {
  if (kind == kDealers) {
    sellerMapViewCtr_->resetAnnitations(rows);
    sellerListViewCtr_->setDataArr(rows);
    sellerListViewCtr_->tableView()->reloadData();
    return;
  }
  customerMapViewCtr_->resetAnnitations(rows);
  nearby_->setMates(matesNeed(need), rows);
}

// Ends the loading state on both sides because it is not told which kind of request has finished.
void RVHomeCtr::finishLoaders(long need) {
  nearby_->finishLoading(matesNeed(need));
  sellerListViewCtr_->pullToRefresh()->finishedLoading();
}

// Leaves the chosen brand and need aside: it sends brand "0" and need 3, the value
// clickSellerWithDict treats as any need.
void RVHomeCtr::getSellerList() {
  getNearMateListWithType(kDealers, longtitude_, latitude_, "0", 3);
}

// The need comes from the caller, not from currentNeed(), since a mate page asks for its own rows.
void RVHomeCtr::getMateMixListWithType(unsigned long need) {
  getNearMateListWithType(kMates, longtitude_, latitude_, "0", static_cast<long>(need));
}

// Reaches this screen through the observer registered in create(); the answer returns to nearby_
// by setMates and finishLoading.
void RVHomeCtr::nearbyMatesWanted(unsigned long need) {
  getMateMixListWithType(need);
}

// ---- switching

void RVHomeCtr::navRightBtClick() {
  // Flipped first, so the branches below describe the state being entered.
  isMapState_ = !isMapState_;
  const long i = segment_->lastSelectedIndex();
  const double w = ui::Screen::mainScreen()->bounds().width();
  if (!isMapState_) {
    mapScrollView_->setHidden(true);
    listScrollView_->setHidden(false);
    navRightBt_->setImage(ui::Image::named("map"));
    listScrollView_->setContentOffset({static_cast<double>(i) * w, 0}, /*animated=*/false);
    if (i == 1) {
      // Carries the map's rows into the lists, so switching the view sends no request.
      showMatePageFromMap();
    } else if (i == 0) {
      sellerListViewCtr_->setDataArr(sellerMapViewCtr_->annotationList());
      sellerListViewCtr_->tableView()->reloadData();
    }
    return;
  }
  mapScrollView_->setHidden(false);
  listScrollView_->setHidden(true);
  navRightBt_->setImage(ui::Image::named("ic_list"));
  mapScrollView_->setContentOffset({static_cast<double>(i) * w, 0}, /*animated=*/false);
  if (i == 0) {
    // The way back works alike: the map takes over the rows the list holds now, which may be newer
    // after a pull.
    sellerMapViewCtr_->resetAnnitations(sellerListViewCtr_->dataArr());
  } else if (i == 1 && customerPages_) {
    // The user may have turned to another mate page in the list, so the rows are looked up by the
    // selected page and not by the current need.
    const long page = customerPages_->selectedPage();
    customerMapViewCtr_->resetAnnitations(
        nearby_->mates(static_cast<unsigned long>(NearMatePages::getReqTypeFromIndex(page))));
  }
}

void RVHomeCtr::showMatePageFromMap() {
  if (!customerPages_) { return; }
  const long need = currentNeed();
  // Turns to the page of the current need first, then stores the map's rows under that same page's
  // need.
  customerPages_->selectPage(NearMatePages::getIndexFrom(need));
  nearby_->setMates(matesNeed(need), customerMapViewCtr_->annotationList());
}

void RVHomeCtr::segmentValueChange(const std::shared_ptr<ui::Button>& sender) {
  if (!sender) { return; }
  // The tapped button's tag serves as the page index.
  const long t = sender->tag();
  const double w = ui::Screen::mainScreen()->bounds().width();
  if (isMapState_) {
    // Must precede reloadAt, which derives the kind from this offset: with t = 1 on a 320-point
    // screen the offset is 320, so mates are requested.
    mapScrollView_->setContentOffset({static_cast<double>(t) * w, 0}, /*animated=*/false);
    reloadAt(latitude_, longtitude_);  // before the first placemark this asks nothing
    return;
  }
  listScrollView_->setContentOffset({static_cast<double>(t) * w, 0}, /*animated=*/false);
  // In list state a segment change only carries over rows the map already has and requests
  // nothing; the dealer list keeps its own.
  if (t == 1) { showMatePageFromMap(); }
}

// ---- opening dealers and mates

void RVHomeCtr::clickMapAnnation(const base::Value& row) {
  // Both maps report taps here, so the row itself decides which page opens.
  if (NearbyRecord::from(row).isMate()) {
    goToPersonWithDict(row);
  } else {
    clickSellerWithDict(row);
  }
}

void RVHomeCtr::clickSellerCallBack(const base::Value& row) {
  clickSellerWithDict(row);
}

void RVHomeCtr::nearbyMateTapped(const base::Value& row) {
  goToPersonWithDict(row);
}

void RVHomeCtr::clickSellerWithDict(const base::Value& row) {
  // A tap while signed out leads to the login page and is not remembered, so the user has to tap
  // the dealer again afterwards.
  if (!SessionStore::current().isSignedIn()) {
    pushLogin();
    return;
  }
  // The product list knows no "any need": it opens on car purchase.
  const long need = currentNeed();
  const NearbyRecord dealer = NearbyRecord::from(row);
  // A need of 3 is sent as 0, while 1, for example, stays 1. The current brand goes along, so the
  // product list starts with the same filter.
  auto list =
      openers().productList(ProductListQuery{dealer.distributorId, brandId_, need == 3 ? 0 : need, dealer.disShopName});
  if (!list) { return; }
  list->setHidesBottomBarWhenPushed(true);
  push(list);
}

// No page is pushed at once: the row only supplies the user id, and openPerson opens the page from
// the detail reply.
void RVHomeCtr::goToPersonWithDict(const base::Value& row) {
  if (!SessionStore::current().isSignedIn()) {
    pushLogin();
    return;
  }
  AlertUtils::showLoadingWithMessage("请稍候", view());
  auto [onReply, onFailure] = replyTo(this, &RVHomeCtr::openPerson);
  ComData::shareInstance()->getNearMateDetailInfoWithMateId(NearbyRecord::from(row).userId, onReply, onFailure);
}

void RVHomeCtr::openPerson(const base::Value& reply) {
  AlertUtils::hideToastInView(view());
  base::Value info = reply["data"];
  // Checked before the opener is called, so a record that may not be shown ends in a message and
  // no page is created.
  if (!MateInfo::canOpen(info)) {
    AlertUtils::showToastWithMessage("不能查看详细信息", view());
    return;
  }
  auto person = openers().personInfo(info);
  if (!person) { return; }
  person->setHidesBottomBarWhenPushed(true);
  push(person);
}

void RVHomeCtr::pushLogin() {
  auto login = openers().login();
  if (!login) { return; }
  login->setHidesBottomBarWhenPushed(true);
  push(login);
}

void RVHomeCtr::push(const std::shared_ptr<ui::ViewController>& screen) {
  // Without a navigation controller the new screen is simply dropped.
  if (auto nav = navigationController()) { nav->pushViewController(screen, /*animated=*/true); }
}

// ---- merchant review

void RVHomeCtr::updateMerchantInfo() {
  // An edit state of 1 needs no further check, so neither the message nor the request follows.
  if (SessionStore::current().editState().integerValue() == 1) { return; }
  AlertUtils::showToastWithMessage("检测资料信息状态", view());
  ComData::shareInstance()->verifymerregWithSuccess(
      [weak = base::weakSelf(this)](const auto&, const base::Value& reply) {
        if (auto self = weak.lock()) { AlertUtils::hideToastInView(self->view()); }
        // Stored outside the test for the screen because the state belongs to the session and must
        // be kept even if this page is gone. It is saved as text, and the check at the top of this
        // method reads it back as a number.
        SessionStore::current().setEditState(base::Value(reply["data"].description()));
      },
      [weak = base::weakSelf(this)](const auto&, const std::string& message) {
        if (auto self = weak.lock()) { AlertUtils::showToastWithMessage(message, self->view()); }
      });
}

void RVHomeCtr::gotoRootViewCtr() {
  if (auto delegate = AppDelegate::delegate()) { delegate->showMainCtr(); }
}

// ---- filters

void RVHomeCtr::leftBarBtPressed(const std::shared_ptr<ui::Button>& /*sender*/) {
  auto cities = RVCityListCtr::create(RVCityListCtr::kReturnCity, navLeftBt_->currentTitle());
  // Only the city's name is used; its position comes from geocoding in cityPicked. The weak
  // capture keeps the picker from holding this screen alive.
  cities->setBlock([weak = base::weakSelf(this)](const base::Value& cityName, const base::Value& /*cityId*/) {
    if (auto self = weak.lock()) { self->cityPicked(cityName); }
  });
  cities->setHidesBottomBarWhenPushed(true);
  push(cities);
}

void RVHomeCtr::cityPicked(const base::Value& cityName) {
  const std::string name = homeShown(cityName);
  // The button shows the new name at once, before it is known whether the city can be found.
  navLeftBt_->setTitle(name);
  // Held as a member so that the geocoder outlives this call while the lookup is running, and
  // reused for later picks.
  if (!geocoder_) { geocoder_ = geo::Geocoder::create(); }
  geocoder_->geocodeAddressString(
      name, [weak = base::weakSelf(this), name](const std::vector<geo::Placemark>& placemarks,
                                                const std::optional<base::Error>& error) {
        auto self = weak.lock();
        if (!self) { return; }
        // An error and an empty result are treated alike: maps and rows stay as they were.
        if (error || placemarks.empty()) {
          AlertUtils::showToastWithMessage("没有找到该城市", self->view());
          return;
        }
        const geo::Coordinate centre = placemarks.front().coordinate;
        base::Value latitude = homeDegrees(centre.latitude);
        base::Value longitude = homeDegrees(centre.longitude);
        // The city the device is in: its dealers around the user's own position.
        if (!name.empty() && WQLocalManager::sharedInstance()->strCity().find(name) != std::string::npos) {
          latitude = base::UserDefaults::standard().objectForKey("mylatitude");
          longitude = base::UserDefaults::standard().objectForKey("mylongtitude");
        }
        // The coordinates are passed on without being stored, so latitude_ and longtitude_ keep
        // their values for later reloads.
        self->getNearMateListWithType(kDealers, longitude, latitude, "0", self->currentNeed());
        // Both maps centre on the city itself, even where the dealers were requested around the
        // user's own position.
        for (const auto& page : self->mapViewCtrArr_) {
          const auto& map = page->mapView();
          if (!map) { continue; }
          map->setRegion(map->regionThatFits(geo::regionMakeWithDistance(centre, RVMapViewCtr::kRegionMeters,
                                                                         RVMapViewCtr::kRegionMeters)),
                         /*animated=*/true);
        }
      });
}

void RVHomeCtr::clickFilter() {
  // A negative need would turn into a huge number when cast to unsigned, so it is raised to 0
  // first.
  auto chooser = RVBrandAndNeedSelectCtr::create(
      static_cast<unsigned long>(std::max(0L, currentNeed())), brandId_,
      [weak = base::weakSelf(this)](unsigned long need, const base::Value& brand) {
        auto self = weak.lock();
        if (!self) { return; }
        // Need and brand have to be set before reloadAt, which reads both for its request.
        self->nearby_->setNeed(static_cast<long>(need));
        self->brandId_ = BrandRecord::from(brand).id;
        // In list state the mate pages turn to the one for the new need; in map state
        // showMatePageFromMap does this when the lists are opened.
        if (!self->isMapState_ && self->customerPages_) {
          self->customerPages_->selectPage(NearMatePages::getIndexFrom(static_cast<long>(need)));
        }
        self->reloadAt(self->latitude_, self->longtitude_);
      });
  chooser->setHidesBottomBarWhenPushed(true);
  push(chooser);
}

void RVHomeCtr::clickChoice() {
  auto delegate = AppDelegate::delegate();
  if (!delegate || !delegate->window()) { return; }
  ui::View::transitionWithView(delegate->window(), 0.25, ui::AnimationOption::kTransitionCrossDissolve,
                               [weak = base::weakSelf(this)] {
                                 // Animations are off while the overlay is added, so that only the
                                 // window's cross-dissolve is seen. The previous setting is
                                 // restored afterwards, not simply switched on.
                                 const bool animations = ui::View::areAnimationsEnabled();
                                 ui::View::setAnimationsEnabled(false);
                                 auto overlay = RVChoiceNeedView::create();
                                 overlay->setDelegate(weak);
                                 auto app = ui::Application::sharedApplication();
                                 if (auto window = app ? app->keyWindow() : nullptr) { window->addSubview(overlay); }
                                 ui::View::setAnimationsEnabled(animations);
                               });
}

// Called by the overlay from clickChoice. The chosen brand stays in force, and only the need
// changes before the reload.
void RVHomeCtr::choiceNeedDelegate(unsigned long need) {
  nearby_->setNeed(static_cast<long>(need));
  reloadAt(latitude_, longtitude_);
}

// ---- advertising

void RVHomeCtr::getAdInfo() {
  auto [onReply, onFailure] = replyTo(
      this,
      [](RVHomeCtr& screen, const base::Value& reply) {
        screen.infoTxt_->setText(homeShown(AdRecord::from(reply["data"]).content));
      },
      [](RVHomeCtr&, const std::string&) {});  // the ad line stays as it was
  ComData::shareInstance()->gethomeAdInfo(onReply, onFailure);
}

void RVHomeCtr::getAdPhoto() {
  AlertUtils::showLoadingWithMessage("请稍后", view());
  auto [onReply, onFailure] = replyTo(this, &RVHomeCtr::applyAdPhotos);
  ComData::shareInstance()->getAdImgWithType(0, onReply, onFailure);
}

void RVHomeCtr::applyAdPhotos(const base::Value& reply) {
  AlertUtils::hideToastInView(view());
  const base::Value list = reply["data"];
  // Returning here leaves the remembered pictures untouched, so an empty reply does not make the
  // next one look new.
  if (!list.isArray() || list.size() == 0) { return; }
  std::string joined;
  // The joined addresses serve only as a fingerprint for the comparison below. A changed, added or
  // reordered picture normally gives another text.
  for (const base::Value& record : list.items()) { joined += homeShown(AdRecord::from(record).imageUrl); }
  base::UserDefaults& defaults = base::UserDefaults::standard();
  const base::Value stored = defaults.objectForKey(kHomeAdsKey);
  // A missing or non-text stored value counts as different, so the first list received is shown.
  if (!(stored.isText() && stored.text() == joined)) {
    auto app = ui::Application::sharedApplication();
    if (auto window = app ? app->keyWindow() : nullptr) { window->addSubview(RVAdView::create(list)); }
  }
  // Remembered so that the next reply with the same pictures does not bring up the ad view again.
  defaults.setObject(joined, kHomeAdsKey);
  defaults.synchronize();
}
