#pragma once

// Whether this build runs under AddressSanitizer: its allocator must see
// every object, and it multiplies memory.
#if defined(__SANITIZE_ADDRESS__)
#define LEDGROVE_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEDGROVE_UNDER_SANITIZER 1
#endif
#endif

namespace ledgrove::platform {

#ifdef LEDGROVE_UNDER_SANITIZER
inline constexpr bool kUnderSanitizer = true;
#else
inline constexpr bool kUnderSanitizer = false;
#endif

}  // namespace ledgrove::platform
