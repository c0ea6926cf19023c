#include "Platform/net/CurlLibrary.hpp"

#include "Platform/base/SharedLibrary.hpp"

namespace net {

const CurlLibrary& CurlLibrary::get() {
  // A function-local static: the first caller opens and initialises it while others wait.
  static const CurlLibrary* library = [] {
    auto* l = new CurlLibrary;  // kept for the life of the process, as the library is
    auto opened = base::SharedLibrary::open("libcurl.so.4");
    bool bound = opened.loaded();
#define VRQ_CURL_BIND(name) bound = opened.bind(l->name, #name) && bound;
    VRQ_CURL_FUNCTIONS(VRQ_CURL_BIND)
#undef VRQ_CURL_BIND
    if (!bound) {
      l->error = opened.error();
    } else if (l->curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      l->error = "libcurl could not be initialised";
    } else {
      l->loaded = true;
    }
    return l;
  }();
  return *library;
}

}  // namespace net
