#include "Chat/ChatViewController.hpp"

#include "AppCore/SceneNames.hpp"

#include <utility>

std::shared_ptr<ChatViewController> ChatViewController::create(std::string chatter, bool isGroup) {
  auto screen = std::shared_ptr<ChatViewController>(new ChatViewController(std::move(chatter), isGroup));
  screen->setTitle("ChatViewController");
  return screen;
}

ChatViewController::ChatViewController(std::string chatter, bool isGroup)
    : chatter_(std::move(chatter)), isGroup_(isGroup) {
  answer(scenes::kChatInitMessage, [this](const base::Value& conversation) {
    chatter_ = conversation["chatter"].isNil() ? std::string() : conversation["chatter"].description();
    isGroup_ = conversation["isGroup"].boolValue();
  });
}
