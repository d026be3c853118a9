// The comic engine's handle functions: the only way in. Each takes the caller's handle slot, a
// pointer-sized cell that holds the engine handle or null; with no handle (or no engine) a function
// does nothing and answers its default. ComicClose frees the engine, the handle and the cell itself.
#pragma once
#include <cstdint>

#include "host/bitmap.h"
#include "host/queue.h"

class IComicEngineObserver;
class CComicEngine;

struct tagComicEngineHandle {
  host::Window* hWnd;
  uint32_t nUnused;
  CComicEngine* pEngine;
  void** ppSlot;
};

// Source modes.
enum TComicSourceMode { EComicSource_Local = 1, EComicSource_Streamed = 2 };

int ComicOpen(void** slot, host::Window* window, IComicEngineObserver* observer, int left, int top, int right,
              int bottom);
int ComicStart(void** slot);
int ComicClose(void** slot);
int ComicPause(void** slot);
int ComicResume(void** slot);
void ComicSetNavigationKey(void** slot, int virtualKey);
int ComicSupplyPageData(void** slot, int ignored, const uint8_t* data, int length);
void ComicSetSource(void** slot, const char16_t* path, int mode);
int ComicIsRepaintDone(void** slot);
// Copies the engine's picture to (0, 0) of dc, or of the back buffer when dc is null.
void ComicPaint(void** slot, host::HostBitmap* dc);
void ComicSetStartPage(void** slot, int page);
void ComicGetFrameInfo(void** slot, int* frameCount, int* frameIndex);
int ComicIsPageReady(void** slot);
int ComicGetPageCount(void** slot);
int ComicGetCurrentPage(void** slot);
void ComicSetAutoPlay(void** slot, int on, int seconds);
void ComicGoToPage(void** slot, int page);
void ComicSetPrefetchCount(void** slot, int pages);
void ComicDestroyHandle(void** slot);
void ComicSetHostValue(void** slot, intptr_t value);
void ComicSetFlag(void** slot);
int ComicReturnOne();
int ComicReturnZero();

// The engine of a slot (tests, tools), or null.
CComicEngine* ComicEngineOf(void** slot);
// Runs one engine tick as its timer does (tests and tools drive the engine without waiting).
void ComicRunTick(void** slot);
