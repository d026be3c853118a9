// The widest run-time fast path the environment allows. LECTORIA_FAST_PATHS=plain|sse2|avx2|avx512
// makes a whole program (a test run, say) take at most that path in every library that picks its
// rows at run time: the pictures' blits and stretches, the comic stretch, the UTF-8 converter and the
// text blend (plain: pixel by pixel; anything wider: SSE2).
// Unset, or any other value, leaves each library the widest path the processor has. A path the
// processor lacks is never taken, whatever is asked.
#pragma once
#include <cstdlib>
#include <cstring>

namespace host {

enum FastPathCeiling : int { kPathsPlain = 0, kPathsSse2 = 1, kPathsAvx2 = 2, kPathsAvx512 = 3 };

// Read once per library.
inline int FastPathCeilingFromEnvironment() {
  static const int ceiling = [] {
    const char* value = std::getenv("LECTORIA_FAST_PATHS");
    if (value == nullptr) return int{kPathsAvx512};
    if (std::strcmp(value, "plain") == 0) return int{kPathsPlain};
    if (std::strcmp(value, "sse2") == 0) return int{kPathsSse2};
    if (std::strcmp(value, "avx2") == 0) return int{kPathsAvx2};
    return int{kPathsAvx512};
  }();
  return ceiling;
}

}  // namespace host
