#pragma once

#include "AppCore/AppUtils.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/DataUtils.hpp"
#include "AppCore/HttpManager.hpp"
#include "AppCore/HttpRequest.hpp"
#include "AppCore/HttpResponse.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/net/HttpTransport.hpp"
#include "Platform/ui/Application.hpp"
#include "tests/AppCore/AppCoreFixture.hpp"
#include "tests/support/AppDriver.hpp"
#include "tests/support/FakeProductServer.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace appcore::test {

/// What the handlers of one request saw.
struct Outcome {
  int successes = 0;
  int failures = 0;
  base::Value reply;
  std::string msg;
  std::shared_ptr<HttpRequest> request;

  bool done() const { return successes + failures > 0; }
  SuccessBlock success() {
    return [this](const std::shared_ptr<HttpRequest>& r, const base::Value& v) {
      ++successes;
      request = r;
      reply = v;
    };
  }
  FailureBlock failure() {
    return [this](const std::shared_ptr<HttpRequest>& r, const std::string& m) {
      ++failures;
      request = r;
      msg = m;
    };
  }
};

/// The shared server client pointed at a fake product server on loopback through a real
/// HttpTransport, the network reported reachable, a fresh UI and no session.
class ServerClientTest : public AppCoreTest {
 protected:
  ServerClientTest() {
    transport_ = net::HttpTransport::create();
    manager()->setTransport(transport_);
    manager()->setBaseUrl(HttpManager::baseUrlForServer(server_.baseUrl()));
    DataUtils::setNetworkStatus(true);
  }
  ~ServerClientTest() override {
    // A request still on the wire holds itself alive until its completion runs on the
    // main loop; let it land before the loop is emptied, or it is never released.
    (void)waitForTransfers();
    env_.runUntilIdle();
    // The manager holds the transport, whose open connections keep the fake server's
    // stop waiting (about a second): let both go before the server stops, not at the
    // environment's end.
    HttpManager::resetForTesting();
  }

  static std::shared_ptr<HttpManager> manager() { return HttpManager::shareManager(); }
  static std::shared_ptr<ComData> comData() { return ComData::shareInstance(); }

  static void storeSession(const base::Value& uid = "10086", const base::Value& token = "tk-1") {
    SessionStore::current().setRecord(uid, "http://img/a.png", token, "1", "13800000000", "阿骁");
    SessionStore::current().setSignedIn(true);
  }

  // Waits for the handlers of one request (real time: the transfer runs on a thread).
  bool waitFor(const Outcome& outcome) {
    return env_.runUntil([&] { return outcome.done(); }, 10);
  }
  // Waits until every transfer started has completed, whether or not a handler ran.
  bool waitForTransfers() {
    return env_.runUntil([&] { return transport_->pendingCount() == 0; }, 10);
  }
  // The recorded path with its query, as an api is written ("/velotrix-web" + api).
  static std::string pathAndQuery(const net::test::RecordedRequest& request) {
    return request.query.empty() ? request.path : request.path + "?" + request.query;
  }

  net::test::FakeProductServer server_;
  std::shared_ptr<net::HttpTransport> transport_;
};

}  // namespace appcore::test
