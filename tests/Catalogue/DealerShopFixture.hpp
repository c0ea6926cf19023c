#pragma once

#include "AppCore/AppUtils.hpp"
#include "AppCore/SceneNames.hpp"
#include "Catalogue/ProductDetailCtr.hpp"
#include "Platform/kit/KitTransport.hpp"
#include "Platform/kit/ProgressOverlay.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatHub.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/ui/SceneRegistry.hpp"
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

/// The chat screen as the catalogue opens it by scene: it keeps the conversation.
class ChatRecorderCtr : public ui::ViewController {
 public:
  static std::shared_ptr<ChatRecorderCtr> create() { return std::shared_ptr<ChatRecorderCtr>(new ChatRecorderCtr()); }
  std::string chatter;
  bool isGroup = false;

 protected:
  ChatRecorderCtr() {
    answer(scenes::kChatInitMessage, [this](const base::Value& conversation) {
      chatter = conversation["chatter"].text();
      isGroup = conversation["isGroup"].boolValue();
    });
  }
};

/// The community's news row as the shop loads it from its interface file: the title.
class NewsRowCell : public ui::TableViewCell {
 public:
  static std::shared_ptr<NewsRowCell> create() { return std::shared_ptr<NewsRowCell>(new NewsRowCell()); }

 protected:
  NewsRowCell() : ui::TableViewCell(ui::TableViewCellStyle::defaultStyle, scenes::kMesInfoCellIdentifier) {
    answer("setData:", [this](const base::Value& row) { textLabel()->setText(row["activityname"].text()); });
  }
};

/// A signed-in user with a bound phone inside the main tab bar's first tab, the scenes
/// the catalogue opens, a chat service on an in-process hub, and pictures that never
/// leave the process.
class DealerShopTest : public appcore::test::ScreenWithImagesTest {
 protected:
  DealerShopTest() {
    appDelegate_->customAppearance();  // the app's theme-coloured bars
    tab_->setViewControllers({nav_});
    window_->setRootViewController(tab_);
    appDelegate_->setMainTab(tab_);
    ui::SceneRegistry::registerScene(scenes::kProductDetail.storyboard, scenes::kProductDetail.identifier,
                                     [] { return ProductDetailCtr::create(); });
    ui::SceneRegistry::registerScene(scenes::kChat.storyboard, scenes::kChat.identifier,
                                     [] { return ChatRecorderCtr::create(); });
    ui::SceneRegistry::registerScene(scenes::kBindingPhone.storyboard, scenes::kBindingPhone.identifier, [] {
      auto binding = ui::ViewController::create();
      binding->setTitle("RVBindingPhoneCtr");
      return binding;
    });
    ui::SceneRegistry::registerNib(scenes::kMesInfoCellNib, [](const auto&) {
      return std::vector<std::shared_ptr<base::Object>>{NewsRowCell::create()};
    });
    AppUtils::setUid("7", "", "token7", "1", "13800000000", "小王");
    AppUtils::setLoginState(true);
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
