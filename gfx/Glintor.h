// Everything the program uses of the Glintor graphics library, in one include.
#pragma once
#include "gfx/OrvoFont.h"
#include "gfx/OrvoGfxEngine.h"
#include "gfx/OrvoImage.h"
#include "gfx/OrvoMath.h"
#include "gfx/SRect.h"
