#pragma once

// Set when the build runs under AddressSanitizer. Its shadow memory takes terabytes of
// address space and its leak checker traces the process's own threads, so a checked
// build's decoder process runs without the address-space cap and may use ptrace. gcc
// names it one way, clang the other.
#if defined(__SANITIZE_ADDRESS__)
#define IMGPICKER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IMGPICKER_ADDRESS_SANITIZER 1
#endif
#endif
