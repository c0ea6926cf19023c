#pragma once

#include <functional>
#include <memory>

namespace base {

// No worker thread may still run once `main` returns: the runtime then destroys static
// objects, libraries' ones too (the JSON parser's implementation tables are such), and a
// worker still using one calls into a destroyed object ("pure virtual method called").
// Owners of worker threads that live as long as the process (transports, the chat
// backend) register how to stop theirs; a program calls stopWorkersBeforeExit() once its
// main loop has ended, before it returns from `main`.

// `stop` runs only while `owner` is alive; it joins the owner's threads (what they were
// doing is abandoned: the main loop that would take their results has ended). Any thread.
void registerStopBeforeExit(std::weak_ptr<const void> owner, std::function<void()> stop);

// Main thread, after the main loop. Runs the registered stops, newest first, then lets
// the serial queues finish the tasks already queued (a cache write completes) within
// `patienceSeconds`. False when queue work was still running after that.
bool stopWorkersBeforeExit(double patienceSeconds = 10);

}  // namespace base
