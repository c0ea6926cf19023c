#pragma once

#include "Platform/base/RunLoop.hpp"

#include <functional>
#include <memory>
#include <utility>

namespace sdk {

/// Wraps a handler so that it runs exactly once and never inside the call that
/// answers it: the first call is posted to the main run loop, later calls are ignored,
/// and a wrapper dropped unanswered (its owner torn down) posts `ifDropped` instead.
template <class A>
std::function<void(A)> postedOnce(std::function<void(A)> handler, A ifDropped) {
  struct State {
    State(std::function<void(A)> h, A d) : handler(std::move(h)), ifDropped(std::move(d)) {}
    ~State() {
      if (done || !handler) { return; }
      base::RunLoop::main().post([h = std::move(handler), a = std::move(ifDropped)] { h(a); });
    }
    std::function<void(A)> handler;
    A ifDropped;
    bool done = false;
  };
  auto state = std::make_shared<State>(std::move(handler), std::move(ifDropped));
  return [state](A value) {
    if (state->done) { return; }
    state->done = true;
    base::RunLoop::main().post([h = std::move(state->handler), v = std::move(value)] { h(v); });
  };
}

}  // namespace sdk
