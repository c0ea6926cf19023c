#pragma once

#include "AppCore/SessionStore.hpp"
#include "Platform/base/Value.hpp"

#include <optional>
#include <string>
#include <string_view>

/// The extension dictionary the chat screen puts on every message it sends: the sender's
/// identity from the session and, in single chats, the peer's avatar and nickname, so
/// that receivers and the conversation list can show names and avatars without asking
/// the product server. A flat dictionary; the chat service delivers it as it is. The
/// makers build a new dictionary each call (nothing is shared with the session); the
/// readers accept anything (a missing or non-dictionary extension reads as empty).
class MessageExt {
 public:
  MessageExt() = delete;

  // Keys, spelt as every client on the wire has them.
  static constexpr const char* kUserName = "username";
  static constexpr const char* kUserId = "userid";
  static constexpr const char* kAvatar = "avator";
  static constexpr const char* kTokenId = "tokenid";  // the session's; never put in a message
  static constexpr const char* kUserType = "usertype";
  static constexpr const char* kNickName = "nickname";
  static constexpr const char* kPeerAvatar = "toperson_avator";
  static constexpr const char* kPeerNickName = "toperson_nickname";
  // Local entry of received voice messages, kept in this device's chat store only.
  static constexpr const char* kIsPlayed = "isPlayed";

  // --- Makers (main thread: they read the session in the user defaults).
  // A new empty dictionary: a single chat's extension until the peer's profile has
  // arrived, and for the life of the screen when that request failed.
  static base::Value empty();
  // Group chats and chat rooms: the sender keys of the session (SessionStore::current().record)
  // read now, all but "tokenid": the session token never leaves the app.
  static base::Value forGroupChat();
  // A single chat once the peer's profile reply has arrived (`reply` is the whole reply;
  // its "data" holds "avator" and "nickname"): the peer's two keys plus the five sender
  // keys. A peer value that is missing or null is stored as "" so that every receiver
  // finds all seven keys as texts.
  static base::Value forSingleChat(const base::Value& reply);

  // --- Readers.
  // The sender's avatar address / nickname: the text under "avator" / "nickname" when
  // its length is above 0, else nothing.
  static std::optional<std::string> avatar(const base::Value& ext);
  static std::optional<std::string> nickName(const base::Value& ext);
  // The voice message's "isPlayed" entry as a boolean; a missing entry is false.
  static bool isPlayed(const base::Value& ext);
  // Replaces `ext` by a new dictionary with its entries and "isPlayed" (a missing or
  // non-dictionary extension gives {"isPlayed": played}); the old dictionary, which
  // others may share, is left as it was. The caller stores it (ChatMessage::saveExtras).
  static void setPlayed(base::Value& ext, bool played);

  // How the conversation list names a single chat from its last message's extension:
  // the peer's values ("toperson_nickname", "toperson_avator") when the extension's
  // "username" equals the own user name (the message is ours), else the sender's
  // ("nickname", "avator"). Missing or non-text values read as "". Nothing for a
  // missing or non-dictionary extension.
  struct Identity {
    std::string name;
    std::string avatar;
    bool operator==(const Identity&) const = default;
  };
  static std::optional<Identity> conversationIdentity(const base::Value& ext, const base::Value& ownUserName);
};
