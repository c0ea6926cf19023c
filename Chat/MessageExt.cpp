#include "Chat/MessageExt.hpp"

#include "AppCore/SessionStore.hpp"

namespace {

std::optional<std::string> messageExtNonEmptyText(const base::Value& ext, const char* key) {
  const base::Value value = ext[key];
  if (!value.isText() || value.text().empty()) { return std::nullopt; }
  return value.text();
}

// The peer's values must be there for the list to name the chat: a gap becomes "".
base::Value messageExtPeerValue(const base::Value& value) {
  return value.isNil() ? base::Value("") : value;
}

// The session's sender keys without its token: the product server takes "userid" with
// "tokenid" as a session, so a token in a message would let every peer act as the sender.
base::Value messageExtSender() {
  base::Value sender = SessionStore::current().record().deepCopy();
  sender.remove(MessageExt::kTokenId);
  return sender;
}

}  // namespace

base::Value MessageExt::empty() {
  return base::Value::dictionary();
}

base::Value MessageExt::forGroupChat() {
  return messageExtSender();
}

base::Value MessageExt::forSingleChat(const base::Value& reply) {
  const base::Value data = reply["data"];
  base::Value ext = base::Value::dictionary({
      {kPeerAvatar, messageExtPeerValue(data[kAvatar])},
      {kPeerNickName, messageExtPeerValue(data[kNickName])},
  });
  const base::Value sender = messageExtSender();
  for (const auto& [key, value] : sender.entries()) { ext.set(key, value); }
  return ext;
}

std::optional<std::string> MessageExt::avatar(const base::Value& ext) {
  return messageExtNonEmptyText(ext, kAvatar);
}

std::optional<std::string> MessageExt::nickName(const base::Value& ext) {
  return messageExtNonEmptyText(ext, kNickName);
}

bool MessageExt::isPlayed(const base::Value& ext) {
  return ext[kIsPlayed].boolValue();
}

void MessageExt::setPlayed(base::Value& ext, bool played) {
  // A new dictionary in place of the old: dictionaries are shared by reference, and the
  // old one may also be another message's (a sender's object, a screen's MessageExt).
  base::Value changed = ext.isDictionary() ? ext.deepCopy() : base::Value::dictionary();
  changed.set(kIsPlayed, played);
  ext = std::move(changed);
}

std::optional<MessageExt::Identity> MessageExt::conversationIdentity(const base::Value& ext,
                                                                     const base::Value& ownUserName) {
  if (!ext.isDictionary()) { return std::nullopt; }
  const bool ours = !ownUserName.isNil() && ext[kUserName] == ownUserName;
  return Identity{ext[ours ? kPeerNickName : kNickName].text(), ext[ours ? kPeerAvatar : kAvatar].text()};
}
