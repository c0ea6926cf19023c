#pragma once

#include <string>
#include <vector>

namespace base {

/// A system library opened when first needed instead of at program start: a library that
/// brings a large tree of its own (video codecs, the desktop's window and sound stack)
/// costs every launch tens of milliseconds of loading, though most runs never use it.
/// Opened once and kept for the life of the process.
class SharedLibrary {
 public:
  // The library by its file name ("libavutil.so.57"); an empty one that binds nothing
  // when it cannot be loaded (error() says why).
  static SharedLibrary open(const std::string& fileName);

  bool loaded() const { return handle_ != nullptr; }
  const std::string& error() const { return error_; }

  // Points `function` at the library's `name`; false (and error() set) when missing.
  template <class F>
  bool bind(F*& function, const char* name) {
    function = reinterpret_cast<F*>(symbol(name));
    return function != nullptr;
  }

 private:
  void* symbol(const char* name);

  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace base
