#pragma once

#include "AppCore/AppUtils.hpp"
#include "AppCore/NewsRowCell.hpp"
#include "AppCore/Openers.hpp"
#include "AppCore/SessionStore.hpp"
#include "Catalogue/ProductDetailCtr.hpp"
#include "Platform/kit/KitTransport.hpp"
#include "Platform/kit/ProgressOverlay.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatHub.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "Platform/ui/TableViewCell.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue::test {

/// The community's news row as the shop makes it: the title.
class NewsRowStandIn : public ui::TableViewCell, public NewsRowCell {
 public:
  static std::shared_ptr<NewsRowStandIn> create() { return std::shared_ptr<NewsRowStandIn>(new NewsRowStandIn()); }
  void setData(const base::Value& row) override { textLabel()->setText(row["activityname"].text()); }

 protected:
  NewsRowStandIn() : ui::TableViewCell(ui::TableViewCellStyle::defaultStyle, NewsRowCell::kIdentifier) {}
};

/// A signed-in user with a bound phone inside the main tab bar's first tab, the screens
/// the catalogue opens, a chat service on an in-process hub, and pictures that never
/// leave the process.
class DealerShopTest : public appcore::test::ScreenWithImagesTest {
 protected:
  DealerShopTest() {
    appDelegate_->customAppearance();  // the app's theme-coloured bars
    tab_->setViewControllers({nav_});
    window_->setRootViewController(tab_);
    appDelegate_->setMainTab(tab_);
    openers().productDetail = [](const base::Value& product) {
      auto detail = ProductDetailCtr::create();
      detail->setInformation(product);
      return detail;
    };
    openers().chat = [](const std::string& chatter, bool isGroup) {
      return appcore::test::ChatScreenRecorder::create(chatter, isGroup);
    };
    openers().bindingPhone = [] {
      auto binding = ui::ViewController::create();
      binding->setTitle("RVBindingPhoneCtr");
      return binding;
    };
    openers().newsRowCell = [] { return NewsRowStandIn::create(); };
    SessionStore::current().setRecord("7", "", "token7", "1", "13800000000", "小王");
    SessionStore::current().setSignedIn(true);
    hub_->addAccount("xiaowang", "pw");
    appDelegate_->setChatService(sdk::ChatService::create(hub_->connect(), home_.dir() / "chat"));
    client()->signIn("xiaowang", "pw", [](const auto&) {});
    env_.runUntilIdle();
  }

  const std::shared_ptr<sdk::ChatClient>& client() { return appDelegate_->chatService()->client(); }

  std::shared_ptr<ui::TabBarController> tab_ = ui::TabBarController::create();
  std::shared_ptr<sdk::ChatHub> hub_ = sdk::ChatHub::create();
};

}  // namespace catalogue::test
