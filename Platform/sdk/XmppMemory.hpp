#pragma once

#include <strophe.h>

#include <cstddef>
#include <cstdint>

namespace sdk {

/// The memory of one libstrophe context. libstrophe 0.12 keeps the state of a SCRAM
/// sign-in only in the handler that waits for the server's answer, and a connection that
/// closes before the answer drops the handler but not that state: every sign-in cut short
/// (the server going away, the app quitting) leaked it. Here every block the context takes
/// is listed, and what is still listed when the memory ends, after the context is freed,
/// is given back. Used by the context's one thread, as the context itself is.
class XmppMemory {
 public:
  XmppMemory();
  ~XmppMemory();
  XmppMemory(const XmppMemory&) = delete;
  XmppMemory& operator=(const XmppMemory&) = delete;

  /// For xmpp_ctx_new; the context must be freed before this memory ends.
  const xmpp_mem_t* table() const { return &table_; }
  /// Blocks taken and not yet given back.
  std::size_t blocks() const { return blocks_; }
  /// Blocks taken or grown so far: libstrophe queues nothing, reads nothing and sets no
  /// timer without taking one.
  std::uint64_t taken() const { return taken_; }

 private:
  struct alignas(std::max_align_t) Block {
    Block* prev;
    Block* next;
  };
  static void* allocate(std::size_t size, void* self);
  static void release(void* p, void* self);
  static void* resize(void* p, std::size_t size, void* self);
  void link(Block* b);
  static void unlink(Block* b);

  Block head_{&head_, &head_};
  std::size_t blocks_ = 0;
  std::uint64_t taken_ = 0;
  xmpp_mem_t table_;
};

}  // namespace sdk
