/*
 * Turns chat messages into rows, with a time row wherever the time has moved far enough from the
 * last one. format() carries that reference time in its tag argument, while olderPage() starts it
 * from zero and leaves the final value in the page. firstTimeRowGoes() then measures the rows
 * already shown against it.
 */
#include "Chat/ChatHistoryPager.hpp"

#include "AppCore/Dates.hpp"
#include "Chat/MessageModel.hpp"
#include "Chat/MessageModelManager.hpp"
#include "Platform/sdk/ChatConversation.hpp"
#include "Platform/sdk/ChatMessage.hpp"

#include <string>
#include <variant>

namespace {

bool moreThanTheGapApart(std::int64_t a, std::int64_t b) {
  const std::int64_t gap = a - b;
  return gap > ChatRowsModel::kTimeRowGapMs || gap < -ChatRowsModel::kTimeRowGapMs;
}

}  // namespace

ChatHistoryPager::Rows ChatHistoryPager::format(std::int64_t& tagMs,
                                                const std::vector<std::shared_ptr<sdk::ChatMessage>>& messages,
                                                const std::optional<sdk::AccountInfo>& account) {
  Rows rows;
  for (const auto& message : messages) {
    if (!message) { continue; }
    // The distance is to the last time row, not to the previous message: messages 0.6 and 1.2 gaps
    // after a time row give the second a new one, though its neighbour is only 0.6 away.
    if (moreThanTheGapApart(message->timestamp, tagMs)) {
      auto date = dates::dateWithTimeIntervalInMilliSecondSince1970(static_cast<double>(message->timestamp));
      rows.emplace_back(dates::formattedTime(date));
      tagMs = message->timestamp;
    }
    if (auto model = MessageModelManager::modelWithMessage(message, account)) { rows.emplace_back(std::move(model)); }
  }
  return rows;
}

ChatHistoryPager::Page ChatHistoryPager::olderPage(const sdk::ChatConversation& conversation,
                                                   const sdk::ChatMessage& oldest, int count,
                                                   const std::optional<sdk::AccountInfo>& account) {
  Page page;
  page.messages = conversation.loadMessagesBefore(count, oldest);
  page.rows = format(page.lastTimeRowMs, page.messages, account);
  return page;
}

bool ChatHistoryPager::firstTimeRowGoes(const Page& page, const Rows& shown) {
  if (page.rows.empty() || shown.empty() || !std::holds_alternative<std::string>(shown.front())) { return false; }
  // Starts after the opening time row; the loop condition rules out strings, so std::get below
  // finds a message row.
  for (size_t i = 1; i < shown.size() && !std::holds_alternative<std::string>(shown[i]); ++i) {
    const auto& message = std::get<std::shared_ptr<MessageModel>>(shown[i])->message();
    if (!message || moreThanTheGapApart(message->timestamp, page.lastTimeRowMs)) { return false; }
  }
  return true;
}
