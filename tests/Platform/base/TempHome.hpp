#pragma once

#include "Platform/base/Files.hpp"
#include "Platform/base/UserDefaults.hpp"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace base::test {

/// A fresh app home in a new temp directory for one test: set as the home, the standard
/// user defaults reset to read it; removed again, with the test hooks, at the end.
class TempHome {
 public:
  TempHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velotrix-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) { std::abort(); }  // never fall back to the real home
    dir_ = pattern;
    Files::setHome(dir_);
    UserDefaults::resetStandardForTesting();
  }
  ~TempHome() {
    UserDefaults::resetStandardForTesting();
    Files::setFailBeforeRenameForTesting(false);
    Files::setHome({});
    (void)Files::remove(dir_);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

/// Sets (or, with nullopt, unsets) an environment variable for a scope; restores it after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) { old_ = old; }
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace base::test
