/*
 * Keeps one process-wide list of named hooks behind a mutex and runs them in reverse order of
 * registration. The first hook under a name stays and a later one is dropped; running or listing
 * leaves the list as it is.
 */
#include "Platform/base/ResetRegistry.hpp"

#include <algorithm>
#include <mutex>
#include <utility>

namespace base {

namespace {

struct Hook {
  std::string name;
  std::function<void()> reset;
};

struct Registry {
  std::mutex mutex;  // a worker may make a singleton that registers
  std::vector<Hook> hooks;
};

Registry& registry() {
  static auto* r = new Registry;  // process-wide, never destroyed
  return *r;
}

}  // namespace

void registerResetForTesting(std::string name, std::function<void()> reset) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (std::any_of(r.hooks.begin(), r.hooks.end(), [&](const Hook& h) { return h.name == name; })) { return; }
  r.hooks.push_back(Hook{std::move(name), std::move(reset)});
}

void runResetsForTesting() {
  std::vector<Hook> hooks;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    hooks = r.hooks;  // a hook may register another singleton it makes
  }
  // Runs on the copy with the mutex free, since a hook that registers would otherwise deadlock;
  // what it adds waits for the next run.
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) { it->reset(); }
}

std::vector<std::string> registeredResetsForTesting() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::vector<std::string> names;
  for (const auto& h : r.hooks) { names.push_back(h.name); }
  return names;
}

}  // namespace base
