/*
 * Exercises forward and reverse geocoding and the directory of cities behind both. A request only
 * queues work: its completion runs when the task environment drains the queue, so the tests make a
 * request, run until idle and then read what the completion stored. The fixture's geocoder answers
 * from the system directory, while the injection test builds a one-city directory so that queued
 * answers and table answers can be told apart. City tables are loaded from real files in a
 * temporary directory.
 */
#include "Platform/geo/Geocoder.hpp"

#include "Platform/base/TaskEnvironment.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Collects what a completion is given. The completion captures this object's address, so an Answer
// has to stay in place until its request has been answered. A second call would overwrite the
// results, and calls is what reveals it.
struct Answer {
  int calls = 0;
  std::vector<geo::Placemark> placemarks;
  std::optional<base::Error> error;
  geo::Geocoder::Completion completion() {
    return [this](const std::vector<geo::Placemark>& p, const std::optional<base::Error>& e) {
      ++calls;
      placemarks = p;
      error = e;
    };
  }
};

class GeocoderTest : public testing::Test {
 protected:
  geo::Location at(double latitude, double longitude) {
    geo::Location location;
    location.coordinate = {latitude, longitude};
    return location;
  }

  // Declared before the geocoder, so it exists before the system directory is fetched and is
  // destroyed after the geocoder.
  base::test::TaskEnvironment env_;
  std::shared_ptr<geo::Geocoder> geocoder_ = geo::Geocoder::create(geo::PlaceDirectory::system());
};

TEST_F(GeocoderTest, ReverseNamesTheNearestShippedCity) {
  struct Case {
    double latitude, longitude;
    const char* locality;  // nullptr: nothing found
    const char* area;
  };
  // The first four points each name a city. For 上海市 and 重庆市 the locality and the area are the same
  // string. The last point, on the equator at 160° west, is open ocean and must give an error.
  for (const Case& c : {Case{31.2397, 121.4998, "上海市", "上海市"}, Case{31.3200, 120.7000, "苏州市", "江苏省"},
                        Case{30.6586, 104.0647, "成都市", "四川省"}, Case{29.5647, 106.5500, "重庆市", "重庆市"},
                        Case{0.0, -160.0, nullptr, nullptr}}) {
    SCOPED_TRACE(testing::Message() << c.latitude << "," << c.longitude);
    Answer answer;
    geocoder_->reverseGeocodeLocation(at(c.latitude, c.longitude), answer.completion());
    EXPECT_EQ(answer.calls, 0) << "never inside the call";
    // The request counts as running from the call until its answer is delivered, hence true here
    // and false after the loop.
    EXPECT_TRUE(geocoder_->isGeocoding());
    env_.runUntilIdle();
    EXPECT_EQ(answer.calls, 1);
    if (!c.locality) {
      EXPECT_TRUE(answer.placemarks.empty());
      ASSERT_TRUE(answer.error);
      EXPECT_EQ(answer.error->code, geo::kErrorGeocodeFoundNoResult);
      continue;
    }
    EXPECT_FALSE(answer.error);
    ASSERT_EQ(answer.placemarks.size(), 1u);
    EXPECT_EQ(answer.placemarks[0].locality, c.locality);
    EXPECT_EQ(answer.placemarks[0].administrativeArea, c.area);
    // The placemark keeps the coordinate that was asked for, digit for digit, so an exact
    // comparison holds.
    EXPECT_EQ(answer.placemarks[0].coordinate.latitude, c.latitude);
  }
  EXPECT_FALSE(geocoder_->isGeocoding());
}

TEST_F(GeocoderTest, ForwardFindsTheCityNamedInTheText) {
  for (const char* city :
       {"上海", "北京", "广州", "深圳", "杭州", "南京", "成都", "武汉", "天津", "重庆", "西安", "苏州"}) {
    SCOPED_TRACE(city);
    Answer answer;
    geocoder_->geocodeAddressString(city, answer.completion());
    env_.runUntilIdle();
    ASSERT_EQ(answer.placemarks.size(), 1u);
    // The text lacks the suffix that the directory's names carry: "上海" has to find "上海市".
    EXPECT_EQ(answer.placemarks[0].locality, std::string(city) + "市");
    // Forward and back again lands on the same city.
    Answer back;
    geocoder_->reverseGeocodeLocation(
        at(answer.placemarks[0].coordinate.latitude, answer.placemarks[0].coordinate.longitude), back.completion());
    env_.runUntilIdle();
    ASSERT_EQ(back.placemarks.size(), 1u);
    EXPECT_EQ(back.placemarks[0].locality, answer.placemarks[0].locality);
  }
  struct Case {
    const char* address;
    const char* locality;
  };
  // A city is found inside a longer address, with or without its province in front. Unknown text
  // and empty text are both answered with an error, and still exactly once.
  for (const Case& c : {Case{"江苏省苏州市工业园区星湖街", "苏州市"}, Case{"乌鲁木齐市天山区", "乌鲁木齐市"},
                        Case{"火星基地", nullptr}, Case{"", nullptr}}) {
    SCOPED_TRACE(c.address);
    Answer answer;
    geocoder_->geocodeAddressString(c.address, answer.completion());
    env_.runUntilIdle();
    EXPECT_EQ(answer.calls, 1);
    if (c.locality) {
      ASSERT_EQ(answer.placemarks.size(), 1u);
      EXPECT_EQ(answer.placemarks[0].locality, c.locality);
    } else {
      EXPECT_EQ(answer.error->code, geo::kErrorGeocodeFoundNoResult);
    }
  }
}

TEST_F(GeocoderTest, InjectedAnswersComeFirstAndCancelAnswersEveryPendingRequestOnce) {
  // With only 杭州市 in the table, an answer naming 重庆市 can only have come from the queue.
  auto directory = geo::PlaceDirectory::create({{"杭州市", "浙江省", {30.2741, 120.1551}}});
  auto geocoder = geo::Geocoder::create(directory);
  geo::Placemark noLocality{"重庆", "", "重庆市", "中国", {29.56, 106.55}};
  // Queued answers are used up in order, one per request and whatever its direction: the reverse
  // request takes the placemark, the first forward request takes the error, and the second finds
  // the queue empty and falls back to the table.
  directory->queueAnswer({noLocality});
  directory->queueError(base::Error{geo::kErrorNetwork, "offline"});

  Answer injected, failed, fromTable, cancelled;
  geocoder->reverseGeocodeLocation(at(30.27, 120.15), injected.completion());
  geocoder->geocodeAddressString("杭州", failed.completion());
  geocoder->geocodeAddressString("杭州", fromTable.completion());
  env_.runUntilIdle();
  ASSERT_EQ(injected.placemarks.size(), 1u);
  // An injected placemark is passed on as it is: its empty locality is not filled in from the
  // directory.
  EXPECT_EQ(injected.placemarks[0].locality, "");
  EXPECT_EQ(injected.placemarks[0].administrativeArea, "重庆市");
  EXPECT_EQ(failed.error->code, geo::kErrorNetwork);
  EXPECT_EQ(fromTable.placemarks[0].locality, "杭州市");

  geocoder->geocodeAddressString("杭州", cancelled.completion());
  geocoder->cancelGeocode();
  // The second cancel finds nothing pending, so it must not add another answer.
  geocoder->cancelGeocode();
  EXPECT_FALSE(geocoder->isGeocoding());
  // The geocoder is gone before the queue runs, yet the cancelled request must still be answered
  // exactly once.
  geocoder.reset();
  env_.runUntilIdle();
  EXPECT_EQ(cancelled.calls, 1);
  EXPECT_EQ(cancelled.error->code, geo::kErrorGeocodeCanceled);
  EXPECT_TRUE(cancelled.placemarks.empty());
}

TEST(PlaceDirectoryTest, LoadsUsableEntriesAndRefusesDamagedTables) {
  // mkdtemp replaces the X's in this buffer, so afterwards the string holds the real directory
  // name.
  std::string pattern = (std::filesystem::temp_directory_path() / "citiestest.XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  std::filesystem::path dir = pattern;
  auto write = [&](const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // path is returned.
    std::ofstream(dir / name) << text;
    return dir / name;
  };
  // Only the first of the three entries is usable. The object without coordinates and the bare
  // number are skipped without failing the whole table.
  auto cities = geo::PlaceDirectory::loadCities(
      write("ok.json", R"([{"name":"南京市","province":"江苏省","lat":32.06,"lon":118.79},{"name":"无坐标"},7])"));
  ASSERT_TRUE(cities.ok());
  ASSERT_EQ(cities.value().size(), 1u);
  EXPECT_EQ(cities.value()[0].name, "南京市");
  // Refused as a whole: JSON that breaks off, valid JSON that is not an array, and a file that
  // does not exist.
  EXPECT_FALSE(geo::PlaceDirectory::loadCities(write("broken.json", "[{\"name\":")).ok());
  EXPECT_FALSE(geo::PlaceDirectory::loadCities(write("object.json", "{}")).ok());
  EXPECT_FALSE(geo::PlaceDirectory::loadCities(dir / "missing.json").ok());
  std::filesystem::remove_all(dir);

  // The forward test looks up twelve different cities in this same directory.
  EXPECT_GE(geo::PlaceDirectory::system()->cities().size(), 12u);
}

}  // namespace
