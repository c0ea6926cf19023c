#pragma once

// Our calls go through function pointers, which the header's type-checking macros would
// rewrite.
#ifndef CURL_DISABLE_TYPECHECK
#define CURL_DISABLE_TYPECHECK
#endif
#include <curl/curl.h>
// In case the header came in earlier (a unity build) with its checks on.
#undef curl_easy_setopt
#undef curl_easy_getinfo

#include <string>

namespace net {

// The libcurl calls we make, bound by name when the library is opened.
#define VRQ_CURL_FUNCTIONS(X) \
  X(curl_easy_cleanup)        \
  X(curl_easy_getinfo)        \
  X(curl_easy_init)           \
  X(curl_easy_perform)        \
  X(curl_easy_reset)          \
  X(curl_easy_setopt)         \
  X(curl_easy_strerror)       \
  X(curl_global_init)         \
  X(curl_multi_add_handle)    \
  X(curl_multi_cleanup)       \
  X(curl_multi_info_read)     \
  X(curl_multi_init)          \
  X(curl_multi_perform)       \
  X(curl_multi_poll)          \
  X(curl_multi_remove_handle) \
  X(curl_multi_wakeup)        \
  X(curl_slist_append)        \
  X(curl_slist_free_all)

/// libcurl, opened on the first transfer instead of at program start: it and the tree of
/// protocol, TLS, Kerberos and LDAP libraries behind it are a third of what the dynamic
/// loader does at launch, and a launch that shows the guide sends nothing. Opened and
/// globally initialised once (the first caller does both, so call it before starting
/// threads that use curl), kept for the life of the process.
struct CurlLibrary {
#define VRQ_CURL_POINTER(name) decltype(&::name) name = nullptr;
  VRQ_CURL_FUNCTIONS(VRQ_CURL_POINTER)
#undef VRQ_CURL_POINTER
  bool loaded = false;  // every function bound and curl_global_init done
  std::string error;    // why not, when not

  static const CurlLibrary& get();
};

}  // namespace net
