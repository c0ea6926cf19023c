#pragma once

#include "Platform/base/Value.hpp"

#include <cstdint>
#include <optional>
#include <string>

/// A dealer's shop as the dealer detail reply's "data" describes it. Texts are read as a
/// label shows them (missing or null: ""); a missing "usertype" reads 0.
struct DealerRecord {
  // Read from the reply's "data"; a missing or non-dictionary value gives every fallback.
  static DealerRecord from(const base::Value& data);

  // "usernamehx", the dealer's chat user; none when missing or null (the shop cannot chat).
  std::optional<std::string> chatName;
  std::string chief;            // "chief", the manager
  std::string brandName;        // "brandname"
  std::string brandUrl;         // "brandurl", the brand's logo
  std::int64_t userType = 0;    // "usertype": 3 is a VIP shop
  std::string distributorName;  // "distributorname"
  std::string address;          // "address"
  std::string phone;            // "phone"
  std::string shopImageUrl;     // "shopimageurl"
};

/// One brand a dealer sells, as its brand strip shows it.
struct DealerBrandRecord {
  static DealerBrandRecord from(const base::Value& brand);

  std::string logoUrl;  // "iurl" when it is a text, else ""
  std::string name;     // "brandname"
};

/// One row of a dealer's news list.
struct DealerNewsRecord {
  static DealerNewsRecord from(const base::Value& row);

  // "jumpurl", the page the row opens; empty data (missing, null, "", []) opens none.
  base::Value link;
};
