/*
 * Answers geocoding lookups from an in-memory city table and holds a queue of injected results.
 * The shared directory is loaded on the first call to system() and kept until it is reset; a table
 * that can't be read leaves it empty. Both lookups scan the table once and return one placemark or
 * an empty list. Neither looks at the queue, so a caller that wants injected answers to win has to
 * call takeQueued() first.
 */
#include "Platform/geo/PlaceDirectory.hpp"

#include "Platform/base/Bundle.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/ResetRegistry.hpp"
#include "Platform/base/Value.hpp"

namespace geo {

namespace {

constexpr std::string_view kCitySuffix = "市";

std::shared_ptr<PlaceDirectory> loadSystem() {
  auto file = base::Bundle::pathForResource("cities", "json", "geo");
  if (!file) { return PlaceDirectory::create({}); }
  auto cities = PlaceDirectory::loadCities(*file);
  return PlaceDirectory::create(cities.ok() ? cities.value() : std::vector<PlaceDirectory::City>{});
}

std::shared_ptr<PlaceDirectory>& systemDirectory() {
  // Allocated once and not deleted, so the reference handed out stays valid even during static
  // destruction. The inner pointer starts out null, which system() takes as not loaded yet.
  static auto* directory = new std::shared_ptr<PlaceDirectory>();
  base::registerResetForTesting("geo::PlaceDirectory", &PlaceDirectory::resetSystemForTesting);
  return *directory;
}

}  // namespace

std::shared_ptr<PlaceDirectory> PlaceDirectory::create(std::vector<City> cities) {
  return std::shared_ptr<PlaceDirectory>(new PlaceDirectory(std::move(cities)));
}

const std::shared_ptr<PlaceDirectory>& PlaceDirectory::system() {
  auto& directory = systemDirectory();
  // An empty directory is still a non-null pointer, so a failed load is not retried until a reset.
  if (!directory) { directory = loadSystem(); }
  return directory;
}

void PlaceDirectory::resetSystemForTesting() {
  systemDirectory().reset();
}

base::Result<std::vector<PlaceDirectory::City>> PlaceDirectory::loadCities(const std::filesystem::path& file) {
  auto bytes = base::Files::readFile(file);
  if (!bytes.ok()) { return bytes.error(); }
  auto parsed = base::Value::parseJson(bytes.value());
  if (!parsed.ok()) { return parsed.error(); }
  if (!parsed.value().isArray()) { return base::Error{0, "the city table is not a list"}; }
  std::vector<City> cities;
  for (const auto& entry : parsed.value().items()) {
    // The province is not required, because placemark() puts the city name in place of an empty
    // one.
    if (!entry["name"].isText() || entry["name"].text().empty() || !entry["lat"].isNumber() ||
        !entry["lon"].isNumber()) {
      continue;
    }
    cities.push_back({entry["name"].text(), entry["province"].text(),
                      Coordinate{entry["lat"].doubleValue(), entry["lon"].doubleValue()}});
  }
  return cities;
}

Placemark PlaceDirectory::placemark(const City& city, const Coordinate& at) {
  return Placemark{city.name, city.name, city.province.empty() ? city.name : city.province, "中国", at};
}

std::vector<Placemark> PlaceDirectory::reverse(const Coordinate& coordinate) const {
  const City* nearest = nullptr;
  // Starting from the radius lets one comparison serve as both limit and running minimum. A city
  // at exactly 150000 m still counts, and of two equally distant cities the later in the table
  // wins.
  double nearestDistance = kCityRadiusMetres;
  for (const auto& city : cities_) {
    double distance = distanceBetween(coordinate, city.coordinate);
    if (distance <= nearestDistance) {
      nearest = &city;
      nearestDistance = distance;
    }
  }
  if (!nearest) { return {}; }
  return {placemark(*nearest, coordinate)};
}

std::vector<Placemark> PlaceDirectory::forward(std::string_view address) const {
  const City* best = nullptr;
  size_t bestLength = 0;
  size_t bestPosition = std::string_view::npos;
  for (const auto& city : cities_) {
    std::string_view name = city.name;
    std::string_view shortName = name;
    // The size check keeps a name that is only the suffix from shrinking to an empty string, which
    // find() would match at position 0 of any address.
    if (shortName.ends_with(kCitySuffix) && shortName.size() > kCitySuffix.size()) {
      shortName.remove_suffix(kCitySuffix.size());
    }
    size_t position = address.find(shortName);
    if (position == std::string_view::npos) { continue; }
    // Lengths and positions are in bytes. In "上海到苏州" both short names are equally long, so 上海 wins
    // by its position 0; on a full tie the earlier table entry stays.
    if (shortName.size() > bestLength || (shortName.size() == bestLength && position < bestPosition)) {
      best = &city;
      bestLength = shortName.size();
      bestPosition = position;
    }
  }
  if (!best) { return {}; }
  return {placemark(*best, best->coordinate)};
}

void PlaceDirectory::queueAnswer(std::vector<Placemark> placemarks) {
  queued_.emplace_back(std::move(placemarks));
}

void PlaceDirectory::queueError(base::Error error) {
  queued_.emplace_back(std::move(error));
}

std::optional<base::Result<std::vector<Placemark>>> PlaceDirectory::takeQueued() {
  if (queued_.empty()) { return std::nullopt; }
  // Moved out first, since pop_front() destroys the element.
  auto answer = std::move(queued_.front());
  queued_.pop_front();
  return answer;
}

}  // namespace geo
