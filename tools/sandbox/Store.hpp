#pragma once

#include "Platform/base/Result.hpp"
#include "tools/sandbox/Database.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace sandbox {

/// The sandbox's data: one SQLite file made afresh from the JSON fixtures (cities,
/// brands, dealers, car mates, products, accounts with their standing sessions, ads).
class Store {
 public:
  // Creates (replacing) `dbPath` from the fixtures in `fixtureDir`.
  static base::Result<std::unique_ptr<Database>> create(const std::filesystem::path& dbPath,
                                                        const std::filesystem::path& fixtureDir);
};

}  // namespace sandbox
