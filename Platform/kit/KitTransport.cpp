/*
 * Holds one transport for the process, made when first asked for and shared by later callers until
 * a test replaces it.
 */
#include "Platform/kit/KitTransport.hpp"

#include "Platform/base/RunLoop.hpp"
#include "Platform/net/HttpTransport.hpp"

namespace ui::kit {

namespace {

std::shared_ptr<net::Transport>& slot() {
  static auto* transport = new std::shared_ptr<net::Transport>();  // never destroyed
  return *transport;
}

}  // namespace

std::shared_ptr<net::Transport> defaultTransport() {
  base::assertMainThread();
  auto& transport = slot();
  if (!transport) { transport = net::HttpTransport::create(); }
  return transport;
}

void setDefaultTransportForTesting(std::shared_ptr<net::Transport> transport) {
  // Whoever already holds the old transport keeps it; null makes the next call create a new one.
  slot() = std::move(transport);
}

}  // namespace ui::kit
