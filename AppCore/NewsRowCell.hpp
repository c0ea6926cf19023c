#pragma once

#include "Platform/base/Value.hpp"

/// A table cell that shows one activity-news row (the community's RVMesInfoCell), as the
/// dealer shop lists the dealer's news: made by openers().newsRowCell, reused under
/// kIdentifier. Main thread only.
class NewsRowCell {
 public:
  static constexpr const char* kIdentifier = "mesInfoCellIdentifier";

  virtual ~NewsRowCell() = default;

  // Shows the row (an activity record); missing or null values show as "".
  virtual void setData(const base::Value& row) = 0;
};
