/*
 * Connects screens that live in separate libraries by filling the shared openers() object with
 * factories, so a caller can ask for a screen without including its class. It also registers named
 * scenes for automation and native handlers for the chart pages. registerAppScenes runs the three
 * parts; they store callbacks and build no screen themselves. Each factory runs when its opener or
 * scene is used, so values such as the stored city are read at that moment. Two scenes call
 * openers in turn, which means the openers must be set before those scenes are pushed.
 */
#include "App/AppScenes.hpp"

#include "Account/LoginCtr.hpp"
#include "Account/RVAccountAndSafeCtr.hpp"
#include "Account/RVBindingPhoneCtr.hpp"
#include "Account/RVEditInfoCtr.hpp"
#include "Account/RVNewProductContentCtr.hpp"
#include "App/FirstViewCtr.hpp"
#include "App/RVTabbarCtr.hpp"
#include "AppCore/AppDelegate.hpp"
#include "AppCore/NearbyModel.hpp"
#include "AppCore/Openers.hpp"
#include "AppCore/SessionStore.hpp"
#include "Catalogue/PriceChartHandlers.hpp"
#include "Catalogue/ProductDetailCtr.hpp"
#include "Catalogue/RVBrandAndNeedSelectCtr.hpp"
#include "Catalogue/RVBuyInfoView.hpp"
#include "Catalogue/RVChoiceNeedView.hpp"
#include "Catalogue/RVCityListCtr.hpp"
#include "Catalogue/RVProductDetailErrorInfoCtr.hpp"
#include "Catalogue/RVProductListCtr.hpp"
#include "Chat/ChatViewController.hpp"
#include "Chat/RVTalkListCtr.hpp"
#include "Community/AddFriendViewController.hpp"
#include "Community/ApplyViewController.hpp"
#include "Community/PersonInfoCtr.hpp"
#include "Community/RVMesInfoCell.hpp"
#include "Community/RVNearMateDetailCtr.hpp"
#include "Community/RVNearMateMixListCtr.hpp"
#include "Platform/kit/WebScriptHandlers.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/SceneRegistry.hpp"
#include "Platform/ui/TableViewCell.hpp"
#include "Shopping/RVCartCtr.hpp"
#include "Shopping/RVConfirmOrder.hpp"
#include "Shopping/RVMineOrderViewController.hpp"
#include "Shopping/RVNewOrderDetailCtr.hpp"
#include "Shopping/RVOrderCommentCtr.hpp"
#include "Shopping/RVRefundReqDetailCtr.hpp"
#include "Widgets/VXChooseViewController.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The city list's mode that binds the user's registration city.
constexpr std::int64_t kBindRegistrationCity = 1;

// The contact chooser as a walk reaches it: the signed-in chat user's contacts by name.
class ContactChooserSource : public VXChooseViewDelegate {
 public:
  // Announces that this delegate implements the loading method below.
  bool answersLoadDataSource() const override { return true; }
  // Reads the contact list afresh at each call and returns the user names as a flat array of
  // strings. Without an app delegate or a chat service the array is empty, so the chooser opens
  // with no contacts.
  base::Value viewControllerLoadDataSource(VXChooseViewController& /*controller*/) override {
    base::Value names = base::Value::array();
    auto delegate = AppDelegate::delegate();
    auto service = delegate ? delegate->chatService() : nullptr;
    if (!service) { return names; }
    for (const auto& buddy : service->client()->contactList()) { names.append(buddy.username); }
    return names;
  }
};

// Builds a fresh chooser and source on each call. The source supplies bare names, so the two
// comparison callbacks and the cell text all work on description() of the same string.
std::shared_ptr<ui::ViewController> makeContactChooser() {
  auto chooser = VXChooseViewController::create();
  auto source = std::make_shared<ContactChooserSource>();
  chooser->setDelegate(source);
  chooser->setObjectComparisonStringBlock([](const base::Value& name) { return name.description(); });
  // Compares the texts character by character, so "Zoe" comes before "anna" because capitals sort
  // ahead of small letters. Equal names give false both ways, as a strict ordering requires.
  chooser->setComparisonObjectSelector(
      [](const base::Value& a, const base::Value& b) { return a.description() < b.description(); });
  // The chooser stores this block, so capturing it strongly would make it own itself and never be
  // freed; hence the weak pointer, locked on each call.
  chooser->setCellForRowAtIndexPath(
      [weak = std::weak_ptr<VXChooseViewController>(chooser)](ui::TableView& table, const ui::IndexPath& indexPath) {
        auto cell = table.dequeueReusableCellWithIdentifier(VXChooseViewController::kCellIdentifier);
        // The table returns null when it has no cell to reuse. The new cell carries the same
        // identifier, so it can be found for reuse later.
        if (!cell) {
          cell = ui::TableViewCell::create(ui::TableViewCellStyle::subtitle, VXChooseViewController::kCellIdentifier);
        }
        if (auto self = weak.lock()) {
          // The source gave a flat list, but dataSource() is read here as sections holding rows:
          // section 1, row 2 reads at(1) and then at(2). The text is set on reused cells too,
          // since they still show their previous name.
          cell->textLabel()->setText(self->dataSource()
                                         .at(static_cast<size_t>(indexPath.section))
                                         .at(static_cast<size_t>(indexPath.row))
                                         .description());
        }
        return cell;
      });
  // The chooser holds its delegate weakly: its block keeps the source for as long as it lives.
  chooser->setViewDidLoadBlock([source](VXChooseViewController&) {});
  chooser->setTitle("选择联系人");
  return chooser;
}

// Every typed way between libraries: each opener's factory builds its screen with the
// arguments the caller gives.
void setOpeners() {
  // The reference matters: a copy would take the assignments and leave the shared object empty.
  Openers& o = openers();
  // The window's roots.
  o.launch = [] { return FirstViewCtr::create(); };
  o.mainTab = [] { return RVTabbarCtr::create(); };
  o.login = [] { return LoginCtr::create(); };
  // The city name is read when the screen is built, so a city stored after the openers were set is
  // still picked up.
  o.registrationCity = [] { return RVCityListCtr::create(kBindRegistrationCity, SessionStore::current().cityName()); };
  // The caller receives the navigation controller, with the edit screen as its root, so the result
  // can't be treated as an RVEditInfoCtr.
  o.editInfo = [] { return ui::NavigationController::create(RVEditInfoCtr::create()); };
  o.needChoiceOverlay = [] { return RVChoiceNeedView::create(); };
  // Account.
  o.bindingPhone = [] { return RVBindingPhoneCtr::create(); };
  o.accountAndSafe = [] { return RVAccountAndSafeCtr::create(); };
  // Catalogue.
  o.cityPicker = [](const base::Value& cityName, Openers::CityPicked picked) {
    // Same class as registrationCity, in another mode: this one reports the chosen city through
    // the caller's callback, which is moved into the screen.
    auto cities = RVCityListCtr::create(RVCityListCtr::kReturnCity, cityName);
    cities->setBlock(std::move(picked));
    return cities;
  };
  o.brandPicker = [](unsigned long need, const base::Value& brandId, bool notAllBrand, Openers::BrandPicked picked) {
    // The callback goes in at construction, whereas notAllBrand is set afterwards, before the
    // caller gets the chooser.
    auto chooser = RVBrandAndNeedSelectCtr::create(need, brandId, std::move(picked));
    chooser->setNotAllBrand(notAllBrand);
    return chooser;
  };
  o.productList = [](const ProductListQuery& query) { return RVProductListCtr::create(query); };
  o.productDetail = [](const base::Value& product) {
    auto detail = ProductDetailCtr::create();
    // The product is in place before the caller receives the screen and can show it. refundDetail
    // and personInfo follow the same pattern.
    detail->setInformation(product);
    return detail;
  };
  o.buyInfoPopup = [](const base::Value& promotions, const base::Value& discounts) {
    return RVBuyInfoView::create(promotions, discounts);
  };
  // Shopping.
  o.mineOrders = [] { return RVMineOrderViewController::create(); };
  o.confirmOrder = [](const base::Value& shopGroups) { return RVConfirmOrder::initWithArrData(shopGroups, {}); };
  o.cartFromProduct = [] {
    auto cart = RVCartCtr::create();
    // Marks the cart as reached from a product. The "RVCartCtr" scene below leaves this flag at
    // its default, so the two ways in can differ.
    cart->setIsFromProduct(true);
    return cart;
  };
  o.refundDetail = [](const std::string& orderId) {
    auto detail = RVRefundReqDetailCtr::create();
    detail->setOrderId(orderId);
    return detail;
  };
  // Community.
  o.personInfo = [](const base::Value& mateInfo) {
    auto person = PersonInfoCtr::create();
    person->setInformation(mateInfo);
    return person;
  };
  // Uses shareController() where the other factories build a screen, and the "ApplyViewController"
  // scene does the same. Both ways in must keep using one call to reach the same controller.
  o.pendingRequests = [] { return ApplyViewController::shareController(); };
  // The screen works on the caller's own model, not a copy, so both see the same nearby data.
  o.nearMatePages = [](std::shared_ptr<NearbyModel> nearby) { return RVNearMateMixListCtr::create(std::move(nearby)); };
  o.newsRowCell = [] {
    return RVMesInfoCell::create(ui::TableViewCellStyle::defaultStyle, RVMesInfoCell::kIdentifier);
  };
  // Chat.
  o.chat = [](const std::string& chatter, bool isGroup) { return ChatViewController::create(chatter, isGroup); };
  o.conversationList = [] { return RVTalkListCtr::create(); };
}

// The scenes the automation channel's pushScene reaches by name, each made empty and
// given its data by the messages the walk sends (tools/velotrix/Automation.cpp). The
// app itself opens none of them by name.
void registerAutomationScenes() {
  using ui::SceneRegistry;
  // A scene is named by two strings together: "EditInfo" alone covers two scenes, told apart by
  // the second name. Renaming either string breaks the walks that push the scene.
  SceneRegistry::registerScene("Main", "tab", [] { return RVTabbarCtr::create(); });
  // Goes through the opener so that the walk gets the same navigation wrapper as the app. The
  // lookup happens when the scene is pushed, not here.
  SceneRegistry::registerScene("EditInfo", "editInfoNav", [] { return openers().editInfo(); });
  SceneRegistry::registerScene("EditInfo", "RVNewProductContentCtr", [] { return RVNewProductContentCtr::create(); });
  SceneRegistry::registerScene("App", "FirstViewCtr", [] { return FirstViewCtr::create(); });
  SceneRegistry::registerScene("Account", "LoginCtr", [] { return LoginCtr::create(); });
  SceneRegistry::registerScene("Account", "RVBindingPhoneCtr", [] { return RVBindingPhoneCtr::create(); });
  // Shares the opener as well, so the scene has the binding mode and the currently stored city.
  SceneRegistry::registerScene("Catalogue", "RVCityListCtr.bindRegistrationCity",
                               [] { return openers().registrationCity(); });
  SceneRegistry::registerScene("Main", "accountAndSafe", [] { return RVAccountAndSafeCtr::create(); });
  // No query is passed, unlike the productList opener; a walk has to supply it after the push.
  SceneRegistry::registerScene("Catalogue", "RVProductListCtr", [] { return RVProductListCtr::create(); });
  SceneRegistry::registerScene("Main", "ProductDetailCtr", [] { return ProductDetailCtr::create(); });
  SceneRegistry::registerScene("Main", "RVProductDetailErrorInfoCtr",
                               [] { return RVProductDetailErrorInfoCtr::create(); });
  SceneRegistry::registerScene("Shopping", "RVMineOrderViewController",
                               [] { return RVMineOrderViewController::create(); });
  // An empty array stands where the confirmOrder opener passes the caller's shop groups.
  SceneRegistry::registerScene("Shopping", "RVConfirmOrder",
                               [] { return RVConfirmOrder::initWithArrData(base::Value::array(), {}); });
  SceneRegistry::registerScene("Shopping", "RVCartCtr", [] { return RVCartCtr::create(); });
  SceneRegistry::registerScene("Main", "RVRefundReqDetailCtr", [] { return RVRefundReqDetailCtr::create(); });
  SceneRegistry::registerScene("Shopping", "RVNewOrderDetailCtr",
                               [] { return RVNewOrderDetailCtr::initWithOrderArr({}, 0); });
  SceneRegistry::registerScene("Shopping", "RVOrderCommentCtr",
                               [] { return RVOrderCommentCtr::initWithDic(base::Value::dictionary()); });
  SceneRegistry::registerScene("Community", "ApplyViewController",
                               [] { return ApplyViewController::shareController(); });
  // Each push gets its own new model, so nearby data from an earlier walk does not carry over
  // through it.
  SceneRegistry::registerScene("Community", "RVNearMateMixListCtr",
                               [] { return RVNearMateMixListCtr::create(NearbyModel::create()); });
  SceneRegistry::registerScene("Main", "PersonInfoCtr", [] { return PersonInfoCtr::create(); });
  SceneRegistry::registerScene("Community", "AddFriendViewController",
                               [] { return AddFriendViewController::create(); });
  SceneRegistry::registerScene("Community", "RVNearMateDetailCtr",
                               [] { return RVNearMateDetailCtr::create(base::Value::dictionary()); });
  // The chooser has no opener in setOpeners; this scene is where makeContactChooser is used.
  SceneRegistry::registerScene("Widgets", "VXChooseViewController", [] { return makeContactChooser(); });
  // Opens as a single chat with an empty chatter, the two values that callers of the chat opener
  // choose themselves.
  SceneRegistry::registerScene("Chat", "ChatViewController", [] { return ChatViewController::create("", false); });
  SceneRegistry::registerScene("Chat", "RVTalkListCtr", [] { return RVTalkListCtr::create(); });
}

// The product detail's chart pages, drawn natively for the web view (it runs no script).
void registerChartHandlers() {
  // The page name and the function name "load" together select the native drawing routine. The
  // page names are lookup keys, unusual spellings included, so they have to change together with
  // the pages the web view is given.
  ui::WebScriptHandlers::registerHandler("line.html", "load", &PriceChartHandlers::lineChart);
  ui::WebScriptHandlers::registerHandler("columnss.html", "load", &PriceChartHandlers::columnChart);
  ui::WebScriptHandlers::registerHandler("maintaince.html", "load", &PriceChartHandlers::maintainChart);
}

}  // namespace

// Must run before anything calls an opener or pushes a scene. The three steps don't depend on each
// other's order, because the scene factories look up openers() when they run.
void registerAppScenes() {
  setOpeners();
  registerAutomationScenes();
  registerChartHandlers();
}
