// The comic container reader: the four header blocks (settings, page index, book header, page table),
// page locations, and the page descriptions, frame records, overlay positions, anchors, regions and
// zoom entries of the page table. Every read stays inside its block.
#pragma once
#include <cstdint>

#include "host/queue.h"

class IComicEngineObserver;

// Size of the header buffer: the first bytes of a container that hold the four blocks.
constexpr int COMIC_HEADER_BYTES = 20480;
// Longest content path, in characters.
constexpr int COMIC_MAX_PATH = 267;

struct tagComicPageDesc {
  int nOffset;           // inside block 3
  int nFlags;
  uint32_t crBackground; // 0x00BBGGRR
  int nRows, nCols;
  int nFrameCount;
  int nOverlayCount;
  int nTransition;
  int nDuration;         // the duration byte
  int nRepeat;           // repeat nibble
  int nAnchorBase;
};

struct tagComicFrameRecord {
  int x, y;
  int nOverlay;
  int nEffectI;          // class I effect type (byte 6)
  int nScroll;
  int nClip, nSoundFlags;
  int nEffect;
  int nParamLow, nParamHigh;
  int nRegion;
  int nDelay;
};

struct tagComicZoomEntry {
  int nFlags;
  int nT1, nT2;          // x 100 ms
  int r1[4];             // x, y, w, h
  int r2[4];
};

class CComicContainer {
 public:
  CComicContainer(host::Window* window, IComicEngineObserver* observer);
  ~CComicContainer();

  // Parses the header buffer; 1, or 0 after reporting error 3.
  int Parse(const uint8_t* buffer, int length);
  // Absolute file range of a page record.
  int GetPageRange(int page, int* offset, int* size);
  // Reads page's record from the local file into a new buffer (the old one is freed).
  int ReadPage(const char16_t* path, int page, uint8_t** data, int* size);

  int GetVersion() const { return m_nVersion; }
  int GetMinorVersion() const { return m_nMinor; }
  int GetPageCount() const { return m_nPageCount; }
  // 1 to 4 (classes I to IV).
  int GetClass() const;
  // Area and layout sizes; without a layout record they are the view size.
  void GetLayout(int viewW, int viewH, int* areaW, int* areaH, int* layoutW, int* layoutH) const;
  void GetSettings(int* soundsAllowed, int* noPause) const;

  int ReadPageDescription(int page, tagComicPageDesc* desc) const;
  int ReadFrame(const tagComicPageDesc& desc, int frame, tagComicFrameRecord* record) const;
  // o is 1-based; 0 when the page has no such overlay position.
  int ReadOverlayPosition(const tagComicPageDesc& desc, int o, int* x, int* y) const;
  int HasAnchorTable() const;
  int ReadAnchor(int entry, int* dx, int* dy, int* type) const;
  int RegionExists(int region) const;
  int ReadZoomEntry(int index, tagComicZoomEntry* entry) const;

  host::Window* GetWindow() const { return m_hWnd; }
  const uint8_t* GetBlock(int i) const { return m_pBlock[i]; }
  int GetBlockLength(int i) const { return m_nBlockLength[i]; }
  int GetBase() const { return m_nBase; }

 private:
  void Release();
  int Fits(int block, int64_t offset, int64_t size) const;
  unsigned U8(int block, int offset) const;
  unsigned U16(int block, int offset) const;
  unsigned U24(int block, int offset) const;
  uint32_t U32(int block, int offset) const;

  host::Window* m_hWnd;
  IComicEngineObserver* m_pObserver;
  uint8_t* m_pBlock[4];
  int m_nBlockLength[4];
  int m_nBase;
  int m_nVersion, m_nMinor, m_nPageCount;
  int m_nAreaW, m_nAreaH, m_nLayoutW, m_nLayoutH;
  int m_bLayout;
};
