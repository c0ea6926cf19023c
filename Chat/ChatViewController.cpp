#include "Chat/ChatViewController.hpp"

#include "AppCore/SceneNames.hpp"

#include <utility>

std::shared_ptr<ChatViewController> ChatViewController::create(std::string chatter, bool isGroup) {
  auto screen = std::shared_ptr<ChatViewController>(new ChatViewController(std::move(chatter), isGroup));
  screen->setTitle("ChatViewController");
  return screen;
}

std::shared_ptr<ChatViewController> ChatViewController::create(std::string chatter, sdk::ChatKind conversationType) {
  auto screen = create(std::move(chatter), conversationType == sdk::ChatKind::Group);
  screen->conversationType_ = conversationType;
  return screen;
}

ChatViewController::ChatViewController(std::string chatter, bool isGroup)
    : chatter_(std::move(chatter)),
      isGroup_(isGroup),
      conversationType_(isGroup ? sdk::ChatKind::Group : sdk::ChatKind::Single) {
  answer(scenes::kChatInitMessage, [this](const base::Value& conversation) {
    chatter_ = conversation["chatter"].isNil() ? std::string() : conversation["chatter"].description();
    isGroup_ = conversation["isGroup"].boolValue();
    conversationType_ = isGroup_ ? sdk::ChatKind::Group : sdk::ChatKind::Single;
  });
}
