/*
 * Sleeps in one poll on an eventfd and a socket, so a post from another thread can interrupt the
 * wait. The mutex guards tasks_ alone; forMain_ needs none, because toMain appends to it only when
 * the thread-local pointer shows the caller is this loop's thread. The body given to start has to
 * call runTasks, wait and flushToMain itself.
 */
#include "Platform/sdk/XmppLoop.hpp"

#include "Platform/base/RunLoop.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

namespace sdk {

namespace {

// The loop whose thread this is, if any.
thread_local const XmppLoop* xmppCurrentLoop = nullptr;

}  // namespace

XmppLoop::XmppLoop() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

XmppLoop::~XmppLoop() {
  stop();
  if (wakeFd_ >= 0) { close(wakeFd_); }
}

void XmppLoop::start(std::function<void()> body) {
  thread_ = std::thread([this, body = std::move(body)] {
    xmppCurrentLoop = this;
    body();
  });
}

void XmppLoop::stop() {
  // Set before the wake, so a thread roused from poll finds stopping() true instead of going back
  // to sleep.
  stop_ = true;
  wake();
  if (thread_.joinable() && std::this_thread::get_id() != thread_.get_id()) { thread_.join(); }
}

void XmppLoop::post(Task task) {
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    first = tasks_.empty();
    tasks_.push_back(std::move(task));
  }
  // One wake-up for a burst: the thread takes every task posted before it runs them.
  if (first) { wake(); }
}

void XmppLoop::wake() {
  std::uint64_t one = 1;
  if (wakeFd_ >= 0) { (void)!write(wakeFd_, &one, sizeof one); }
}

void XmppLoop::toMain(Task task) {
  if (xmppCurrentLoop == this) { return forMain_.push_back(std::move(task)); }
  base::RunLoop::main().postFromAnyThread(std::move(task));
}

void XmppLoop::runTasks() {
  std::deque<Task> tasks;
  {
    std::lock_guard lock(mutex_);
    tasks.swap(tasks_);
  }
  // Run outside the lock, so a task may post another: it lands in the emptied queue, wakes the
  // loop and runs next pass.
  for (auto& task : tasks) { task(); }
}

bool XmppLoop::wait(int socket, short events, int ms) {
  pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {socket, events, 0}};
  if (poll(fds, 2, ms) <= 0) { return false; }
  // Three wakes leave the counter at 3 and one read zeroes it; unread, it would end every later
  // poll at once.
  if (fds[0].revents & POLLIN) {
    std::uint64_t count = 0;
    (void)!read(wakeFd_, &count, sizeof count);
  }
  return fds[1].revents != 0;
}

void XmppLoop::flushToMain() {
  if (forMain_.empty()) { return; }
  base::RunLoop::main().postFromAnyThread([tasks = std::move(forMain_)]() mutable {
    for (auto& task : tasks) { task(); }
  });
  forMain_.clear();
}

}  // namespace sdk
