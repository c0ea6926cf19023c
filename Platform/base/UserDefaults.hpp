#pragma once

#include "Platform/base/Value.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace base {

/// The app's small persistent settings: values and raw bytes (keyed archives) by key,
/// kept in memory and written as one JSON file. Setters change memory at once and post
/// one flush to the main run loop, so a burst of changes costs one write; synchronize()
/// writes at once. Every write replaces the file atomically. Safe from any thread.
class UserDefaults : public std::enable_shared_from_this<UserDefaults> {
 public:
  // The app's instance, stored at <home>/Library/Preferences/velotrix.plist.json, bound
  // to the home it was first asked for in.
  static UserDefaults& standard();
  // Drops the standard instance without writing what is unsaved (as a killed process
  // would); the next standard() reads the file of the current home afresh.
  static void resetStandardForTesting();

  // Reads the file; a missing file is empty defaults, an unreadable or corrupt one too,
  // reported with one line on stderr.
  static std::shared_ptr<UserDefaults> createWithPath(std::filesystem::path file);

  // Missing when absent or when the key holds bytes. Collections come back as copies.
  Value objectForKey(std::string_view key) const;
  // Text as stored; a number as its "%@" text; otherwise nothing.
  std::optional<std::string> stringForKey(std::string_view key) const;
  // By the Value reading rules (a text "35" reads 35); 0 / NO when absent.
  std::int64_t integerForKey(std::string_view key) const;
  bool boolForKey(std::string_view key) const;
  double doubleForKey(std::string_view key) const;
  // The bytes stored by setData; nothing for an absent key or one that holds a value.
  std::optional<std::string> dataForKey(std::string_view key) const;
  // True for a key that holds a value or bytes.
  bool containsKey(std::string_view key) const;

  // A missing or null value removes the key. Collections are stored as copies.
  void setObject(Value value, std::string_view key);
  void setInteger(std::int64_t value, std::string_view key);
  void setBool(bool value, std::string_view key);
  void setDouble(double value, std::string_view key);
  void setData(std::string bytes, std::string_view key);
  void removeObjectForKey(std::string_view key);

  // Writes unsaved changes now; true when nothing was unsaved or the write succeeded.
  // On failure the changes stay unsaved (a later flush tries again) and one line goes to stderr.
  bool synchronize();

  const std::filesystem::path& filePath() const { return file_; }

 private:
  struct Bytes {
    std::string bytes;
  };
  using Stored = std::variant<Value, Bytes>;

  explicit UserDefaults(std::filesystem::path file);
  void load();
  // The stored value itself (its collections shared with the store): for reading only.
  Value sharedValueForKey(std::string_view key) const;
  void store(std::string_view key, std::optional<Stored> stored);
  void scheduleFlush();           // with mutex_ held
  std::string serialize() const;  // with mutex_ held

  const std::filesystem::path file_;
  std::mutex writeMutex_;     // held across a whole synchronize
  mutable std::mutex mutex_;  // guards the fields below
  std::map<std::string, Stored, std::less<>> entries_;
  bool dirty_ = false;
  bool flushPosted_ = false;
};

}  // namespace base
