// Vector rows of the hot blits and fills, and the switch between them and their plain rows. The
// vector rows give the plain rows' output bit for bit; they run on x86-64 (SSE2 always, wider ones
// when the processor has them, found once at run time) and the plain rows everywhere else.
// LECTORIA_FAST_PATHS (host/fast_path_ceiling.h) caps them for a whole program: plain, sse2 or wider.
#pragma once
#include <cstddef>
#include <cstdint>

#include "gfx/glintor_api.h"

namespace glintor {

// Tests draw with the vector rows off and then on and compare the canvases. On by default.
GLINTOR_API void SetFastPathsForTest(bool on);
bool FastPathsOn();
// Tests also run the SSE2 rows on a processor that has AVX2.
GLINTOR_API void LimitToSse2ForTest(bool on);
// True when the processor runs AVX2 code (checked once) and the rows are not limited to SSE2.
bool HasAvx2();

}  // namespace glintor
