#pragma once

#include "Platform/base/Value.hpp"

/// One advertisement of the home tab's and the product list's ad columns, read once
/// with the server's keys. The values stay as they came: a screen shows a picture only
/// for a non-empty address and opens a page only for a non-empty link.
struct AdRecord {
  static AdRecord from(const base::Value& ad);

  base::Value imageUrl;  // "adsurls"
  base::Value link;      // "adsurllink"
  base::Value content;   // "adsContent", the home tab's notice line
};
