#pragma once

#include "Platform/base/Value.hpp"

#include <string>
#include <string_view>

/// The business content a merchant hands in ("operaterange"): a dictionary of brand-id
/// lists, "batch" (brands whose cars it sells), "insurancetype" and "mantancetype" (empty,
/// or the "batch" ids when insurance / maintenance is offered for them). Keys spelt as
/// the server has them.
class BusinessContent {
 public:
  static constexpr std::string_view kBatch = "batch";
  static constexpr std::string_view kInsurance = "insurancetype";
  static constexpr std::string_view kMaintenance = "mantancetype";

  BusinessContent() = delete;

  // Three new empty lists.
  static base::Value create();
  // True when the list under `key` holds at least one id (false for a missing key).
  static bool holdsIds(const base::Value& content, std::string_view key);
  // The form's summary: "汽车", "保养", "车险" for the lists that hold ids, in that order,
  // joined by one blank; "" when all are empty.
  static std::string summary(const base::Value& content);
};
