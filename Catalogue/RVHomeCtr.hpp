#pragma once

#include "AppCore/BaseController.hpp"
#include "AppCore/NearMatePages.hpp"
#include "AppCore/NearbyModel.hpp"
#include "Catalogue/RVChoiceNeedView.hpp"
#include "Catalogue/RVMapViewCtr.hpp"
#include "Catalogue/RVSellerListViewCtr.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/geo/Geocoder.hpp"
#include "Widgets/WQSegment.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class Button;
class Label;
class ScrollView;
}  // namespace ui

/// The home tab's first screen: the dealers and car mates around a position, each on a
/// map page or in a list, switched between dealers and mates by the title's segment and
/// between map and list by the right button. It asks the product server for the nearby
/// rows and feeds them to its pages; a tapped dealer opens its product list, a tapped
/// mate the mate's profile (the login screen for a user who is not logged in).
///
/// The nearby mates and the need of every request live in its NearbyModel, which the
/// near-mates pages (the community's) share: they write the need when they become
/// current and ask for mates; it fetches them and sets them there. Main thread only.
class RVHomeCtr : public BaseController,
                  public MapViewControllerDidSelectDelegate,
                  public RVSellerListViewCtrDelegate,
                  public NearbyObserver,
                  public WQSegmentDelegate,
                  public RVChoiceNeedViewDelegate {
 public:
  // Request kinds (the server's "usertype" of the nearby operation).
  static constexpr int kDealers = 1;
  static constexpr int kMates = 0;
  static constexpr double kAdInfoDelaySeconds = 0.2;
  static constexpr double kMerchantCheckDelaySeconds = 0.5;

  static std::shared_ptr<RVHomeCtr> create();

  static constexpr base::ClassInfo kClass{"RVHomeCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void UIInit();
  void DataInit();

  // The nearby request: nothing while both coordinates are missing.
  void getNearMateListWithType(int kind, const base::Value& longitude, const base::Value& latitude,
                               const base::Value& brandId, long need);
  void navRightBtClick();
  void clickSellerWithDict(const base::Value& row);
  void goToPersonWithDict(const base::Value& row);
  void updateMerchantInfo();
  // Asks the application delegate for a new main screen; nothing calls it.
  void gotoRootViewCtr();

  // The brand and need chooser; its choice is stored and the current page reloads.
  void clickFilter();
  // The need-choice overlay over the whole window.
  void clickChoice();
  // The city chooser; the picked city is geocoded and its dealers are asked for.
  void leftBarBtPressed(const std::shared_ptr<ui::Button>& sender);
  // The notice line, asked for each time the tab comes into view.
  void getAdInfo();
  // The advertising pop-up, shown when its images differ from those last received.
  void getAdPhoto();
  void choiceNeedDelegate(unsigned long need) override;
  // The city chooser's block: the picked city's name (its id is not needed here).
  void cityPicked(const base::Value& cityName);

  // MapViewControllerDidSelectDelegate.
  void clickMapAnnation(const base::Value& row) override;
  void Mylocation(Location& location, const geo::Placemark& address) override;
  using MapViewControllerDidSelectDelegate::Mylocation;
  void reLoadLocationWithLat(const std::string& latitude, const std::string& longitude) override;
  // RVSellerListViewCtrDelegate.
  void clickSellerCallBack(const base::Value& row) override;
  void getSellerList() override;
  // The mates of `need` around the position kept, any brand.
  void getMateMixListWithType(unsigned long need);
  // NearbyObserver: a near-mates page asks for mates; a near-mate row was tapped.
  void nearbyMatesWanted(unsigned long need) override;
  void nearbyMateTapped(const base::Value& row) override;
  // WQSegmentDelegate.
  void segmentValueChange(const std::shared_ptr<ui::Button>& sender) override;

  bool isMapState() const { return isMapState_; }
  bool isGetMylocation() const { return isGetMylocation_; }
  const base::Value& latitude() const { return latitude_; }
  const base::Value& longtitude() const { return longtitude_; }
  const base::Value& brandId() const { return brandId_; }
  const std::shared_ptr<ui::View>& navBarView() const { return navBarView_; }
  const std::shared_ptr<ui::Button>& navLeftBt() const { return navLeftBt_; }
  const std::shared_ptr<ui::Button>& navRightBt() const { return navRightBt_; }
  const std::shared_ptr<WQSegment>& segment() const { return segment_; }
  const std::shared_ptr<ui::ScrollView>& mapScrollView() const { return mapScrollView_; }
  const std::shared_ptr<ui::ScrollView>& listScrollView() const { return listScrollView_; }
  const std::shared_ptr<RVMapViewCtr>& sellerMapViewCtr() const { return sellerMapViewCtr_; }
  const std::shared_ptr<RVMapViewCtr>& customerMapViewCtr() const { return customerMapViewCtr_; }
  const std::shared_ptr<RVSellerListViewCtr>& sellerListViewCtr() const { return sellerListViewCtr_; }
  // The mates around and the need of the requests, shared with the near-mates pages.
  const std::shared_ptr<NearbyModel>& nearby() const { return nearby_; }
  // The near-mates pages (null while their opener is unset).
  const std::shared_ptr<ui::ViewController>& customerListCtr() const { return customerListCtr_; }
  const std::shared_ptr<NearMatePages>& customerPages() const { return customerPages_; }
  const std::shared_ptr<ui::Label>& infoTxt() const { return infoTxt_; }
  const std::shared_ptr<ui::Button>& filterBt() const { return filterBt_; }
  const std::shared_ptr<ui::Button>& choiceBt() const { return choiceBt_; }

 protected:
  RVHomeCtr();

 private:
  void openPerson(const base::Value& reply);
  void applyAdPhotos(const base::Value& reply);
  // The need of the requests (the model's).
  long currentNeed() const;
  // The mates list a request's rows go to: the need of the page getIndexFrom gives it
  // (so a need below 0 counts as any, whose page is the first).
  static unsigned long matesNeed(long need);
  // reLoadLocationWithLat with the centre kept as it is (missing before the first placemark).
  void reloadAt(const base::Value& latitude, const base::Value& longitude);
  // The map pager shows the dealer page (offset 0).
  bool dealerMapShown() const;
  void applyNearbyRows(int kind, long need, const base::Value& rows);
  void finishLoaders(long need);
  // The near-mate page of the current need takes the mate map's rows.
  void showMatePageFromMap();
  void pushLogin();
  void push(const std::shared_ptr<ui::ViewController>& screen);

  bool isMapState_ = true;
  bool isGetMylocation_ = false;
  base::Value latitude_;
  base::Value longtitude_;
  base::Value brandId_ = "0";
  std::shared_ptr<ui::View> navBarView_;
  std::shared_ptr<ui::Button> navLeftBt_;
  std::shared_ptr<ui::Button> navRightBt_;
  std::shared_ptr<WQSegment> segment_;
  std::shared_ptr<ui::ScrollView> mapScrollView_;
  std::shared_ptr<ui::ScrollView> listScrollView_;
  std::shared_ptr<RVMapViewCtr> sellerMapViewCtr_;
  std::shared_ptr<RVMapViewCtr> customerMapViewCtr_;
  std::vector<std::shared_ptr<RVMapViewCtr>> mapViewCtrArr_;
  std::shared_ptr<RVSellerListViewCtr> sellerListViewCtr_;
  std::shared_ptr<NearbyModel> nearby_ = NearbyModel::create();
  std::shared_ptr<ui::ViewController> customerListCtr_;
  std::shared_ptr<NearMatePages> customerPages_;
  std::vector<std::shared_ptr<ui::ViewController>> listViewCtrArr_;
  std::shared_ptr<ui::Label> infoTxt_;
  std::shared_ptr<ui::Button> filterBt_;
  std::shared_ptr<ui::Button> choiceBt_;
  base::CancelHandle adInfo_;
  std::shared_ptr<geo::Geocoder> geocoder_;
};
