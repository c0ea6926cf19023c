/*
 * Resolves the app's home directory and wraps file-system calls so that failures come back as
 * values. The standard folders are derived from home() on each call, so setHome moves them all at
 * once. Writes go to a temp file beside the target, which is synced and then renamed over it; the
 * two cleanup methods find leftovers by the name pattern that tempPrefix sets. The shared state is
 * the mutex-guarded home and one atomic test switch.
 */
#include "Platform/base/Files.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>  // renameat2
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <system_error>

namespace base {

namespace fs = std::filesystem;

namespace {

struct HomeState {
  std::mutex mutex;
  fs::path home;  // empty: not set by setHome
};

HomeState& homeState() {
  static auto* state = new HomeState;  // never destroyed: read until the process ends
  return *state;
}

std::atomic<bool> gFailBeforeRename{false};

// ".<name>.tmp-": the temp files of a write to `path` start with it.
std::string tempPrefix(const fs::path& path) {
  return "." + path.filename().string() + ".tmp-";
}

Error errorFrom(const std::error_code& ec, const fs::path& path) {
  return Error{ec.value(), path.string() + ": " + ec.message()};
}

// Takes the error number by value because building the message may itself change errno.
Error errnoError(int err, const std::string& what, const fs::path& path) {
  return Error{err, what + " " + path.string() + ": " + std::strerror(err)};
}

// An empty HOME counts as unset. The temp directory is the last resort, and if that lookup fails
// too the result is an empty path.
fs::path userHomeDirectory() {
  if (const char* env = std::getenv("HOME"); env && *env) { return env; }
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) { return pw->pw_dir; }
  std::error_code ec;
  return fs::temp_directory_path(ec);
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // write may accept fewer bytes than asked, so the view shrinks by what was taken and the loop
    // goes on. On failure errno is left for the caller to read.
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) { continue; }
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Makes the rename itself durable; a failure here does not undo it, so it is ignored.
void syncDirectory(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) { return; }
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void Files::setHome(Path dir) {
  std::lock_guard lock(homeState().mutex);
  homeState().home = std::move(dir);
}

Files::Path Files::home() {
  {
    std::lock_guard lock(homeState().mutex);
    if (!homeState().home.empty()) { return homeState().home; }
  }
  if (const char* env = std::getenv("VELOTRIX_HOME"); env && *env) { return env; }
  return userHomeDirectory() / ".velotrix";
}

Files::Path Files::documents() {
  return home() / "Documents";
}
Files::Path Files::libraryDir() {
  return home() / "Library";
}
Files::Path Files::caches() {
  return libraryDir() / "Caches";
}
Files::Path Files::preferences() {
  return libraryDir() / "Preferences";
}

Status Files::createDirectories(const Path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) { return errorFrom(ec, dir); }
  // Success is reported only once the path is confirmed to be a directory, so a plain file there
  // cannot pass as one.
  if (!fs::is_directory(dir, ec)) { return Error{ENOTDIR, dir.string() + ": not a directory"}; }
  return Ok{};
}

bool Files::exists(const Path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool Files::isDirectory(const Path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

Result<std::uintmax_t> Files::fileSize(const Path& path) {
  std::error_code ec;
  std::uintmax_t size = fs::file_size(path, ec);
  if (ec) { return errorFrom(ec, path); }
  return size;
}

Status Files::remove(const Path& path) {
  std::error_code ec;
  // A symbolic link is removed itself; what it points to stays.
  fs::remove_all(path, ec);
  if (ec) { return errorFrom(ec, path); }
  return Ok{};
}

Result<Files::Path> Files::moveAside(const Path& path, std::string_view tag) {
  constexpr int kMostAsides = 1000;
  for (int n = 1; n <= kMostAsides; ++n) {
    Path aside = path;
    // += extends the file name without adding a separator. With tag "bad", "a.json" is tried as
    // "a.json.bad", then "a.json.bad-2", up to "a.json.bad-1000".
    aside += "." + std::string(tag) + (n == 1 ? std::string() : "-" + std::to_string(n));
    // RENAME_NOREPLACE makes the test for a free name and the rename one step, so a file created
    // in between by another process is not overwritten.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
      syncDirectory(path.has_parent_path() ? path.parent_path() : fs::path("."));
      return aside;
    }
    // Only a taken name is worth another try; any other error would not be cured by a new suffix.
    if (errno != EEXIST) { return errnoError(errno, "cannot move aside", path); }
  }
  return Error{EEXIST, "no free name to move aside " + path.string()};
}

Result<std::string> Files::readFile(const Path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) { return errnoError(errno, "cannot open", path); }
  std::string bytes;
  char buffer[64 * 1024];
  // Reads until end of file instead of trusting a size taken beforehand, so a file that grows or
  // shrinks meanwhile is handled. An empty file gives an empty string, not an error.
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) { continue; }
    if (n < 0) {
      // Saved first, since close may overwrite errno.
      int err = errno;
      ::close(fd);
      return errnoError(err, "cannot read", path);
    }
    if (n == 0) { break; }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

Status Files::writeAtomically(const Path& path, std::string_view bytes) {
  // The temp file must share the target's directory because rename cannot cross file systems. A
  // bare file name has no parent, so "." stands in.
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (auto made = createDirectories(dir); !made.ok()) { return made.error(); }

  // A unique name per write, so that two writers never share a temp file.
  std::string tmp = (dir / (tempPrefix(path) + "XXXXXX")).string();
  // mkostemp writes the chosen characters over the six X's in tmp, so tmp then holds the real name
  // used by unlink and rename below.
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) { return errnoError(errno, "cannot create temp file for", path); }
  // The data is synced before the rename, or a crash could leave the new name pointing at
  // incomplete content. A failed write skips fsync, which keeps its errno intact.
  bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
  int err = errno;
  ::close(fd);
  if (!written) {
    ::unlink(tmp.c_str());
    return errnoError(err, "cannot write", tmp);
  }
  if (gFailBeforeRename.load()) { return Error{EIO, "simulated crash before rename of " + path.string()}; }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    err = errno;
    ::unlink(tmp.c_str());
    return errnoError(err, "cannot rename temp file to", path);
  }
  syncDirectory(dir);
  return Ok{};
}

void Files::removeStaleTempFiles(const Path& path) {
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string prefix = tempPrefix(path);
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    // For "a.json" the prefix ".a.json.tmp-" has 12 characters, so only names of exactly 18
    // qualify.
    std::string name = it->path().filename().string();
    // mkostemp fills exactly six characters; anything else is not one of ours.
    if (name.size() == prefix.size() + 6 && name.starts_with(prefix)) {
      // A separate error code, so that one failed removal does not end the loop, which stops on
      // ec.
      std::error_code removeEc;
      fs::remove(it->path(), removeEc);
    }
  }
}

void Files::removeStaleTempFilesIn(const Path& dir) {
  // Must stay in step with the marker in tempPrefix, or leftovers will no longer be recognised
  // here.
  static constexpr std::string_view kMarker = ".tmp-";
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    // "." + a target's name + ".tmp-" + the six characters mkostemp fills.
    const size_t tail = kMarker.size() + 6;
    // The tail is 5 + 6 = 11 characters, so a name needs at least 13: the dot, one character of
    // the target's name and the tail. Testing the size first also keeps the subtraction below from
    // wrapping around.
    if (name.size() > tail + 1 && name.front() == '.' &&
        name.compare(name.size() - tail, kMarker.size(), kMarker) == 0) {
      std::error_code removeEc;
      if (it->is_regular_file(removeEc)) { fs::remove(it->path(), removeEc); }
    }
  }
}

std::vector<Files::Entry> Files::enumerate(const Path& dir) {
  std::vector<Entry> entries;
  std::error_code ec;
  fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
  // An error during the walk ends it, and the entries gathered so far are still returned.
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    Entry entry;
    entry.relativePath = it->path().lexically_relative(dir);
    std::error_code statEc;
    // symlink_status describes the link itself, so a link to a directory or file is listed with
    // isDirectory false and size 0.
    auto status = it->symlink_status(statEc);
    entry.isDirectory = !statEc && fs::is_directory(status);
    if (!statEc && fs::is_regular_file(status)) {
      std::uintmax_t size = it->file_size(statEc);
      entry.size = statEc ? 0 : size;
    }
    entries.push_back(std::move(entry));
  }
  // Directory iteration order is unspecified. Paths compare component by component, so "a/b" comes
  // before "a.txt", although plain string order would reverse them.
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.relativePath < b.relativePath; });
  return entries;
}

std::uintmax_t Files::directorySize(const Path& dir) {
  std::uintmax_t total = 0;
  for (const auto& entry : enumerate(dir)) { total += entry.size; }
  return total;
}

void Files::setFailBeforeRenameForTesting(bool fail) {
  gFailBeforeRename.store(fail);
}

std::string Files::fileUrl(const Path& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  // Works on bytes, not characters: a space (0x20) becomes "%20" and a two-byte UTF-8 letter C3 A9
  // becomes "%C3%A9". The unsigned type keeps isalnum defined and the shift below within kHex for
  // bytes above 0x7F.
  for (unsigned char c : path.string()) {
    if (std::isalnum(c) || std::string_view("/-._~").find(static_cast<char>(c)) != std::string_view::npos) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 0xF];
    }
  }
  return url;
}

}  // namespace base
