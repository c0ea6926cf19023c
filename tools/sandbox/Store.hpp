#pragma once

#include "Platform/base/Result.hpp"
#include "tools/sandbox/ChatAccounts.hpp"
#include "tools/sandbox/Database.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace sandbox {

/// The sandbox's data: one SQLite file (write-ahead log) made from the JSON fixtures
/// (cities, brands, dealers, car mates, products, accounts with their standing sessions,
/// ads) when it is new, and kept as it is across restarts after that.
class Store {
 public:
  // Opens `dbPath`, filling it from the fixtures in `fixtureDir` when it is new, empty or
  // `reset` (which first removes what is there). Every account with a chat name gets its
  // chat account (the chat server may be newer than the data): the members' before this
  // answers, the fixture car mates' are left in `later` (they take a while, and nobody
  // needs them at once).
  static base::Result<std::unique_ptr<Database>> open(const std::filesystem::path& dbPath,
                                                      const std::filesystem::path& fixtureDir, bool reset,
                                                      ChatAccountList& later);
};

}  // namespace sandbox
