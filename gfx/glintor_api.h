// Export marker of the Glintor library: every class and function the program uses across the library
// boundary carries it, so the library can be built with hidden visibility for everything else.
#pragma once

#define GLINTOR_API __attribute__((visibility("default")))
