#pragma once

#include "Platform/store/Predicate.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace store {

struct SortDescriptor {
  SortDescriptor(std::string key, bool ascending = true) : key(std::move(key)), ascending(ascending) {}
  std::string key;
  bool ascending = true;
};

/// What to fetch: the objects of one entity that match the predicate (all without
/// one), in the order of the sort descriptors, then a window of them. Without sort
/// descriptors the order is insertion order, so paging is stable.
struct FetchRequest {
  FetchRequest(std::string entityName, std::optional<Predicate> predicate = std::nullopt,
               std::vector<SortDescriptor> sortDescriptors = {}, size_t fetchLimit = 0, size_t fetchOffset = 0)
      : entityName(std::move(entityName)),
        predicate(std::move(predicate)),
        sortDescriptors(std::move(sortDescriptors)),
        fetchLimit(fetchLimit),
        fetchOffset(fetchOffset) {}

  std::string entityName;
  std::optional<Predicate> predicate;
  std::vector<SortDescriptor> sortDescriptors;
  size_t fetchLimit = 0;   // 0: no limit
  size_t fetchOffset = 0;  // objects skipped before the first one returned
};

}  // namespace store
