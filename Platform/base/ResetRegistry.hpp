#pragma once

#include <functional>
#include <string>
#include <vector>

namespace base {

// Registers the hook that puts a process-wide object (a singleton, a settings table)
// back as a fresh process has it, so nothing carries over from one test to the next.
// A singleton registers when it is first made; registering a name again is a no-op, so
// the creating branch may call this every time it runs. base::test::TaskEnvironment
// runs every hook at its end, newest registration first: a singleton made while
// another was being made is reset before the one it may use (and at its start, against
// leftovers of a test without one). Hooks run on the main
// thread after the queues are fenced; they touch memory only (the test's home is gone
// by then) and may post or drop tasks, which are discarded.
void registerResetForTesting(std::string name, std::function<void()> reset);

// Runs every registered hook, newest first. Hooks stay registered.
void runResetsForTesting();
// The registered names, oldest first.
std::vector<std::string> registeredResetsForTesting();

}  // namespace base
