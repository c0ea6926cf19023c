#pragma once

#include "Chat/MessageModel.hpp"
#include "Chat/UIResponder+Router.hpp"
#include "Chat/VXChatViewCell.hpp"
#include "Platform/sdk/ChatMessage.hpp"
#include "Platform/ui/TableView.hpp"
#include "Platform/ui/ViewController.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Models and a host screen for the chat row tests.
namespace chatrowtest {

struct Side {
  bool sender = false;
  sdk::ChatKind chat = sdk::ChatKind::Single;
};

// A model of `kind` on the side, with its message (so status() and the router payloads
// have something to point at).
inline std::shared_ptr<MessageModel> model(sdk::ChatBodyKind kind, Side side = {}) {
  auto m = MessageModel::create();
  m->setType(kind);
  m->setIsSender(side.sender);
  m->setMessageType(side.chat);
  m->setNickName(std::string("老张"));
  auto message = std::make_shared<sdk::ChatMessage>();
  message->messageId = sdk::newChatMessageId();
  message->kind = side.chat;
  message->deliveryState = sdk::ChatDeliveryState::Delivered;
  m->setMessage(std::move(message));
  return m;
}

inline std::shared_ptr<MessageModel> textModel(const std::string& text, Side side = {}) {
  auto m = model(sdk::ChatBodyKind::Text, side);
  m->setContent(text);
  return m;
}

inline std::shared_ptr<MessageModel> imageModel(ui::Size size, Side side = {}) {
  auto m = model(sdk::ChatBodyKind::Image, side);
  m->setSize(size);
  return m;
}

inline std::shared_ptr<MessageModel> voiceModel(int seconds, Side side = {}) {
  auto m = model(sdk::ChatBodyKind::Voice, side);
  m->setTime(seconds);
  return m;
}

inline std::shared_ptr<MessageModel> locationModel(const std::string& address, Side side = {}) {
  auto m = model(sdk::ChatBodyKind::Location, side);
  m->setAddress(address);
  m->setLatitude(31.2304);
  m->setLongitude(121.4737);
  return m;
}

struct RoutedEvent {
  std::string name;
  RouterUserInfo userInfo;
};

/// A chat-like screen: a table of message rows made as the chat screen makes them, and
/// the router events that reach it.
class ChatRowsHost : public ui::ViewController,
                     public ui::TableViewDataSource,
                     public ui::TableViewDelegate,
                     public Router::EventHandler {
 public:
  static std::shared_ptr<ChatRowsHost> create(std::vector<std::shared_ptr<MessageModel>> models) {
    std::shared_ptr<ChatRowsHost> host(new ChatRowsHost());
    host->models = std::move(models);
    return host;
  }

  void viewDidLoad() override {
    // Below the navigation bar, which the view runs under.
    const ui::Rect bounds = view()->bounds();
    table = ui::TableView::create(ui::Rect(0, 64, bounds.width(), bounds.height() - 64));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
    table->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
    table->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
    view()->addSubview(table);
  }

  int numberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/) override {
    return static_cast<int>(models.size());
  }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override {
    const auto& m = models[static_cast<size_t>(indexPath.row)];
    const std::string identifier = VXChatViewBaseCell::cellIdentifierForMessageModel(*m);
    auto cell = std::dynamic_pointer_cast<VXChatViewCell>(tableView.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
      cell = VXChatViewCell::create(m, identifier);
      cell->setBackgroundColor(ui::Color::clear());
      cell->setSelectionStyle(ui::TableViewCellSelectionStyle::none);
    }
    cell->setMessageModel(m);
    return cell;
  }
  bool answersHeightForRowAtIndexPath() const override { return true; }
  double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override {
    return VXChatViewCell::heightForRowAtIndexPath(tableView, indexPath, models[static_cast<size_t>(indexPath.row)]);
  }

  void routerEventWithName(const std::string& name, const RouterUserInfo& userInfo) override {
    events.push_back({name, userInfo});
  }

  // The row's cell, scrolled into view first.
  std::shared_ptr<VXChatViewCell> cell(int row) {
    table->scrollToRowAtIndexPath(ui::IndexPath::forRow(row, 0), ui::TableViewScrollPosition::none, false);
    table->layoutIfNeeded();
    return std::dynamic_pointer_cast<VXChatViewCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
  }

  std::vector<std::shared_ptr<MessageModel>> models;
  std::shared_ptr<ui::TableView> table;
  std::vector<RoutedEvent> events;

 private:
  ChatRowsHost() = default;
};

// The model an event carries under "message", or null.
inline std::shared_ptr<MessageModel> eventModel(const RoutedEvent& event) {
  const auto* m = Router::userInfoValue<std::shared_ptr<MessageModel>>(event.userInfo, "message");
  return m ? *m : nullptr;
}

}  // namespace chatrowtest

namespace chatrowtest {

// A bubble made as the cell makes it: zero frame, model, sized to fit, laid out.
template <class Bubble>
std::shared_ptr<Bubble> shownBubble(const std::shared_ptr<MessageModel>& m) {
  auto bubble = Bubble::create();
  bubble->setModel(m);
  bubble->sizeToFit();
  bubble->layoutIfNeeded();
  return bubble;
}

}  // namespace chatrowtest
