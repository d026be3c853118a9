// Off-screen pictures of the graphics engine: 16-bit RGB565 or 24-bit (B, G, R) pixel rows padded to a
// multiple of four pixels, an optional separate 8-bit alpha plane (255 opaque), large buffers in
// anonymous page mappings, and decoding of picture files and animated GIF frames.
#pragma once
#include <cstddef>
#include <cstdint>

#include "gfx/glintor_api.h"
#include "gfx/s_rect.h"
#include "host/bitmap.h"

// What GetGifInfo reports of an animated picture (name kept as the library has always spelled it).
struct tagGifInof {
  int nWidth;
  int nHeight;
  int nFrameCount;
  int nFrameDelay;   // hundredths of a second
  int nLoopCount;    // 0: forever
};

class GLINTOR_API COrvoImage {
 public:
  // Buffers whose deciding count (pixels or bytes, per operation) is at least this go into an
  // anonymous page mapping instead of the heap.
  static constexpr int kMappingThreshold = 76801;

  static COrvoImage* CreateImage(int width, int height, int bitsPerPixel);
  static void DeleteAImage(COrvoImage* image);

  // Decoding. 1 on success, 0 on failure. Paths are device paths (backslashes allowed).
  static int LoadAImage(const char16_t* path, COrvoImage* image);
  static int LoadGifImage(const char16_t* path, int frameIndex, COrvoImage* image);
  static int GetImageInfo(const char16_t* path, int& width, int& height, int& fourth, int& bitsPerPixel);
  static void GetGifInfo(const char16_t* path, tagGifInof& info);
  // The same decoding from bytes already in memory (pictures inside containers and downloads).
  static int LoadAImageFromMemory(const unsigned char* data, size_t size, COrvoImage* image);
  static int LoadGifImageFromMemory(const unsigned char* data, size_t size, int frameIndex, COrvoImage* image);
  static void GetGifInfoFromMemory(const unsigned char* data, size_t size, tagGifInof& info);

  // Buffers. Resize keeps the depth given; contents are undefined until written.
  void Resize(int width, int height, int bitsPerPixel);
  void Resize(const SSIZE& size, int bitsPerPixel);
  void ResizeAlpha(int width, int height);
  void ResizeAlpha(const SSIZE& size);
  void CopyImageData(const unsigned char* data);
  void CopyImageAlphaData(const unsigned char* data);

  // Accessors.
  int Width() const { return m_nWidth; }
  int Height() const { return m_nHeight; }
  int PixBits() const { return m_nPixBits; }
  int AlphaWidth() const { return m_nAlphaWidth; }
  int AlphaHeight() const { return m_nAlphaHeight; }
  unsigned char* DataAddress() const { return m_pData; }
  void* DataAddressHandle() const { return m_hDataMapping; }
  unsigned char* AlphaDataAddress() const { return m_pAlphaData; }
  void* AlphaDataAddressHandle() const { return m_hAlphaMapping; }
  host::HostBitmap* BitmapHandle() const { return m_hBitmap; }
  void* BitmapDCHandle() const { return m_hBitmapDC; }
  int IsTrans() const { return m_bTrans; }
  void SetTrans(int trans) { m_bTrans = trans; }
  int GetScanLineLength() const;
  int GetAlphaScanLineLength() const;
  void SetSize(int width, int height) { m_nWidth = width; m_nHeight = height; }
  void SetAlphaSize(int width, int height) { m_nAlphaWidth = width; m_nAlphaHeight = height; }

  // True when the alpha plane is in force and covers the image's own padded size; drawing code
  // applies the plane only then.
  bool HasUsableAlpha() const;

  int m_nPixBits;
  unsigned char* m_pData;
  void* m_hDataMapping;            // page mapping holding m_pData, or null when it is on the heap
  unsigned char* m_pAlphaData;
  void* m_hAlphaMapping;
  host::HostBitmap* m_hBitmap;     // never set by the library
  void* m_hBitmapDC;
  int m_nWidth;
  int m_nHeight;
  int m_nAlphaWidth;
  int m_nAlphaHeight;
  int m_bTrans;

  static void* m_pImageFactory;    // the imaging service while any image lives
  static int m_nInstanceCount;

 private:
  COrvoImage();
  ~COrvoImage();
  COrvoImage(const COrvoImage&) = delete;
  COrvoImage& operator=(const COrvoImage&) = delete;

  void FreeData();
  void FreeAlpha();
  // Allocates bytes on the heap or in a mapping; placementCount decides which.
  static unsigned char* AllocBuffer(uint64_t bytes, uint64_t placementCount, void** mapping);
  int LoadDecoded(const void* picture);
};
