#pragma once

// mingw-w64 ships no sanitizers. Without AddressSanitizer the poisoning that the fuzz checks
// ask for does nothing, as the toolchain's own header makes it do in any such build.
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
