#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/sdk/ChatTypes.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sdk {

class ChatStore;

/// One account's friend requests and answers waiting for the server: each is kept in the
/// account's store (for the run only without one) before it goes, goes again after every
/// sign-in or reconnection while the server cannot take it, and ends when the server has
/// it or refuses it for good. Main-thread only.
class ChatActionQueue : public std::enable_shared_from_this<ChatActionQueue> {
 public:
  using Done = std::function<void(const base::Status& status)>;
  // Hands the action to the server; the reply comes on a later turn, exactly once.
  using Perform = std::function<void(const ChatAction& action, std::function<void(const base::Result<base::Ok>&)>)>;
  // An action ended (the server took it, or refused it for good), after its own `done`s.
  using Ended = std::function<void(const ChatAction& action, const base::Status& status)>;

  static std::shared_ptr<ChatActionQueue> create(Perform perform, Ended ended);

  // The account's store (null: nothing kept on this device): what it holds is waiting from
  // now on, in place of what waited before. Replies to what went out before are dropped.
  void open(std::shared_ptr<ChatStore> store);
  void close() { open(nullptr); }

  // Keeps the action, and sends it at once when `sendNow`. The same action while one waits
  // is that one: it goes out once and `done` joins it. An action the store could not keep
  // is an error (kChatErrorFile), not queued, and `done` is dropped.
  base::Status add(ChatAction action, Done done, bool sendNow);
  // A sign-in or reconnection: sends every action not on its way already, oldest first.
  void sendAll();

  // Whether an answer to the friend request of `user` (empty group), or to the user's
  // application to join the group, waits for the server.
  bool answerWaits(const std::string& groupId, const std::string& user) const;
  // Oldest first.
  std::vector<ChatAction> pending() const;

 private:
  ChatActionQueue(Perform perform, Ended ended) : perform_(std::move(perform)), ended_(std::move(ended)) {}
  void send(std::int64_t row);
  void answered(std::int64_t row, std::uint64_t round, const base::Result<base::Ok>& result);

  struct Queued {
    ChatAction action;
    std::vector<Done> waiting;
    bool onItsWay = false;
  };
  const Perform perform_;
  const Ended ended_;
  std::shared_ptr<ChatStore> store_;
  std::map<std::int64_t, Queued> queued_;  // by the store's row, oldest first
  std::uint64_t unstored_ = 0;             // rows of those kept without a store
  std::uint64_t rounds_ = 0;               // sendAll calls
  std::uint64_t opened_ = 0;               // open calls: a reply from before is another store's
};

}  // namespace sdk
