/*
 * Holds one process-wide locale and time zone behind a mutex, and separately looks up the hardware
 * address of a network interface. The public accessors go through read and write, which take a
 * pointer to member to pick the string, so the locking is written once. The address lookup shares
 * no state with them.
 */
#include "Platform/base/Environment.hpp"

#include "Platform/base/ResetRegistry.hpp"

#include <fmt/format.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if_arp.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

namespace base {
namespace {

constexpr const char* kDefaultLocale = "zh_CN";
constexpr const char* kDefaultTimeZone = "Asia/Shanghai";

struct Settings {
  std::mutex mutex;
  std::string locale = kDefaultLocale;
  std::string timeZone = kDefaultTimeZone;
};

Settings& settings() {
  static Settings s;
  base::registerResetForTesting("base::Environment", &Environment::resetForTesting);
  return s;
}

std::string read(std::string Settings::*field) {
  Settings& s = settings();
  std::lock_guard lock(s.mutex);
  // The copy for the caller is made before the lock is released, so no reference into the shared
  // settings gets out.
  return s.*field;
}

void write(std::string Settings::*field, std::string value) {
  Settings& s = settings();
  std::lock_guard lock(s.mutex);
  s.*field = std::move(value);
}

}  // namespace

std::string Environment::locale() {
  return read(&Settings::locale);
}
void Environment::setLocale(std::string localeId) {
  write(&Settings::locale, std::move(localeId));
}
std::string Environment::timeZone() {
  return read(&Settings::timeZone);
}
void Environment::setTimeZone(std::string zoneId) {
  write(&Settings::timeZone, std::move(zoneId));
}

void Environment::resetForTesting() {
  // Each setter locks for itself; std::mutex is not recursive, so holding it around these calls
  // would deadlock.
  setLocale(kDefaultLocale);
  setTimeZone(kDefaultTimeZone);
}

Result<std::string> hardwareAddress(std::string_view interfaceName) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) { return Error{errno, fmt::format("getifaddrs failure: {}", std::strerror(errno))}; }
  std::string found;
  for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    // An interface is listed once per address and ifa_addr may be null, so the null test comes
    // first and IP entries of the same name are passed over.
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_PACKET || interfaceName != a->ifa_name) { continue; }
    const auto* link = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
    if (link->sll_halen != 6) { continue; }  // tunnels have no Ethernet-style address
    const unsigned char* m = link->sll_addr;
    found = fmt::format("{:02X}:{:02X}:{:02X}:{:02X}:{:02X}:{:02X}", m[0], m[1], m[2], m[3], m[4], m[5]);
    break;
  }
  freeifaddrs(list);
  if (found.empty()) { return Error{ENODEV, fmt::format("no hardware address for interface \"{}\"", interfaceName)}; }
  return found;
}

}  // namespace base
