/*
 * Keeps settings in a map in memory and mirrors them to one JSON file. load fills the map before
 * the instance is handed out; afterwards getters read the map, and setters go through store, which
 * marks it dirty and posts a flush to the main run loop. The flush, or a direct synchronize call,
 * takes a snapshot under mutex_ and writes it after releasing that lock. Where both locks are
 * needed, writeMutex_ is taken before mutex_.
 */
#include "Platform/base/UserDefaults.hpp"

#include "Platform/base/Base64.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/RunLoop.hpp"

#include <array>
#include <cstdio>
#include <utility>

namespace base {

namespace fs = std::filesystem;

namespace {

constexpr int kFileVersion = 1;
constexpr const char* kFileName = "velotrix.plist.json";

// Bytes travel through the JSON file as Base64.

struct StandardSlot {
  std::mutex mutex;
  std::shared_ptr<UserDefaults> instance;
};

StandardSlot& standardSlot() {
  static auto* slot = new StandardSlot;  // never destroyed: a posted flush may still reach it
  return *slot;
}

void report(const fs::path& file, const std::string& what) {
  std::fprintf(stderr, "velotrix: user defaults %s: %s; starting with empty defaults\n", file.c_str(), what.c_str());
}

}  // namespace

// The first call loads the file with the slot locked, so threads that ask at the same time wait
// and get the same instance. The slot owns it: a reference kept across resetStandardForTesting may
// dangle.
UserDefaults& UserDefaults::standard() {
  auto& slot = standardSlot();
  std::lock_guard lock(slot.mutex);
  if (!slot.instance) { slot.instance = createWithPath(Files::preferences() / kFileName); }
  return *slot.instance;
}

void UserDefaults::resetStandardForTesting() {
  // Declared before the lock, so it is destroyed after the lock is released and the instance's
  // teardown runs outside the slot's mutex.
  std::shared_ptr<UserDefaults> dropped;
  auto& slot = standardSlot();
  std::lock_guard lock(slot.mutex);
  dropped.swap(slot.instance);
}

std::shared_ptr<UserDefaults> UserDefaults::createWithPath(fs::path file) {
  // Shared ownership is required, not a convenience: scheduleFlush calls weak_from_this(), which
  // yields an empty pointer for an object no shared_ptr owns, and then no flush would write.
  std::shared_ptr<UserDefaults> defaults(new UserDefaults(std::move(file)));
  defaults->load();
  return defaults;
}

UserDefaults::UserDefaults(fs::path file) : file_(std::move(file)) {}

// Every early return leaves the map empty and dirty_ false, so a rejected file stays on disk
// untouched until the first setter causes a write that replaces it.
void UserDefaults::load() {
  // Nothing writes this file before load ends, so a temp file there is from a killed write.
  Files::removeStaleTempFiles(file_);
  if (!Files::exists(file_)) { return; }  // first launch: nothing stored yet, nothing to report
  auto text = Files::readFile(file_);
  if (!text.ok()) {
    report(file_, "unreadable (" + text.error().text + ")");
    return;
  }
  auto parsed = Value::parseJson(text.value());
  if (!parsed.ok()) {
    report(file_, "corrupt (not JSON)");
    return;
  }
  const Value& root = parsed.value();
  Value values = root["values"];
  Value data = root["data"];
  // Both version tests are needed: integerValue() also reads 1 from the text "1", from true and
  // from 1.9, and isInteger() turns those away. An absent section counts as an empty one.
  if (root["version"].integerValue() != kFileVersion || !root["version"].isInteger() ||
      !(values.isDictionary() || values.isMissing()) || !(data.isDictionary() || data.isMissing())) {
    report(file_, "corrupt (not a version 1 defaults file)");
    return;
  }
  // Filled aside and moved in at the end, so bad bytes found halfway leave no partly loaded
  // settings.
  std::map<std::string, Stored, std::less<>> entries;
  for (const auto& [key, value] : values.entries()) {
    if (!value.isNil()) { entries.emplace(key, value); }
  }
  for (const auto& [key, encoded] : data.entries()) {
    auto bytes = base64Decode(encoded.text());
    // text() gives an empty text for a value that is not text, so the type is tested as well as
    // the decoding.
    if (!encoded.isText() || !bytes.ok()) {
      report(file_, "corrupt (bad bytes under \"" + key + "\")");
      return;
    }
    // A key present in both sections ends up holding the bytes.
    entries.insert_or_assign(key, Bytes{std::move(bytes.value())});
  }
  std::lock_guard lock(mutex_);
  entries_ = std::move(entries);
}

// Copying the Value under the lock takes a share of its collection, so the result stays usable
// after another thread replaces or removes the entry.
Value UserDefaults::sharedValueForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) { return {}; }
  const auto* value = std::get_if<Value>(&it->second);
  return value ? *value : Value();
}

Value UserDefaults::objectForKey(std::string_view key) const {
  Value value = sharedValueForKey(key);
  // Scalars are values already; a collection is copied so the caller's changes stay its
  // own. Stored collections are never changed in place, so no lock is needed to copy.
  if (!value.isArray() && !value.isDictionary()) { return value; }
  return value.deepCopy();
}

// The integer 35 gives "35" and the real 0.5 gives "0.5"; a bool or a collection gives nothing.
std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
  Value value = sharedValueForKey(key);
  if (value.isText()) { return value.text(); }
  if (value.isInteger() || value.isReal()) { return value.description(); }
  return std::nullopt;
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const {
  return sharedValueForKey(key).integerValue();
}

bool UserDefaults::boolForKey(std::string_view key) const {
  return sharedValueForKey(key).boolValue();
}

double UserDefaults::doubleForKey(std::string_view key) const {
  return sharedValueForKey(key).doubleValue();
}

std::optional<std::string> UserDefaults::dataForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) { return std::nullopt; }
  const auto* bytes = std::get_if<Bytes>(&it->second);
  return bytes ? std::optional<std::string>(bytes->bytes) : std::nullopt;
}

bool UserDefaults::containsKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return entries_.find(key) != entries_.end();
}

void UserDefaults::setObject(Value value, std::string_view key) {
  if (value.isNil()) {
    store(key, std::nullopt);
    return;
  }
  // The copy keeps stored collections unchanging. Without it the caller could still append to its
  // own array and alter the store with no lock held and no flush posted.
  store(key, Stored(value.deepCopy()));
}

void UserDefaults::setInteger(std::int64_t value, std::string_view key) {
  store(key, Stored(Value(static_cast<long long>(value))));
}

void UserDefaults::setBool(bool value, std::string_view key) {
  store(key, Stored(Value(value)));
}

void UserDefaults::setDouble(double value, std::string_view key) {
  store(key, Stored(Value(value)));
}

void UserDefaults::setData(std::string bytes, std::string_view key) {
  store(key, Stored(Bytes{std::move(bytes)}));
}

void UserDefaults::removeObjectForKey(std::string_view key) {
  store(key, std::nullopt);
}

void UserDefaults::store(std::string_view key, std::optional<Stored> stored) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  if (!stored) {
    // Removing an absent key changes nothing, so it causes no write. Setting a key to the value it
    // already has does mark the store dirty.
    if (it == entries_.end()) { return; }
    entries_.erase(it);
  } else if (it == entries_.end()) {
    entries_.emplace(std::string(key), std::move(*stored));
  } else {
    it->second = std::move(*stored);
  }
  dirty_ = true;
  scheduleFlush();
}

void UserDefaults::scheduleFlush() {
  if (flushPosted_) { return; }
  flushPosted_ = true;
  // The flush captures the instance weakly: a reset standard instance is not written.
  auto flush = [weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) { return; }
    {
      std::lock_guard lock(self->mutex_);
      // Cleared before the snapshot is taken. If it were cleared after the write, a setter running
      // during the write would see a flush still posted, post none, and leave its change only in
      // memory.
      self->flushPosted_ = false;
    }
    self->synchronize();
  };
  // The caller holds mutex_ and the flush locks it too, so the flush has to run later from the
  // loop, not inside the posting call.
  if (isMainThread()) {
    RunLoop::main().post(std::move(flush));
  } else {
    RunLoop::main().postFromAnyThread(std::move(flush));
  }
}

bool UserDefaults::synchronize() {
  // One writer at a time, so a later snapshot can never be overwritten by an earlier one;
  // setters only wait for the snapshot, not for the disk.
  std::lock_guard writing(writeMutex_);
  std::string text;
  {
    std::lock_guard lock(mutex_);
    if (!dirty_) { return true; }
    text = serialize();
    // Cleared together with the snapshot, so a setter that runs during the disk write sets it
    // again and its change is not mistaken for saved.
    dirty_ = false;
  }
  auto written = Files::writeAtomically(file_, text);
  if (written.ok()) { return true; }
  std::fprintf(stderr, "velotrix: user defaults not saved: %s\n", written.error().text.c_str());
  std::lock_guard lock(mutex_);
  // No new flush is posted here; the next setter's flush or the next synchronize call makes the
  // retry.
  dirty_ = true;
  return false;
}

// Setting 35 under "n" in an empty store yields {"data":{},"values":{"n":35},"version":1}. A NaN
// or infinite real is written as null, which load skips, so its key is absent after a reload.
std::string UserDefaults::serialize() const {
  Value::Dictionary values;
  Value::Dictionary data;
  for (const auto& [key, stored] : entries_) {
    if (const auto* value = std::get_if<Value>(&stored)) {
      values.emplace(key, *value);
    } else {
      data.emplace(key, Value(base64Encode(std::get<Bytes>(stored).bytes)));
    }
  }
  Value root = Value::dictionary(
      {{"version", kFileVersion}, {"values", Value(std::move(values))}, {"data", Value(std::move(data))}});
  // Compact: pretty printing nearly doubled the file. Older pretty files read the same.
  return root.toJson(/*pretty=*/false);
}

}  // namespace base
