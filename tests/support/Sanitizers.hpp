#pragma once

namespace base::test {

// Whether the allocator is the address sanitizer's: it holds freed memory back for a while,
// so that resident memory then tells nothing of what a program keeps.
inline constexpr bool kSanitizedAllocator =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

}  // namespace base::test
