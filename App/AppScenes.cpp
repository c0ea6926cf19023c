#include "App/AppScenes.hpp"

#include "Account/LoginCtr.hpp"
#include "Account/RVAccountAndSafeCtr.hpp"
#include "Account/RVBindingPhoneCtr.hpp"
#include "Account/RVEditInfoCtr.hpp"
#include "Account/ThirdPartRegisterCtr.hpp"
#include "App/FirstViewCtr.hpp"
#include "App/RVTabbarCtr.hpp"
#include "AppCore/AppDelegate.hpp"
#include "AppCore/AppUtils.hpp"
#include "AppCore/BrandPicker.hpp"
#include "AppCore/CityPicker.hpp"
#include "AppCore/SceneNames.hpp"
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
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/ui/Label.hpp"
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
#include <utility>
#include <vector>

namespace {

// The city list's mode that binds the user's registration city.
constexpr std::int64_t kBindRegistrationCity = 1;

template <class Factory>
void registerScene(scenes::Name name, Factory factory) {
  ui::SceneRegistry::registerScene(name.storyboard, name.identifier, std::move(factory));
}

// The contact chooser as a walk reaches it: the signed-in chat user's contacts by name.
class ContactChooserSource : public VXChooseViewDelegate {
 public:
  bool answersLoadDataSource() const override { return true; }
  base::Value viewControllerLoadDataSource(VXChooseViewController& /*controller*/) override {
    base::Value names = base::Value::array();
    auto delegate = AppDelegate::delegate();
    auto service = delegate ? delegate->chatService() : nullptr;
    if (!service) { return names; }
    for (const auto& buddy : service->client()->contactList()) { names.append(buddy.username); }
    return names;
  }
};

std::shared_ptr<ui::ViewController> makeContactChooser() {
  auto chooser = VXChooseViewController::create();
  auto source = std::make_shared<ContactChooserSource>();
  chooser->setDelegate(source);
  chooser->setObjectComparisonStringBlock([](const base::Value& name) { return name.description(); });
  chooser->setComparisonObjectSelector(
      [](const base::Value& a, const base::Value& b) { return a.description() < b.description(); });
  chooser->setCellForRowAtIndexPath(
      [weak = std::weak_ptr<VXChooseViewController>(chooser)](ui::TableView& table, const ui::IndexPath& indexPath) {
        auto cell = table.dequeueReusableCellWithIdentifier(VXChooseViewController::kCellIdentifier);
        if (!cell) {
          cell = ui::TableViewCell::create(ui::TableViewCellStyle::subtitle, VXChooseViewController::kCellIdentifier);
        }
        if (auto self = weak.lock()) {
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

}  // namespace

void registerAppScenes() {
  RVTabbarCtr::registerScenes();
  RVEditInfoCtr::registerScenes();
  LoginCtr::registerScenes();
  RVBindingPhoneCtr::registerScenes();
  ThirdPartRegisterCtr::registerScenes();
  PriceChartHandlers::registerHandlers();
  registerScene(scenes::kLaunch, [] { return FirstViewCtr::create(); });
  registerScene(scenes::kLogin, [] { return LoginCtr::create(); });
  registerScene(scenes::kBindingPhone, [] { return RVBindingPhoneCtr::create(); });
  registerScene(scenes::kRegistrationCity,
                [] { return RVCityListCtr::create(kBindRegistrationCity, AppUtils::getMyCityName()); });
  city_picker::setFactory([](const base::Value& cityName, city_picker::PickedBlock picked) {
    auto cities = RVCityListCtr::create(RVCityListCtr::kReturnCity, cityName);
    cities->setBlock(std::move(picked));
    return std::static_pointer_cast<ui::ViewController>(cities);
  });
  brand_picker::setFactory(
      [](unsigned long need, const base::Value& brandId, bool notAllBrand, brand_picker::PickedBlock picked) {
        auto chooser = RVBrandAndNeedSelectCtr::create(need, brandId, std::move(picked));
        chooser->setNotAllBrand(notAllBrand);
        return std::static_pointer_cast<ui::ViewController>(chooser);
      });
  registerScene(scenes::kMineOrders, [] { return RVMineOrderViewController::create(); });
  registerScene(scenes::kConfirmOrder, [] { return RVConfirmOrder::initWithArrData(base::Value::array(), {}); });
  registerScene(scenes::kCart, [] { return RVCartCtr::create(); });
  registerScene(scenes::kRefundReqDetail, [] { return RVRefundReqDetailCtr::create(); });
  // Reached from the app only through my orders and the payment; automation walks open it
  // directly.
  ui::SceneRegistry::registerScene("Shopping", "RVNewOrderDetailCtr",
                                   [] { return RVNewOrderDetailCtr::initWithOrderArr({}, 0); });
  // No screen of the app opens the comment yet; walks open it with an order's record.
  ui::SceneRegistry::registerScene("Shopping", "RVOrderCommentCtr",
                                   [] { return RVOrderCommentCtr::initWithDic(base::Value::dictionary()); });
  registerScene(scenes::kAccountAndSafe, [] { return RVAccountAndSafeCtr::create(); });
  registerScene(scenes::kPendingRequests, [] { return ApplyViewController::shareController(); });
  registerScene(scenes::kNearMateMixList, [] { return RVNearMateMixListCtr::create(); });
  registerScene(scenes::kPersonInfo, [] { return PersonInfoCtr::create(); });
  registerScene(scenes::kProductList, [] { return RVProductListCtr::create(); });
  // Screens nothing in the app opens; automation walks open them directly.
  ui::SceneRegistry::registerScene("Community", "AddFriendViewController",
                                   [] { return AddFriendViewController::create(); });
  ui::SceneRegistry::registerScene("Community", "RVNearMateDetailCtr",
                                   [] { return RVNearMateDetailCtr::create(base::Value::dictionary()); });
  ui::SceneRegistry::registerScene("Widgets", "VXChooseViewController", [] { return makeContactChooser(); });
  registerScene(scenes::kProductDetail, [] { return ProductDetailCtr::create(); });
  RVProductDetailErrorInfoCtr::registerScenes();
  registerScene(scenes::kChat, [] { return ChatViewController::create("", /*isGroup=*/false); });
  registerScene(scenes::kConversationList, [] { return RVTalkListCtr::create(); });
  ui::SceneRegistry::registerNib(scenes::kMesInfoCellNib, [](const auto&) {
    return std::vector<std::shared_ptr<base::Object>>{
        RVMesInfoCell::create(ui::TableViewCellStyle::defaultStyle, scenes::kMesInfoCellIdentifier)};
  });
  ui::SceneRegistry::registerNib(scenes::kChoiceNeedNib, [](const auto&) {
    return std::vector<std::shared_ptr<base::Object>>{RVChoiceNeedView::create()};
  });
  ui::SceneRegistry::registerNib(scenes::kBuyInfoNib, [](const auto&) {
    return std::vector<std::shared_ptr<base::Object>>{
        RVBuyInfoView::create(base::Value::array(), base::Value::array())};
  });
}
