/*
 * Builds file paths under the documents folder, stores small settings in the user defaults, and
 * reads the app version and device identifiers. Both setters synchronize at once, so a value is
 * written out without waiting for a later save.
 */
#include "AppCore/AppUtils.hpp"
#include "AppCore/Dates.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/base/Environment.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/ui/Device.hpp"

base::Value AppUtils::getLocalVersion() {
  // CFBundleVersion is the build number, not the marketing version kept under
  // CFBundleShortVersionString.
  return base::Bundle::infoDictionary().get("CFBundleVersion");
}

bool AppUtils::createPathWithFilePath(const std::filesystem::path& path) {
  // Existence alone is tested, so repeated calls for the same path are harmless.
  if (base::Files::exists(path)) { return true; }
  return base::Files::createDirectories(path).ok();
}

// Only the folder is created, not the file. A failed creation is not reported here; the path is
// returned regardless, and the caller notices when opening it.
std::filesystem::path AppUtils::creatFilePathAndName(std::string_view folder, std::string_view fileName) {
  std::filesystem::path dir = base::Files::documents() / folder;
  (void)createPathWithFilePath(dir);
  return dir / fileName;
}

void AppUtils::UserDefaultStrIn(std::string_view key, const base::Value& value) {
  base::UserDefaults::standard().setObject(value, key);
  (void)base::UserDefaults::standard().synchronize();
}

void AppUtils::UserDefaultBoolIn(std::string_view key, bool value) {
  base::UserDefaults::standard().setBool(value, key);
  (void)base::UserDefaults::standard().synchronize();
}

std::optional<std::string> AppUtils::UserDefaultStrOut(std::string_view key) {
  return base::UserDefaults::standard().stringForKey(key);
}

bool AppUtils::UserDefaultBoolOut(std::string_view key) {
  return base::UserDefaults::standard().boolForKey(key);
}

std::string AppUtils::getMacAddress() {
  auto address = base::hardwareAddress("en0");
  if (!address.ok()) { return "if_nametoindex failure"; }
  return address.value();
}

// Version 7 and later use the vendor identifier, versions 2 up to 7 the hardware address. The date
// text is appended, so the result changes over time and cannot serve as a stable device key.
std::string AppUtils::getRanUniqueID() {
  double version = base::doubleValueOfText(ui::Device::currentDevice()->systemVersion());
  base::Value identifier;  // none before version 2, printed "(null)" as it always was
  if (version >= 7) {
    identifier = ui::Device::currentDevice()->identifierForVendor();
  } else if (version >= 2) {
    identifier = getMacAddress();
  }
  return base::stringWithFormat("%@%@", {identifier, base::Value(dates::getCurrentDateToStr())});
}
