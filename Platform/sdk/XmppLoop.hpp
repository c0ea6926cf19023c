#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sdk {

/// The chat connection's own thread: tasks posted from any thread run on it in order, and a
/// burst of posts wakes it once; it sleeps on its wake-up and the connection's socket at
/// once. What it hands to the main thread is collected and goes in one post a pass, after
/// the pass has written what it queued: a stanza leaves before the main thread is woken, and
/// a burst of stanzas wakes it once.
class XmppLoop {
 public:
  using Task = std::function<void()>;

  XmppLoop();
  ~XmppLoop();
  XmppLoop(const XmppLoop&) = delete;
  XmppLoop& operator=(const XmppLoop&) = delete;

  // Runs `body` on the thread; `body` runs its passes while !stopping().
  void start(std::function<void()> body);
  // Ends the thread once its pass is over; idempotent, and a no-op from the thread itself.
  void stop();
  bool stopping() const { return stop_; }

  // Any thread.
  void post(Task task);
  void wake();
  // On the main thread: collected when called on this thread, else posted at once.
  void toMain(Task task);

  // The thread only: every task posted before this call.
  void runTasks();
  // Sleeps until a task is posted, `socket` (none: -1) has one of `events`, or `ms` pass
  // (-1: no limit). Whether the socket is ready.
  bool wait(int socket, short events, int ms);
  // What toMain collected this pass goes to the main thread, in one post.
  void flushToMain();

 private:
  std::thread thread_;
  std::atomic<bool> stop_{false};
  int wakeFd_ = -1;  // an eventfd: posting a task writes it, the thread waits on it
  std::mutex mutex_;
  std::deque<Task> tasks_;
  std::vector<Task> forMain_;  // the thread's, see toMain
};

}  // namespace sdk
