/*
 * Keeps two lookup tables, one for operations and one for web pages, and fills them by letting
 * each area register its own entries. A request is matched by its exact key, so an api's
 * "?behavior=" part belongs to the key.
 */
#include "tools/sandbox/Operations.hpp"

#include <cassert>

namespace sandbox {

void Operations::add(std::string api, Access access, Run run) {
  // The emplace stays outside the assert so it still runs when NDEBUG removes the check; a
  // duplicate key leaves the first entry in place.
  [[maybe_unused]] bool added = byApi_.emplace(std::move(api), Operation{access, std::move(run)}).second;
  assert(added && "an api is answered by one operation");
}

const Operations::Operation* Operations::find(std::string_view api) const {
  auto it = byApi_.find(api);
  // Points into the map, whose nodes stay put when more entries are added.
  return it == byApi_.end() ? nullptr : &it->second;
}

void Operations::addPage(std::string path, PageRun run) {
  [[maybe_unused]] bool added = pages_.emplace(std::move(path), std::move(run)).second;
  assert(added && "a page is answered by one operation");
}

const Operations::PageRun* Operations::findPage(std::string_view path) const {
  auto it = pages_.find(path);
  return it == pages_.end() ? nullptr : &it->second;
}

Operations allOperations() {
  Operations ops;
  addAccountOperations(ops);
  addHomeOperations(ops);
  addDealerOperations(ops);
  addProfileOperations(ops);
  addRegisterOperations(ops);
  addSettingOperations(ops);
  addProductOperations(ops);
  addPriceIndexOperations(ops);
  addMerchantOperations(ops);
  addCartOperations(ops);
  addPaymentOperations(ops);
  addOrdersOperations(ops);
  addOrderDetailOperations(ops);
  addFriendOperations(ops);
  addTopicOperations(ops);
  addActivityOperations(ops);
  addPersonInfoOperations(ops);
  return ops;
}

}  // namespace sandbox
