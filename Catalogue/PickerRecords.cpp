/*
 * Reads city and brand rows into records for the pickers.
 */
#include "Catalogue/PickerRecords.hpp"

#include "AppCore/ParamPair.hpp"

CityRecord CityRecord::from(const base::Value& city) {
  return {city["cityname"], city["cityid"]};
}

BrandRecord BrandRecord::from(const base::Value& brand) {
  BrandRecord record;
  record.name = brand["brandname"];
  record.nameText = ParamPair::text(record.name);
  record.id = brand["brandid"];
  // Tests for the key, not the value: a "brandurl" that is present but null still sets logoUrl.
  if (brand.contains("brandurl")) { record.logoUrl = ParamPair::text(brand["brandurl"]); }
  return record;
}
