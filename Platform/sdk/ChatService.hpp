#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/sdk/CallClient.hpp"
#include "Platform/sdk/ChatBackend.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatTypes.hpp"
#include "Platform/sdk/InvocationLog.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace sdk {

/// The chat service as the application registers with it: app key, push certificate,
/// launch options, life-cycle events and the push device token. It hands out the chat
/// and call clients. Main-thread only.
class ChatService {
 public:
  struct Options {
    bool consoleLogging = false;
  };

  // storageDir holds what the service keeps between runs (the account for automatic
  // login); an empty path keeps nothing.
  static std::shared_ptr<ChatService> create(std::shared_ptr<ChatBackend> backend, std::filesystem::path storageDir);

  // The first call registers the application and restores the account of the last
  // run; with automatic login on, the login starts and its events follow on later
  // turns. Later calls are recorded and change nothing.
  void registerClient(const std::string& appKey, const std::string& apnsCertName, Options options);
  void forwardLaunch(const base::Value& launchOptions);
  void forwardAppEvent(AppEvent event);
  // Bound to the signed-in account now, or after the next sign-in.
  void forwardDeviceToken(const std::string& token);

  const std::shared_ptr<ChatClient>& client() const { return client_; }
  const std::shared_ptr<CallClient>& callClient() const { return callClient_; }
  bool isRegistered() const { return registered_; }
  const std::string& appKey() const { return appKey_; }
  const std::string& apnsCertName() const { return apnsCertName_; }
  bool consoleLogging() const { return options_.consoleLogging; }
  const InvocationLog& calls() const { return calls_; }

 private:
  ChatService(std::shared_ptr<ChatClient> client, std::shared_ptr<CallClient> callClient)
      : client_(std::move(client)), callClient_(std::move(callClient)) {}
  std::shared_ptr<ChatClient> client_;
  std::shared_ptr<CallClient> callClient_;
  InvocationLog calls_;
  bool registered_ = false;
  std::string appKey_;
  std::string apnsCertName_;
  Options options_;
};

// The name an event is recorded under ("didEnterBackground", ...).
const char* appEventName(AppEvent event);

}  // namespace sdk
