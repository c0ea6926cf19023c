#pragma once

#include "Platform/base/Value.hpp"

#include <optional>
#include <string>

/// The records of the city and brand pickers, each read once from a row of their
/// lists with the server's keys. Names and ids stay values: they sort, match and travel
/// to the session and the server as they came.

/// One city of the city list.
struct CityRecord {
  static CityRecord from(const base::Value& city);

  base::Value name;  // "cityname"
  base::Value id;    // "cityid"
};

/// One car brand of the brand list.
struct BrandRecord {
  static BrandRecord from(const base::Value& brand);

  base::Value name;      // "brandname"
  std::string nameText;  // its label text ("" for missing or null)
  base::Value id;        // "brandid"
  // The label text of "brandurl", the logo; none when the row has no such key at all
  // (the row then shows no logo, not an empty one).
  std::optional<std::string> logoUrl;
};
