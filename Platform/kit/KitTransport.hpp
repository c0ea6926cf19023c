#pragma once

#include <memory>

namespace net {
class Transport;
}

namespace ui::kit {

// The HTTP transport the kit's widgets share (images, web pages) unless given their
// own; made on first use. Main thread only.
std::shared_ptr<net::Transport> defaultTransport();
// Null: a new HTTP transport is made on next use.
void setDefaultTransportForTesting(std::shared_ptr<net::Transport> transport);

}  // namespace ui::kit
