#pragma once

#include "Platform/base/Result.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace base {

/// The app's home directory and the file operations the app needs in it. Nothing here
/// throws: failures come back as a Result or a documented fallback. Safe from any thread.
class Files {
 public:
  using Path = std::filesystem::path;

  Files() = delete;

  // The home: the one set here (`--home DIR`), else $VELOTRIX_HOME, else ~/.velotrix.
  // An empty path drops the one set here. Not created by asking for it.
  static void setHome(Path dir);
  static Path home();
  static Path documents();    // <home>/Documents
  static Path libraryDir();   // <home>/Library
  static Path caches();       // <home>/Library/Caches
  static Path preferences();  // <home>/Library/Preferences

  // Creates the directory and any missing parents; an existing directory is success.
  // "file://" and the path, every byte but unreserved ones and "/" percent-escaped.
  static std::string fileUrl(const Path& path);
  static Status createDirectories(const Path& dir);
  static bool exists(const Path& path);
  static bool isDirectory(const Path& path);
  // Size in bytes of a regular file; an error for a directory or an unreadable path.
  static Result<std::uintmax_t> fileSize(const Path& path);
  // Removes a file or a directory with everything in it; a missing path is success.
  static Status remove(const Path& path);
  // Renames the file (or directory) to the first free name of "<name>.<tag>",
  // "<name>.<tag>-2", ... beside it, never over another file, and answers that name: a
  // file that cannot be read is kept for a person to look at rather than written over.
  static Result<Path> moveAside(const Path& path, std::string_view tag);

  static Result<std::string> readFile(const Path& path);
  // Replaces the file so that a reader sees the old bytes or the new ones, never a mix,
  // even across a crash: a temp file in the same directory, fsync, rename, fsync of the
  // directory. Missing parent directories are created.
  static Status writeAtomically(const Path& path, std::string_view bytes);
  // Removes the temp files a writeAtomically of `path` leaves when the process dies
  // before its rename. Call only when no write of `path` can be under way (at load).
  static void removeStaleTempFiles(const Path& path);
  // The same for every file of `dir` (not its sub-directories): for a folder of many
  // atomically written files, when none of them can be being written.
  static void removeStaleTempFilesIn(const Path& dir);

  struct Entry {
    Path relativePath;        // relative to the enumerated directory
    std::uintmax_t size = 0;  // bytes of a regular file; 0 for directories and unreadable entries
    bool isDirectory = false;
  };
  // Every entry below dir, files and sub-directories alike, sorted by path; symbolic
  // links are listed but not followed. Empty when dir is missing or unreadable.
  static std::vector<Entry> enumerate(const Path& dir);
  // The sum of the sizes of enumerate(dir).
  static std::uintmax_t directorySize(const Path& dir);

  // Makes writeAtomically stop after the temp file is written and synced, as if the
  // process died before the rename: the target keeps its old content, the temp file stays.
  static void setFailBeforeRenameForTesting(bool fail);
};

}  // namespace base
