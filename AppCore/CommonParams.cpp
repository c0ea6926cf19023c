/*
 * Stamps a request's dictionary with device and session values, leaving absent session values
 * untouched.
 */
#include "AppCore/CommonParams.hpp"

#include "AppCore/SessionStore.hpp"
#include "Platform/ui/Device.hpp"

#include <fmt/format.h>

void CommonParams::addTo(base::Value& params) {
  if (!params.isDictionary()) { return; }
  params.set("os", "ios");
  params.set("version", versionText(ui::Device::currentDevice()->systemVersion()));
  if (base::Value token = SessionStore::current().token(); !token.isNil()) { params.set("tokenid", token); }
  if (base::Value uid = SessionStore::current().userId(); !uid.isNil()) { params.set("userid", uid); }
  params.set("clientType", "0");
}

std::string CommonParams::versionText(std::string_view systemVersion) {
  // Single precision, as the server has always received it.
  auto version = static_cast<float>(base::doubleValueOfText(systemVersion));
  // The cast widens a value already rounded to single precision and restores no digits; six
  // decimals hide the rounding of 8.1, giving "8.100000".
  return fmt::format("{:.6f}", static_cast<double>(version));
}
