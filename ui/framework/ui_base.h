// The core types the UI framework builds on: the pointer array and the wide string, plus small
// helpers for making pointer arrays with a grow step.
#pragma once
#include <new>

#include "core/ptr_array.h"
#include "core/wide_string.h"

inline CPtrArray* UiNewPtrArray(int growBy) { return new (std::nothrow) CPtrArray(growBy); }
inline void UiDeletePtrArray(CPtrArray* array) { delete array; }
inline void UiInitPtrArray(CPtrArray& array, int growBy) { array.m_nGrowBy = growBy > 0 ? growBy : 1; }
