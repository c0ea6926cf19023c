#include "tests/Platform/sdk/ChatTestServer.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <atomic>

namespace sdk::test {

std::string ChatTestServer::uniqueName(const std::string& stem) {
  // Counted for the whole binary: the tests of one run share a Prosody, and an account a
  // test left with friends or messages must not be another test's fresh one.
  static std::atomic<int> next{0};
  return fmt::format("{}{}x{}", stem, ++next, static_cast<long>(getpid()));
}

namespace {

class HubTestServer : public ChatTestServer {
 public:
  const char* name() const override { return "hub"; }
  void addAccount(const std::string& username, const std::string& password) override {
    hub_->addAccount(username, password);
  }
  void applyToJoin(const std::string&, const std::string& groupId, const std::string& applicant, const std::string&,
                   const std::string& reason) override {
    hub_->applyToJoin(groupId, applicant, reason);
  }
  std::shared_ptr<ChatBackend> connect() override { return hub_->connect(); }
  ChatHub* hub() override { return hub_.get(); }
  bool stall(bool stalled) override {
    hub_->setStalled(stalled);
    return true;
  }

 private:
  std::shared_ptr<ChatHub> hub_ = ChatHub::create();
};

}  // namespace

std::unique_ptr<ChatTestServer> makeHubTestServer() {
  return std::make_unique<HubTestServer>();
}

}  // namespace sdk::test
