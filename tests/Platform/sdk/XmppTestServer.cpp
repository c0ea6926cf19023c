#include "tests/Platform/sdk/ChatTestServer.hpp"

namespace sdk::test {

std::unique_ptr<ChatTestServer> makeXmppTestServer() { return nullptr; }

}  // namespace sdk::test
