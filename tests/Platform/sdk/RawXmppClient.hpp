#pragma once

#include <gtest/gtest.h>
#include <strophe.h>

#include <chrono>
#include <string>

namespace sdk::test {

/// A bare libstrophe client that writes whatever it is given, as another XMPP client
/// would: no receipts, no extension, nothing of ours.
struct RawXmppClient {
  xmpp_ctx_t* ctx = xmpp_ctx_new(nullptr, nullptr);
  xmpp_conn_t* conn = xmpp_conn_new(ctx);
  bool connected = false;

  RawXmppClient(const std::string& jid, int port, const std::string& password = "pw") {
    xmpp_conn_set_flags(conn, XMPP_CONN_FLAG_DISABLE_TLS | XMPP_CONN_FLAG_DISABLE_SM);
    xmpp_conn_set_jid(conn, jid.c_str());
    xmpp_conn_set_pass(conn, password.c_str());
    xmpp_connect_client(conn, "127.0.0.1", static_cast<unsigned short>(port), onConn, this);
  }
  ~RawXmppClient() {
    xmpp_disconnect(conn);
    for (int i = 0; i < 10; ++i) { xmpp_run_once(ctx, 5); }
    xmpp_conn_release(conn);
    xmpp_ctx_free(ctx);
  }
  RawXmppClient(const RawXmppClient&) = delete;
  RawXmppClient& operator=(const RawXmppClient&) = delete;

  static void onConn(xmpp_conn_t*, xmpp_conn_event_t event, int, xmpp_stream_error_t*, void* data) {
    static_cast<RawXmppClient*>(data)->connected = event == XMPP_CONN_CONNECT;
  }
  // Pumps until the connection is up: within 30 s, as a sanitized build on a busy machine
  // can take many seconds to sign in.
  bool waitConnected() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!connected && std::chrono::steady_clock::now() < until) { pump(); }
    return connected;
  }
  void send(const std::string& xml) {
    xmpp_stanza_t* stanza = xmpp_stanza_new_from_string(ctx, xml.c_str());
    ASSERT_NE(stanza, nullptr) << xml;
    xmpp_send(conn, stanza);
    xmpp_stanza_release(stanza);
  }
  void pump() { xmpp_run_once(ctx, 5); }
  // Sends `xml`, an iq whose id is "rawask", and pumps until the server answers it: the
  // answer as text, or empty when none came.
  std::string ask(const std::string& xml) {
    struct Answer {
      xmpp_ctx_t* ctx;
      std::string text;
      bool came = false;
    } answer{ctx, {}, false};
    xmpp_handler take = [](xmpp_conn_t*, xmpp_stanza_t* stanza, void* data) {
      auto* a = static_cast<Answer*>(data);
      char* text = nullptr;
      size_t length = 0;
      if (xmpp_stanza_to_text(stanza, &text, &length) == XMPP_EOK) {
        a->text.assign(text, length);
        xmpp_free(a->ctx, text);
      }
      a->came = true;
      return 0;
    };
    xmpp_id_handler_add(conn, take, "rawask", &answer);
    send(xml);
    for (int i = 0; i < 400 && !answer.came; ++i) { pump(); }
    if (!answer.came) { xmpp_id_handler_delete(conn, take, "rawask"); }
    return answer.text;
  }
  // Sends a ping and pumps until the server answers it (`pumps` turns of 5 ms at most):
  // what was sent before has been handled by then.
  bool roundTrip(int pumps = 400) {
    bool answered = false;
    xmpp_id_handler_add(
        conn,
        [](xmpp_conn_t*, xmpp_stanza_t*, void* data) {
          *static_cast<bool*>(data) = true;
          return 0;
        },
        "rawping", &answered);
    send("<iq type='get' to='localhost' id='rawping'><ping xmlns='urn:xmpp:ping'/></iq>");
    for (int i = 0; i < pumps && !answered; ++i) { pump(); }
    return answered;
  }
};

}  // namespace sdk::test
