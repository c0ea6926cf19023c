// libstrophe, opened when the chat first talks to an XMPP server instead of at program
// start: most runs never do (the in-process hub, or no chat before sign-in), and the
// library brings its TLS stack along. The rest of the chat code calls the xmpp_*
// functions as declared in strophe.h; the definitions below stand in for the library's
// and forward to it, so no caller knows it is opened late.
#include "Platform/base/SharedLibrary.hpp"

#include <strophe.h>

#include <cstdio>
#include <cstdlib>

namespace sdk {

namespace {

// The calls the chat makes, bound by name when the library is opened.
#define VRQ_STROPHE_FUNCTIONS(X)          \
  X(xmpp_conn_new)                        \
  X(xmpp_conn_release)                    \
  X(xmpp_conn_send_queue_len)             \
  X(xmpp_conn_set_flags)                  \
  X(xmpp_conn_set_jid)                    \
  X(xmpp_conn_set_pass)                   \
  X(xmpp_conn_set_sockopt_callback)       \
  X(xmpp_connect_client)                  \
  X(xmpp_ctx_free)                        \
  X(xmpp_ctx_new)                         \
  X(xmpp_disconnect)                      \
  X(xmpp_free)                            \
  X(xmpp_handler_add)                     \
  X(xmpp_initialize)                      \
  X(xmpp_message_get_body)                \
  X(xmpp_run_once)                        \
  X(xmpp_send_raw)                        \
  X(xmpp_sockopt_cb_keepalive)            \
  X(xmpp_stanza_add_child)                \
  X(xmpp_stanza_copy)                     \
  X(xmpp_stanza_get_attribute)            \
  X(xmpp_stanza_get_child_by_name)        \
  X(xmpp_stanza_get_child_by_name_and_ns) \
  X(xmpp_stanza_get_child_by_ns)          \
  X(xmpp_stanza_get_children)             \
  X(xmpp_stanza_get_from)                 \
  X(xmpp_stanza_get_id)                   \
  X(xmpp_stanza_get_name)                 \
  X(xmpp_stanza_get_next)                 \
  X(xmpp_stanza_get_ns)                   \
  X(xmpp_stanza_get_text)                 \
  X(xmpp_stanza_get_type)                 \
  X(xmpp_stanza_new)                      \
  X(xmpp_stanza_new_from_string)          \
  X(xmpp_stanza_release)                  \
  X(xmpp_stanza_set_attribute)            \
  X(xmpp_stanza_set_name)                 \
  X(xmpp_stanza_set_ns)                   \
  X(xmpp_stanza_to_text)

// One null pointer per listed name, its type taken from the declaration in strophe.h, so a
// forwarder below that passes the wrong arguments does not compile. A further library call needs
// both an entry in the list and a forwarder: without the entry the forwarder finds no member to
// call.
struct StropheLibrary {
// The `::` picks the global function, as the member being declared carries the same name.
#define VRQ_STROPHE_POINTER(name) decltype(&::name) name = nullptr;
  VRQ_STROPHE_FUNCTIONS(VRQ_STROPHE_POINTER)
#undef VRQ_STROPHE_POINTER
};

// Opened and bound once, by the first call from any thread. The library is installed
// with the program (it was linked before it was opened late): without it the chat
// cannot run at all, so that stops the program with the reason.
const StropheLibrary& strophe() {
  // The language runs a static local's initialiser once: threads that call meanwhile wait for it,
  // and later calls only read the pointer.
  static const StropheLibrary* library = [] {
    auto* l = new StropheLibrary;  // kept for the life of the process, as the library is
    auto opened = base::SharedLibrary::open("libstrophe.so.0");
    // Starts from the opening itself, so a library that did not load ends in the abort below
    // whatever the binds answer.
    bool bound = opened.loaded();
// The bind stands left of `&&`, so each name is still tried after an earlier one failed; the other
// way round, the first failure would skip the rest. For xmpp_free this expands to bound =
// opened.bind(l->xmpp_free, "xmpp_free") && bound.
#define VRQ_STROPHE_BIND(name) bound = opened.bind(l->name, #name) && bound;
    VRQ_STROPHE_FUNCTIONS(VRQ_STROPHE_BIND)
#undef VRQ_STROPHE_BIND
    if (!bound) {
      std::fprintf(stderr, "velotrix: the chat needs libstrophe: %s\n", opened.error().c_str());
      std::abort();
    }
    // Reached only with each listed pointer bound, so the forwarders call through them without a
    // null check.
    return l;
  }();
  return *library;
}

}  // namespace

}  // namespace sdk

extern "C" {

// The name after the dot is looked up in StropheLibrary, so this calls the bound pointer and not
// itself; the same holds for each forwarder below.
xmpp_conn_t* xmpp_conn_new(xmpp_ctx_t* ctx) {
  return sdk::strophe().xmpp_conn_new(ctx);
}
int xmpp_conn_release(xmpp_conn_t* conn) {
  return sdk::strophe().xmpp_conn_release(conn);
}
// The backend writes to the socket itself only while this is 0: otherwise its bytes could land in
// the middle of an element the library is still writing.
int xmpp_conn_send_queue_len(const xmpp_conn_t* conn) {
  return sdk::strophe().xmpp_conn_send_queue_len(conn);
}
int xmpp_conn_set_flags(xmpp_conn_t* conn, long flags) {
  return sdk::strophe().xmpp_conn_set_flags(conn, flags);
}
void xmpp_conn_set_jid(xmpp_conn_t* conn, const char* jid) {
  sdk::strophe().xmpp_conn_set_jid(conn, jid);
}
void xmpp_conn_set_pass(xmpp_conn_t* conn, const char* pass) {
  sdk::strophe().xmpp_conn_set_pass(conn, pass);
}
// The library calls back into the app here: XmppBackend's callback notes the socket, then goes on
// to xmpp_sockopt_cb_keepalive below.
void xmpp_conn_set_sockopt_callback(xmpp_conn_t* conn, xmpp_sockopt_callback callback) {
  sdk::strophe().xmpp_conn_set_sockopt_callback(conn, callback);
}
// XMPP_EOK says only that the attempt has begun; how it ends comes to `callback`, with `userdata`
// handed back as given, during later xmpp_run_once passes.
int xmpp_connect_client(xmpp_conn_t* conn, const char* altdomain, unsigned short altport, xmpp_conn_handler callback,
                        void* userdata) {
  return sdk::strophe().xmpp_connect_client(conn, altdomain, altport, callback, userdata);
}
// The backend releases the connection before this, as the connection uses the context's memory.
void xmpp_ctx_free(xmpp_ctx_t* ctx) {
  sdk::strophe().xmpp_ctx_free(ctx);
}
// The context goes on using `mem` after this call, so the table has to outlive it; the backend
// declares its own ahead of the context for that.
xmpp_ctx_t* xmpp_ctx_new(const xmpp_mem_t* mem, const xmpp_log_t* log) {
  return sdk::strophe().xmpp_ctx_new(mem, log);
}
// Only starts the close: it takes further xmpp_run_once passes for the stream to end, which is why
// the backend keeps running them after this.
void xmpp_disconnect(xmpp_conn_t* conn) {
  sdk::strophe().xmpp_disconnect(conn);
}
// Gives back through the context's own allocator what the library allocated from it, such as the
// text of xmpp_stanza_get_text; plain free() could belong to another allocator.
void xmpp_free(const xmpp_ctx_t* ctx, void* p) {
  sdk::strophe().xmpp_free(ctx, p);
}
// A null `ns`, `name` or `type` matches anything. The handler stays registered as long as it
// returns nonzero, hence the `return 1` in the backend's handlers.
void xmpp_handler_add(xmpp_conn_t* conn, xmpp_handler handler, const char* ns, const char* name, const char* type,
                      void* userdata) {
  sdk::strophe().xmpp_handler_add(conn, handler, ns, name, type, userdata);
}
// XmppBackend::start comes here before it starts its loop thread, so by then the library is open
// or the program has stopped.
void xmpp_initialize(void) {
  sdk::strophe().xmpp_initialize();
}
// The caller owns the returned text and gives it back with xmpp_free.
char* xmpp_message_get_body(xmpp_stanza_t* msg) {
  return sdk::strophe().xmpp_message_get_body(msg);
}
// `timeout` is in milliseconds. The loop passes 0, having waited already; at closing it passes 10
// for at most 20 rounds, so about 200 ms of waiting.
void xmpp_run_once(xmpp_ctx_t* ctx, unsigned long timeout) {
  sdk::strophe().xmpp_run_once(ctx, timeout);
}
// The library copies the bytes during the call: the backend clears its buffer right after.
void xmpp_send_raw(xmpp_conn_t* conn, const char* data, size_t len) {
  sdk::strophe().xmpp_send_raw(conn, data, len);
}
int xmpp_sockopt_cb_keepalive(xmpp_conn_t* conn, void* sock) {
  return sdk::strophe().xmpp_sockopt_cb_keepalive(conn, sock);
}
// The text belongs to the stanza: it is not to be freed, and is copied if needed after the stanza
// goes.
const char* xmpp_stanza_get_attribute(xmpp_stanza_t* stanza, const char* name) {
  return sdk::strophe().xmpp_stanza_get_attribute(stanza, name);
}
xmpp_stanza_t* xmpp_stanza_get_child_by_name(xmpp_stanza_t* stanza, const char* name) {
  return sdk::strophe().xmpp_stanza_get_child_by_name(stanza, name);
}
xmpp_stanza_t* xmpp_stanza_get_child_by_name_and_ns(xmpp_stanza_t* stanza, const char* name, const char* ns) {
  return sdk::strophe().xmpp_stanza_get_child_by_name_and_ns(stanza, name, ns);
}
xmpp_stanza_t* xmpp_stanza_get_child_by_ns(xmpp_stanza_t* stanza, const char* ns) {
  return sdk::strophe().xmpp_stanza_get_child_by_ns(stanza, ns);
}
// The child is lent, not given: it lives as long as its parent unless xmpp_stanza_copy or a
// reference keeps it.
xmpp_stanza_t* xmpp_stanza_get_children(xmpp_stanza_t* stanza) {
  return sdk::strophe().xmpp_stanza_get_children(stanza);
}
const char* xmpp_stanza_get_from(xmpp_stanza_t* stanza) {
  return sdk::strophe().xmpp_stanza_get_from(stanza);
}
const char* xmpp_stanza_get_id(xmpp_stanza_t* stanza) {
  return sdk::strophe().xmpp_stanza_get_id(stanza);
}
const char* xmpp_stanza_get_name(xmpp_stanza_t* stanza) {
  return sdk::strophe().xmpp_stanza_get_name(stanza);
}
xmpp_stanza_t* xmpp_stanza_get_next(xmpp_stanza_t* stanza) {
  return sdk::strophe().xmpp_stanza_get_next(stanza);
}
char* xmpp_stanza_get_text(xmpp_stanza_t* stanza) {
  return sdk::strophe().xmpp_stanza_get_text(stanza);
}
const char* xmpp_stanza_get_type(xmpp_stanza_t* stanza) {
  return sdk::strophe().xmpp_stanza_get_type(stanza);
}
// On success `*buf` is the caller's, to give back with xmpp_free.
int xmpp_stanza_to_text(xmpp_stanza_t* stanza, char** buf, size_t* buflen) {
  return sdk::strophe().xmpp_stanza_to_text(stanza, buf, buflen);
}

// The parent takes a reference of its own, so the caller still releases the one it holds on
// `child`.
int xmpp_stanza_add_child(xmpp_stanza_t* stanza, xmpp_stanza_t* child) {
  return sdk::strophe().xmpp_stanza_add_child(stanza, child);
}
xmpp_stanza_t* xmpp_stanza_copy(const xmpp_stanza_t* stanza) {
  return sdk::strophe().xmpp_stanza_copy(stanza);
}
const char* xmpp_stanza_get_ns(xmpp_stanza_t* stanza) {
  return sdk::strophe().xmpp_stanza_get_ns(stanza);
}
xmpp_stanza_t* xmpp_stanza_new(xmpp_ctx_t* ctx) {
  return sdk::strophe().xmpp_stanza_new(ctx);
}
// Null when the text does not parse, so the result is checked before it is released, as sendIq
// does.
xmpp_stanza_t* xmpp_stanza_new_from_string(xmpp_ctx_t* ctx, const char* str) {
  return sdk::strophe().xmpp_stanza_new_from_string(ctx, str);
}
int xmpp_stanza_release(xmpp_stanza_t* stanza) {
  return sdk::strophe().xmpp_stanza_release(stanza);
}
int xmpp_stanza_set_attribute(xmpp_stanza_t* stanza, const char* key, const char* value) {
  return sdk::strophe().xmpp_stanza_set_attribute(stanza, key, value);
}
int xmpp_stanza_set_name(xmpp_stanza_t* stanza, const char* name) {
  return sdk::strophe().xmpp_stanza_set_name(stanza, name);
}
int xmpp_stanza_set_ns(xmpp_stanza_t* stanza, const char* ns) {
  return sdk::strophe().xmpp_stanza_set_ns(stanza, ns);
}

}  // extern "C"
