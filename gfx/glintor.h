// Everything the program uses of the Glintor graphics library, in one include.
#pragma once
#include "gfx/orvo_font.h"
#include "gfx/orvo_gfx_engine.h"
#include "gfx/orvo_image.h"
#include "gfx/orvo_math.h"
#include "gfx/s_rect.h"
