#include "Chat/MessageModelManager.hpp"

#include "Chat/ChatServiceAccess.hpp"
#include "Chat/ConvertToCommonEmoticonsHelper.hpp"
#include "Chat/MessageExt.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/sdk/ChatClient.hpp"

#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

// An address as the platform's URL parser takes it: printable ASCII without the
// characters a URL may not hold raw, and "%" only before two hex digits. Anything else
// gives none rather than an address the image loader would choke on.
std::optional<std::string> messageModelUrl(std::string_view text) {
  constexpr std::string_view kForbidden = "\"<>\\^`{|}";
  if (text.empty()) { return std::nullopt; }
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c <= 0x20 || c >= 0x7F || kForbidden.find(static_cast<char>(c)) != std::string_view::npos) {
      return std::nullopt;
    }
    if (c == '%') {
      auto hex = [](char h) { return std::isxdigit(static_cast<unsigned char>(h)) != 0; };
      if (i + 2 >= text.size() || !hex(text[i + 1]) || !hex(text[i + 2])) { return std::nullopt; }
    }
  }
  return std::string(text);
}

// The picture file when it is there; empty otherwise. Only where it is: its pixels are
// decoded by the bubble that shows it.
std::string messageModelPicture(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec) ? path : std::string();
}

ui::Size messageModelSize(const sdk::ChatSize& size) {
  return ui::Size{size.width, size.height};
}

}  // namespace

std::shared_ptr<MessageModel> MessageModelManager::modelWithMessage(const std::shared_ptr<sdk::ChatMessage>& message) {
  base::assertMainThread();
  auto client = ChatServiceAccess::client();
  return modelWithMessage(message, client ? client->accountInfo() : std::nullopt);
}

std::shared_ptr<MessageModel> MessageModelManager::modelWithMessage(const std::shared_ptr<sdk::ChatMessage>& message,
                                                                    const std::optional<sdk::AccountInfo>& account) {
  auto model = MessageModel::create();
  if (!message) { return model; }
  const sdk::ChatBody* body = message->firstBody();
  // Group and room messages are judged by who wrote them, not by the group's address.
  const std::string& sender = message->kind != sdk::ChatKind::Single ? message->groupSenderName : message->from;
  const bool isSender = account.has_value() && account->username == sender;

  model->setIsRead(message->isRead);
  model->setMessage(message);
  model->setType(body ? body->kind : MessageModel::kNoBody);
  model->setIsSender(isSender);
  model->setIsPlaying(false);
  model->setMessageType(message->kind);
  model->setUsername(sender);

  const bool hasExt = message->ext.isDictionary();
  if (hasExt) {
    if (auto avatar = MessageExt::avatar(message->ext)) { model->setHeadImageURL(messageModelUrl(*avatar)); }
    model->setNickName(MessageExt::nickName(message->ext));
  }
  if (!body) { return model; }

  switch (body->kind) {
    case sdk::ChatBodyKind::Text:
      model->setContent(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(std::string_view(body->text)));
      break;
    case sdk::ChatBodyKind::Image:
      model->setThumbnailSize(messageModelSize(body->thumbnailSize));
      model->setSize(messageModelSize(body->size));
      model->setLocalPath(body->localPath);
      model->setThumbnailImagePath(messageModelPicture(body->thumbnailPath));
      if (isSender) {
        model->setImagePath(model->thumbnailImagePath());
      } else {
        model->setImageRemoteURL(messageModelUrl(body->remotePath));
      }
      break;
    case sdk::ChatBodyKind::Video:
      // The bubble shows the picture, so the model points at it rather than the movie.
      model->setThumbnailSize(messageModelSize(body->size));
      model->setSize(messageModelSize(body->size));
      model->setLocalPath(body->thumbnailPath);
      model->setThumbnailImagePath(messageModelPicture(body->thumbnailPath));
      model->setImagePath(model->thumbnailImagePath());
      break;
    case sdk::ChatBodyKind::Location:
      model->setAddress(body->address);
      model->setLatitude(body->latitude);
      model->setLongitude(body->longitude);
      break;
    case sdk::ChatBodyKind::Voice:
      model->setTime(body->duration);
      if (hasExt) {
        model->setIsPlayed(MessageExt::isPlayed(message->ext));
      } else {
        // Voices from other clients come without an extension: start them unplayed, kept
        // in this device's store only.
        MessageExt::setPlayed(message->ext, false);
        message->saveExtras();
        model->setIsPlayed(false);
      }
      model->setLocalPath(body->localPath);
      model->setRemotePath(body->remotePath);
      break;
    default:
      break;
  }
  return model;
}
