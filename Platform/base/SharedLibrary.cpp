/*
 * Wraps dlopen and dlsym so that a failed load or lookup leaves a readable message in the object.
 */
#include "Platform/base/SharedLibrary.hpp"

#include <dlfcn.h>

namespace base {

SharedLibrary SharedLibrary::open(const std::string& fileName) {
  SharedLibrary library;
  library.handle_ = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library.handle_) {
    const char* why = dlerror();
    library.error_ = why ? why : "cannot load " + fileName;
  }
  return library;
}

void* SharedLibrary::symbol(const char* name) {
  if (!handle_) { return nullptr; }
  // Clears any earlier error, so the dlerror() below describes this lookup.
  dlerror();
  void* found = dlsym(handle_, name);
  if (!found) {
    const char* why = dlerror();
    error_ = why ? why : std::string("no ") + name;
  }
  return found;
}

}  // namespace base
