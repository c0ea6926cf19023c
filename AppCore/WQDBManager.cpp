/*
 * Runs operations by entity name on one shared context over a store that is opened lazily. An
 * operation asks managedObjectContext, which asks persistentStoreCoordinator, which takes the
 * model from managedObjectModel. What each step obtains is kept in a member, so after a failed
 * opening only the missing steps run again. Inserts, updates and batch deletes gather in the
 * context until saveContext writes them together. A custom model has to be set before the first
 * operation, since the manager then holds on to the model it took.
 */
#include "AppCore/WQDBManager.hpp"

#include "Platform/base/Files.hpp"
#include "Platform/base/ResetRegistry.hpp"
#include "Platform/base/RunLoop.hpp"

#include <fmt/format.h>

#include <cassert>
#include <cstdio>
#include <string>
#include <utility>

namespace {

// The slot itself is never freed, so the manager is not destroyed during program exit; only
// resetForTesting drops it.
std::unique_ptr<WQDBManager>& instanceSlot() {
  static auto* slot = new std::unique_ptr<WQDBManager>();
  return *slot;
}

// The model the app set, for the next opening.
std::shared_ptr<const store::Model>& configuredModel() {
  static auto* model = new std::shared_ptr<const store::Model>();
  // Registered here as well as in shareInstance, because setModel can run before any manager
  // exists and its model must be dropped by a reset too.
  base::registerResetForTesting("WQDBManager", &WQDBManager::resetForTesting);
  return *model;
}

std::shared_ptr<const store::Model> defaultModel() {
  auto model = store::Model::create(std::string(WQDBManager::kModelName), 1, {});
  assert(model.ok());  // a fixed, valid name
  return std::make_shared<const store::Model>(std::move(model.value()));
}

}  // namespace

WQDBManager& WQDBManager::shareInstance() {
  base::assertMainThread();
  auto& slot = instanceSlot();
  // The check and the creation take no lock; they rely on the main-thread assertion above.
  if (!slot) {
    slot.reset(new WQDBManager());
    base::registerResetForTesting("WQDBManager", &WQDBManager::resetForTesting);
  }
  return *slot;
}

base::Status WQDBManager::setModel(store::Model model) {
  base::assertMainThread();
  // A manager that exists but has not taken a model yet does not block the change. One that has
  // taken it keeps its own pointer, so a new model would never reach it.
  if (instanceSlot() && instanceSlot()->model_) {
    return base::Error{kErrorInvalidArgument, "the object store's model is in use already"};
  }
  configuredModel() = std::make_shared<const store::Model>(std::move(model));
  return base::Ok{};
}

void WQDBManager::loadDB() {
  (void)persistentStoreCoordinator();
}

const std::shared_ptr<const store::Model>& WQDBManager::managedObjectModel() {
  // Chosen once and kept, even if the opening that follows fails: later attempts use the same
  // model, and setModel is refused from here on.
  if (!model_) { model_ = configuredModel() ? configuredModel() : defaultModel(); }
  return model_;
}

std::shared_ptr<store::PersistentStore> WQDBManager::persistentStoreCoordinator() {
  base::assertMainThread();
  if (store_) { return store_; }
  // A failed opening is tried again on the next use: the file may have been repaired
  // or the disk freed in between, and nothing is lost by trying.
  auto path = applicationDocumentsDirectory() / fmt::format("{}.sqlite", kModelName);
  auto opened = store::PersistentStore::open(path, *managedObjectModel());
  if (!opened.ok()) {
    base::Error error{opened.error().code, fmt::format("cannot open {}: {}", path.string(), opened.error().text)};
    // Said once per run of failures, not at every operation that tries again.
    if (openFailed_) {
      // Only the stderr line is left out; fetch hands lastError_ to its caller, so it has to hold
      // the newest cause.
      lastError_ = std::move(error);
    } else {
      report(std::move(error));
    }
    openFailed_ = true;
    return nullptr;
  }
  openFailed_ = false;
  store_ = opened.value();
  return store_;
}

std::shared_ptr<store::ObjectContext> WQDBManager::managedObjectContext() {
  if (context_) { return context_; }
  // Stays null until the store opens, so each later call tries again. Once made, the same context
  // serves every operation, which is how they see each other's unsaved changes.
  if (auto store = persistentStoreCoordinator()) { context_ = store::ObjectContext::create(store); }
  return context_;
}

std::filesystem::path WQDBManager::applicationDocumentsDirectory() {
  return base::Files::documents();
}

base::Status WQDBManager::saveContext() {
  auto context = managedObjectContext();
  // Without a context nothing can have been created or changed here, so there is nothing to write.
  // Ok therefore does not prove that the store is open.
  if (!context || !context->hasChanges()) { return base::Ok{}; }
  auto saved = context->save();
  if (!saved.ok()) { report(base::Error{saved.error().code, "not saved: " + saved.error().text}); }
  return saved;
}

// Null has two causes, told apart by lastError(): the store did not open, or the entity name is
// unknown.
std::shared_ptr<store::ManagedObject> WQDBManager::createObjectWithEntityName(std::string_view name) {
  auto context = managedObjectContext();
  if (!context) { return nullptr; }
  auto object = context->insertObject(name);
  if (!object) { report(base::Error{store::kErrorUnknownName, fmt::format("no entity \"{}\" to create", name)}); }
  return object;
}

WQDBManager::Objects WQDBManager::fetchObjectsWithEntityName(std::string_view name) {
  return fetchObjectsWithEntityName(name, std::nullopt, Sort{});
}

WQDBManager::Objects WQDBManager::fetchObjectsWithEntityName(std::string_view name, const Filter& filter) {
  return fetchObjectsWithEntityName(name, filter, Sort{});
}

WQDBManager::Objects WQDBManager::fetchObjectsWithEntityName(std::string_view name, const Sort& sort) {
  return fetchObjectsWithEntityName(name, std::nullopt, sort);
}

WQDBManager::Objects WQDBManager::fetchObjectsWithEntityName(std::string_view name, const Filter& filter,
                                                             const Sort& sort) {
  // A pageCount of 0 turns paging off.
  return fetchObjectsWithEntityName(name, filter, sort, 0, 0);
}

WQDBManager::Objects WQDBManager::fetchObjectsWithEntityName(std::string_view name, const Filter& filter,
                                                             const Sort& sort, std::int32_t pageCount,
                                                             std::int32_t index) {
  if (name.empty()) { return {}; }
  store::FetchRequest request(std::string(name), filter, sort);
  // The third page of 20 is pageCount 20 with index 40. A negative index drops the limit as well
  // as the offset.
  if (pageCount > 0 && index >= 0) {
    request.fetchLimit = static_cast<size_t>(pageCount);
    request.fetchOffset = static_cast<size_t>(index);
  }
  auto fetched = fetch(request);
  // A failure looks the same as no match. lastError() may still hold an older failure, so its
  // presence alone does not show that this fetch failed.
  return fetched.ok() ? fetched.value() : Objects{};
}

std::uint64_t WQDBManager::getRecordCountWithEntityName(std::string_view name, const Filter& filter) {
  auto context = managedObjectContext();
  // Not reported again, as the failed opening has already set lastError_. kNotFound is a huge
  // number, so callers must compare against it before using the count.
  if (!context) { return kNotFound; }
  auto counted = context->count(store::FetchRequest(std::string(name), filter));
  if (!counted.ok()) {
    report(counted.error());
    return kNotFound;
  }
  return counted.value();
}

base::Status WQDBManager::updateObjectsWithEntityName(std::string_view name, const base::Value& infor,
                                                      const Filter& filter) {
  if (!infor.isDictionary()) { return report(base::Error{kErrorInvalidArgument, "update values are no dictionary"}); }
  // Looked up in the model alone, so a wrong entity or attribute name is refused without opening
  // the store.
  const store::Entity* entity = managedObjectModel()->entity(name);
  if (!entity) {
    return report(base::Error{store::kErrorUnknownName, fmt::format("no entity \"{}\" to update", name)});
  }
  // Every name is checked before anything changes, so a bad one cannot leave half the
  // objects updated.
  for (const auto& [key, value] : infor.entries()) {
    if (entity->indexOf(key) < 0) {
      return report(base::Error{store::kErrorUnknownName, fmt::format("{} has no attribute \"{}\"", name, key)});
    }
  }
  // The whole match is collected before any value is set, so an update that changes the filtered
  // attribute still reaches every object that matched at the start.
  auto fetched = fetch(store::FetchRequest(std::string(name), filter));
  if (!fetched.ok()) { return fetched.error(); }
  for (const auto& object : fetched.value()) {
    for (const auto& [key, value] : infor.entries()) { object->setValue(key, value); }
  }
  return base::Ok{};
}

base::Status WQDBManager::deleteObjectsWithEntityName(std::string_view name, const Filter& filter) {
  auto deleted = batchDeleteObjectsWithEntityName(name, filter);
  if (!deleted.ok()) { return deleted; }
  // If this save fails, the deletions stay pending in the context and go out with the next
  // successful save.
  return saveContext();
}

base::Status WQDBManager::batchDeleteObjectsWithEntityName(std::string_view name, const Filter& filter) {
  auto fetched = fetch(store::FetchRequest(std::string(name), filter));
  if (!fetched.ok()) { return fetched.error(); }
  // Needs no null check: the fetch above succeeds only with a context, and that one is kept.
  auto context = managedObjectContext();
  for (const auto& object : fetched.value()) { context->deleteObject(object); }
  return base::Ok{};
}

void WQDBManager::resetForTesting() {
  // References obtained from shareInstance() dangle after this. The next call builds a new
  // manager, which uses the default model unless setModel runs first.
  instanceSlot().reset();
  configuredModel().reset();
}

base::Result<WQDBManager::Objects> WQDBManager::fetch(const store::FetchRequest& request) {
  auto context = managedObjectContext();
  // The failed opening has just stored its error, even when it printed nothing, so the caller gets
  // the actual cause rather than the general text.
  if (!context) { return lastError_.value_or(base::Error{store::kErrorCannotOpen, "no object store"}); }
  auto fetched = context->fetch(request);
  if (!fetched.ok()) { report(fetched.error()); }
  return fetched;
}

base::Error WQDBManager::report(base::Error error) {
  std::fprintf(stderr, "velotrix: object store: %s\n", error.text.c_str());
  lastError_ = error;
  return error;
}
