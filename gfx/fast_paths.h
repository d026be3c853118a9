// Vector rows of the hot blits and fills, and the switch between them and their plain rows. The
// vector rows give the plain rows' output bit for bit; they run on x86-64 (SSE2 always, wider ones
// when the processor has them, found once at run time) and the plain rows everywhere else.
#pragma once
#include <cstddef>
#include <cstdint>

#include "gfx/glintor_api.h"

namespace glintor {

// Tests draw with the vector rows off and then on and compare the canvases. On by default.
GLINTOR_API void SetFastPathsForTest(bool on);
bool FastPathsOn();
// True when the processor runs AVX2 code (checked once).
bool HasAvx2();

}  // namespace glintor
