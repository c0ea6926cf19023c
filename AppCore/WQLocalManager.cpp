/*
 * Keeps one process-wide manager that turns a location fix into a city name. sharedInstance()
 * builds it under a lock and makes it the location manager's delegate. loadCurrLocation() starts
 * updates, the first non-empty batch reaches didUpdateLocations(), and the geocoder's reply stores
 * the city in strCity_. parsePosition() and simulateDevicePosition() need no instance: one checks
 * a typed position, the other hands a position to the system provider.
 */
#include "AppCore/WQLocalManager.hpp"

#include "Platform/base/ResetRegistry.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/geo/LocationProvider.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <mutex>
#include <optional>
#include <utility>

namespace {

std::mutex& instanceLock() {
  static auto* lock = new std::mutex();
  return *lock;
}

// The slot and its lock are heap objects that are not deleted, so both stay usable while other
// statics are destroyed at exit.
std::shared_ptr<WQLocalManager>& localManagerSlot() {
  static auto* slot = new std::shared_ptr<WQLocalManager>();
  return *slot;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') { text.remove_prefix(1); }
  while (!text.empty() && text.back() == ' ') { text.remove_suffix(1); }
  return text;
}

// The whole text as one finite decimal number.
std::optional<double> degrees(std::string_view text) {
  text = trimmed(text);
  if (text.empty()) { return std::nullopt; }
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at trailing junk without an error and accepts "inf" and "nan", so "31.2N" is
  // refused by the `end` test and "inf" by isfinite.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) { return std::nullopt; }
  return value;
}

}  // namespace

const std::shared_ptr<WQLocalManager>& WQLocalManager::sharedInstance() {
  base::assertMainThread();
  std::lock_guard<std::mutex> guard(instanceLock());
  auto& slot = localManagerSlot();
  if (!slot) {
    slot = std::shared_ptr<WQLocalManager>(new WQLocalManager());
    // Must follow the assignment: weak_from_this() in initData() gives an empty pointer until a
    // shared_ptr owns the object, and the delegate would be lost.
    slot->initData();
    base::registerResetForTesting("WQLocalManager", &WQLocalManager::resetForTesting);
  }
  return slot;
}

void WQLocalManager::simulateDevicePosition(geo::Coordinate position) {
  geo::LocationProvider::system()->simulatePosition(position);
}

base::Result<geo::Coordinate> WQLocalManager::parsePosition(std::string_view text) {
  auto comma = text.find(',');
  auto bad = [&] { return base::Error{0, fmt::format("position \"{}\" is not LAT,LON in decimal degrees", text)}; };
  if (comma == std::string_view::npos) { return bad(); }
  auto latitude = degrees(text.substr(0, comma));
  // Only the first comma splits, so "1,2,3" leaves "2,3" here, which degrees() refuses. Spaces
  // around either number are dropped.
  auto longitude = degrees(text.substr(comma + 1));
  if (!latitude || !longitude) { return bad(); }
  if (std::abs(*latitude) > 90 || std::abs(*longitude) > 180) {
    return base::Error{0, fmt::format("position \"{}\" is off the earth (latitude ±90, longitude ±180)", text)};
  }
  return geo::Coordinate{*latitude, *longitude};
}

void WQLocalManager::initData() {
  locationMgr_ = geo::LocationManager::create();
  locationMgr_->setDelegate(weak_from_this());
  clGeocoder_ = geo::Geocoder::create();
  strCity_.clear();
}

void WQLocalManager::loadCurrLocation() {
  base::assertMainThread();
  locationMgr_->startUpdatingLocation();
}

void WQLocalManager::didUpdateLocations(geo::LocationManager& manager, const std::vector<geo::Location>& locations) {
  // Returning before the stop keeps the updates running until a batch with a fix arrives.
  if (locations.empty()) { return; }
  // One fix per loadCurrLocation: the rest of this batch and later fixes are not wanted.
  manager.stopUpdatingLocation();
  clGeocoder_->reverseGeocodeLocation(
      locations.front(), [weak = weak_from_this()](const std::vector<geo::Placemark>& placemarks,
                                                   const std::optional<base::Error>& error) {
        auto self = weak.lock();
        if (!self || error || placemarks.empty()) { return; }  // the city stays as it was
        const auto& place = placemarks.front();
        // A place without a locality falls back to its administrative area; if both are empty, the
        // city becomes "".
        self->strCity_ = !place.locality.empty() ? place.locality : place.administrativeArea;
      });
}

void WQLocalManager::resetForTesting() {
  std::lock_guard<std::mutex> guard(instanceLock());
  localManagerSlot().reset();
}
