#pragma once

#include "Platform/base/Value.hpp"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace ui {
class TabBarController;
class TableViewCell;
class View;
class ViewController;
}  // namespace ui

class NearMatePages;
class NearbyModel;
class PendingRequests;

/// A typed way to make what one library needs of another: a call with its arguments,
/// answered by the factory that App/AppScenes.cpp sets. While nobody set it (a test of one
/// library sets only the ones its screens reach) the call answers null. Setting again
/// replaces the factory. Main thread only.
template <class Signature>
class Opener;

template <class R, class... Args>
class Opener<R(Args...)> {
 public:
  using Factory = std::function<R(Args...)>;

  Opener& operator=(Factory factory) {
    factory_ = std::move(factory);
    return *this;
  }
  R operator()(Args... args) const { return factory_ ? factory_(std::forward<Args>(args)...) : R(); }
  explicit operator bool() const { return static_cast<bool>(factory_); }

 private:
  Factory factory_;
};

/// What a dealer's product list opens on (the home tab's tap on a dealer).
struct ProductListQuery {
  base::Value distributorId;
  base::Value brandId;
  long need = 0;  // a NeedType: 0 buy a car, 1 insurance, 2 maintenance
  base::Value shopName;
};

/// Every screen, view and cell that a library makes without linking the library that
/// builds it, and the screens a library opens through a seam its tests replace. The
/// builder of each is named after its entry. A screen comes back new and not yet shown;
/// the caller pushes or presents it.
struct Openers {
  using Screen = std::shared_ptr<ui::ViewController>;
  // The picked city's name and id.
  using CityPicked = std::function<void(const base::Value& cityName, const base::Value& cityId)>;
  // The NeedType chosen on the chooser and the tapped BrandRecord.
  using BrandPicked = std::function<void(unsigned long need, const base::Value& brand)>;

  // ---- the window's roots (App, Account, Catalogue), shown by the application delegate
  Opener<Screen()> launch;                                  // App: FirstViewCtr
  Opener<std::shared_ptr<ui::TabBarController>()> mainTab;  // App: RVTabbarCtr
  Opener<Screen()> login;                                   // Account: LoginCtr
  Opener<Screen()> registrationCity;                        // Catalogue: RVCityListCtr binding the
                                                            // registration city, on the user's city
  Opener<Screen()> editInfo;                                // Account: RVEditInfoCtr in its own
                                                            // navigation controller
  Opener<std::shared_ptr<ui::View>()> needChoiceOverlay;    // Catalogue: RVChoiceNeedView, laid
                                                            // over the whole window

  // ---- Account
  Opener<Screen()> bindingPhone;    // RVBindingPhoneCtr
  Opener<Screen()> accountAndSafe;  // RVAccountAndSafeCtr

  // ---- Catalogue
  // RVCityListCtr returning a city: opened on `cityName`, the pick calls `picked` and pops it.
  Opener<Screen(const base::Value& cityName, CityPicked picked)> cityPicker;
  // RVBrandAndNeedSelectCtr opened on `need` and `brandId`, without the any-brand entry
  // when `notAllBrand`; a brand tap calls `picked` once and pops it.
  Opener<Screen(unsigned long need, const base::Value& brandId, bool notAllBrand, BrandPicked picked)> brandPicker;
  Opener<Screen(const ProductListQuery& query)> productList;  // RVProductListCtr
  // ProductDetailCtr of a ProductRecord, kept by reference.
  Opener<Screen(const base::Value& product)> productDetail;
  // RVBuyInfoView, the group-buy policy pop-up over lists of {"labelTitle", "labelContent"};
  // the caller adds it to the key window.
  Opener<std::shared_ptr<ui::View>(const base::Value& promotions, const base::Value& discounts)> buyInfoPopup;

  // ---- Shopping
  Opener<Screen()> mineOrders;  // RVMineOrderViewController
  // RVConfirmOrder of a list of ShopGroupRecord; it totals the lines itself.
  Opener<Screen(const base::Value& shopGroups)> confirmOrder;
  Opener<Screen()> cartFromProduct;                         // RVCartCtr, as a product detail pushes it
  Opener<Screen(const std::string& orderId)> refundDetail;  // RVRefundReqDetailCtr of one order

  // ---- Community
  Opener<Screen(const base::Value& mateInfo)> personInfo;      // PersonInfoCtr of a MateInfo
  Opener<std::shared_ptr<PendingRequests>()> pendingRequests;  // ApplyViewController: the one list
  // RVNearMateMixListCtr: the home tab's near-mates pages, showing and feeding `nearby`.
  Opener<std::shared_ptr<NearMatePages>(std::shared_ptr<NearbyModel> nearby)> nearMatePages;
  Opener<std::shared_ptr<ui::TableViewCell>()> newsRowCell;  // RVMesInfoCell, a NewsRowCell

  // ---- Chat
  // ChatViewController of one conversation: a user name, or a group id for a group.
  Opener<Screen(const std::string& chatter, bool isGroup)> chat;
  Opener<Screen()> conversationList;  // RVTalkListCtr, the message tab's first page
};

// The one set of openers; a fresh process (and each test) starts with none set.
Openers& openers();
