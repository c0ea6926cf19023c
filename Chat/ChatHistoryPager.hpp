#pragma once

#include "Chat/ChatRowsModel.hpp"
#include "Platform/sdk/ChatTypes.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace sdk {
class ChatConversation;
struct ChatMessage;
}  // namespace sdk

/// How the chat screen formats its rows, and its history a page at a time: a pull reads only the
/// messages listed before the oldest one shown and formats only those, so it costs the
/// same at the 20th message as at the 10,000th. The rows already shown keep theirs.
class ChatHistoryPager {
 public:
  using Rows = ChatRowsModel::Rows;
  struct Page {
    std::vector<std::shared_ptr<sdk::ChatMessage>> messages;
    Rows rows;
    std::int64_t lastTimeRowMs = 0;  // the time tag after the page's rows
  };

  ChatHistoryPager() = delete;

  // The time rows and message rows of `messages` against the time tag, which moves with
  // every time row made: a message more than a minute from the tag gets a time row first.
  static Rows format(std::int64_t& tagMs, const std::vector<std::shared_ptr<sdk::ChatMessage>>& messages,
                     const std::optional<sdk::AccountInfo>& account);
  // The `count` messages before `oldest`, formatted from a cleared tag. Off the main thread
  // (the chat screen's queue).
  static Page olderPage(const sdk::ChatConversation& conversation, const sdk::ChatMessage& oldest, int count,
                        const std::optional<sdk::AccountInfo>& account);
  // Whether the time row that opens `shown` goes when the page is put in front of it: as a
  // formatting of the whole list would drop it, when every message up to the next time row
  // lies within a minute of the page's last time row (the rows after it then come out the
  // same). Otherwise it stays, so every message still has a time row less than a minute
  // before it.
  static bool firstTimeRowGoes(const Page& page, const Rows& shown);
};
