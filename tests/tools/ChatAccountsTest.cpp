#include "tools/sandbox/ChatAccounts.hpp"

#include "tests/tools/Session.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

using tools::test::Session;

std::string base64(const std::string& in) {
  static const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < in.size(); i += 3) {
    unsigned n = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size()) { n |= static_cast<unsigned char>(in[i + 1]) << 8; }
    if (i + 2 < in.size()) { n |= static_cast<unsigned char>(in[i + 2]); }
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < in.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < in.size() ? kAlphabet[n & 63] : '=';
  }
  return out;
}

// Whether the chat server takes `user` with `password` (SASL PLAIN), as the app signs in.
bool signsIn(const std::string& user, const std::string& password) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(Session::chatServerPort()));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval timeout{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return false;
  }
  auto send = [fd](const std::string& text) { return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) > 0; };
  // Reads until one of `ends` shows; the text read.
  auto readUntil = [fd](std::initializer_list<const char*> ends) {
    std::string got;
    char buffer[4096];
    for (;;) {
      for (const char* end : ends) {
        if (got.find(end) != std::string::npos) { return got; }
      }
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) { return got; }
      got.append(buffer, static_cast<size_t>(n));
    }
  };
  bool ok = send(
      "<?xml version='1.0'?><stream:stream to='localhost' xmlns='jabber:client' "
      "xmlns:stream='http://etherx.jabber.org/streams' version='1.0'>");
  ok = ok && readUntil({"</stream:features>"}).find("PLAIN") != std::string::npos;
  ok = ok && send("<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='PLAIN'>" +
                  base64(std::string(1, '\0') + user + std::string(1, '\0') + password) + "</auth>");
  ok = ok && readUntil({"<success", "<failure"}).find("<success") != std::string::npos;
  ::close(fd);
  return ok;
}

// The sandbox registers its fixture accounts at every start, and users change their
// passwords: what the chat server takes follows the last password set, whichever
// passwords came before.
TEST(ChatAccountsTest, TheChatServerTakesTheLastPasswordSet) {
  ASSERT_GT(Session::chatServerPort(), 0);
  setenv("VELOTRIX_CHAT_DIR", Session::chatServerDir().c_str(), 1);
  // The third is no plain password: a plain name takes the longer road for it.
  const std::string first(32, 'A'), second(32, 'B'), third = "CCCC-CCCC";
  // A plain name (written straight into the server's store) and one prosodyctl registers.
  for (const char* user : {"vrqaccounttest", "vrq.account_test"}) {
    for (const std::string& password : {first, first, second, first, third, first}) {
      ASSERT_TRUE(sandbox::setChatPassword(user, password)) << user;
      EXPECT_TRUE(signsIn(user, password)) << user << " " << password;
      EXPECT_FALSE(signsIn(user, password == first ? second : first)) << user << " " << password;
    }
  }
  unsetenv("VELOTRIX_CHAT_DIR");
}

}  // namespace
