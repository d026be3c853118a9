// The drawing engine of Glintor. It is bound to a pixel buffer the caller owns (the back buffer) and
// draws into one current canvas: that screen buffer or the pixels of an off-screen image. Software
// primitives, boxes and blits go straight into the canvas; text and GDI-style shapes go into the canvas
// bitmap. One clip rectangle is shared by every engine.
#pragma once
#include <cstdint>

#include "gfx/glintor_api.h"
#include "gfx/orvo_font.h"
#include "gfx/orvo_image.h"
#include "gfx/s_rect.h"
#include "host/bitmap.h"

// One marquee text of DrawScrollString.
struct tagScrollSlot {
  char16_t* pText;            // owned copy of the text, made with new[] (the engine frees it with delete[])
  int nOffset;                // 0 <= nOffset < nLoopWidth
  int nLoopWidth;             // text width + nGapWidth
  int nDelay;                 // calls left before the text starts moving
  int nGapWidth;              // width of ten spaces in the font
  const char16_t* pSource;    // the caller's text pointer
};

class GLINTOR_API COrvoGfxEngine {
 public:
  // ---- Engine, canvas and anchor ----
  static COrvoGfxEngine* CreateORVOGfxEngine(unsigned char* bits, int width, int height,
                                             host::HostBitmap* bitmap, void* dc, int depth);
  static void DeleteGfxEngine(COrvoGfxEngine* engine);

  void ScreenSizeChanged(host::HostBitmap* bitmap, void* dc, unsigned char* bits, int width, int height);
  void ResetScreenSize(unsigned char* bits, SSIZE size);
  void SetDrawBitmap(host::HostBitmap* bitmap, void* dc);
  void ChangScreenCanvas(COrvoImage* image);
  void ResetScreenCanvas();
  unsigned char* ScreenDataAddress();
  SSIZE GetScreenCanvasSize();
  void SetAlignStyle(int style);
  int GetAlignStyle();
  void ResetAlignStyle();
  void DoAlign(int& x, int& y, int width, int height);
  void ClearScreen(uint32_t colour);

  // ---- Clip rectangle (one for the whole library; all zero = no clip) ----
  static void SetClipRect(SRECT rect, const void* unused);
  static void CancelClipRect(const void* unused);
  void SetClip(SRECT rect);
  void PushAndSetClip(SRECT rect);
  void PopClip();
  void ResetClip();
  static SRECT Clip();

  // ---- Pixels, lines and framed rectangles (GDI colour order, weight of the old pixel) ----
  void DrawPixel(int x, int y, unsigned char* buffer, int depth, uint32_t colour, int transparency);
  void DrawHLine(int x1, int y, int x2, int thickness, uint32_t colour, int dash, int gap, int transparency);
  void DrawVLine(int x, int y1, int y2, int thickness, uint32_t colour, int dash, int gap, int transparency);
  void DrawTransRect(int left, int top, int right, int bottom, int transparency, uint32_t colour, int thickness);
  void FillTransRect(int left, int top, int right, int bottom, int transparency, uint32_t border, uint32_t fill,
                     int thickness);
  void DrawTransRoundRect(int left, int top, int right, int bottom, int transparency, uint32_t colour,
                          int thickness, int rx, int ry);
  void FillTransRoundRect(int left, int top, int right, int bottom, int transparency, uint32_t border,
                          uint32_t fill, int thickness, int rx, int ry);

  // ---- Filled boxes, colour bands and quick fills (RGB colour order) ----
  void DrawFillRect(int left, int top, int right, int bottom, uint32_t colour);
  void DrawTransBox(int left, int top, int right, int bottom, uint32_t colour, int transparency);
  void DrawHStepBox(int left, int top, int right, int bottom, uint32_t colour, int step);
  void DrawVStepBox(int left, int top, int right, int bottom, uint32_t colour, int unused);
  void FillRect_Q(int left, int top, int right, int bottom, uint32_t colour);
  void FillTransRect_Q(int left, int top, int right, int bottom, uint32_t colour, int transparency);

  // ---- Image blits ----
  void DrawBitBlt(int x, int y, COrvoImage* image);
  void DrawFastImage(int x, int y, COrvoImage* image);
  void DrawClipImage(int x, int y, COrvoImage* image, int srcLeft, int srcTop, int srcRight, int srcBottom,
                     int transparency);
  void DrawTransImage(int x, int y, COrvoImage* image, int fade);
  void DrawTransImage(SPOINT position, COrvoImage* image, int fade);
  void DrawGrayImage(int x, int y, COrvoImage* image, int brightness);
  void DrawTransGrayImage(int x, int y, COrvoImage* image, int fade);

  // ---- GDI rectangles on the canvas bitmap (GDI colour order; 0xFFFFFFFF = none) ----
  void DrawRect(int left, int top, int right, int bottom, uint32_t colour, int outline);
  void FillRect(int left, int top, int right, int bottom, uint32_t colour);
  void FillRect(int left, int top, int right, int bottom, uint32_t pen, uint32_t brush, int outline);
  void DrawRoundRect(int left, int top, int right, int bottom, uint32_t colour, int outline, int, int);
  void FillRoundRect(int left, int top, int right, int bottom, uint32_t pen, uint32_t brush, int outline, int,
                     int);

  // ---- Text on the canvas bitmap ----
  void DrawString(int x, int y, uint32_t colour, const void* hFont, const char16_t* text, int length);
  void DrawStringWidth(int x, int y, int width, uint32_t colour, const void* hFont, const char16_t* text,
                       int length);
  void DrawStringWidthAndHeight(int x, int y, int width, int height, uint32_t colour, const void* hFont,
                                const char16_t* text, int length, int centre);
  void DrawShadowString(int x, int y, uint32_t colour, const void* hFont, const char16_t* text,
                        uint32_t shadowColour);
  void DrawMoveString(int unused, int x, int y, uint32_t colour, const void* hFont, const char16_t* text);
  void DrawScrollString(int unused, int step, int x, int y, uint32_t colour, const void* hFont,
                        const char16_t* text, int right);
  void ResetScrollString(const char16_t* text);
  void ResetScrollString();
  void DrawScrollShadowString(int id, int step, int x, int y, uint32_t colour, const void* hFont,
                              const char16_t* text, int right);
  int DrawSplashString(int step, int x, int y, uint32_t colour, const void* hFont, const char16_t* text,
                       int right, int hold);
  static const char16_t* EllipsisString(const char16_t* text, int length, COrvoFont* font, int maxWidth);

  // ---- Image operations (source first, destination second) ----
  void CopyImage(COrvoImage* src, COrvoImage* dst);
  void CopyScreenImage(int x, int y, int width, int height, COrvoImage* image);
  void MirroImage(COrvoImage* src, COrvoImage* dst);
  void MirroImage(COrvoImage* image);
  void FlipImage(COrvoImage* src, COrvoImage* dst);
  void FlipImage(COrvoImage* image);
  void RotateImageL(COrvoImage* src, COrvoImage* dst);
  void RotateImageL(COrvoImage* image);
  void RotateImageR(COrvoImage* src, COrvoImage* dst);
  void RotateImageR(COrvoImage* image);
  void StretchImage(COrvoImage* src, COrvoImage* dst, const SSIZE& size);
  void StretchImage(COrvoImage* image, const SSIZE& size);
  static void StretchBitmapData(unsigned char* src, SSIZE& srcSize, unsigned char* dst, SSIZE& dstSize,
                                int bitsPerPixel);
  void JointImageH(COrvoImage* a, COrvoImage* b);
  void JointImageV(COrvoImage* a, COrvoImage* b);
  static void MergeImageH(COrvoGfxEngine* engine, COrvoImage* dst, COrvoImage* tile, int width);
  static void MergeImageH(COrvoGfxEngine* engine, COrvoImage* dst, COrvoImage* left, COrvoImage* middle,
                          COrvoImage* right, int width);
  void TransImage(COrvoImage* image, int amount);
  void CopyAlpha(int fromSource, unsigned char* dstAlpha, int dstX, int dstY, int dstWidth,
                 unsigned char* srcAlpha, int srcX, int srcY, int srcWidth);
  void RotateStretchImage(COrvoImage* src, COrvoImage* dst, SSIZE size, unsigned char mode);

  // ---- Card-turn effects (24-bit images) ----
  void CardImage_QL(COrvoImage* src, COrvoImage* dst, int cut, int skew);
  void CardImage_QR(COrvoImage* src, COrvoImage* dst, int cut, int skew);
  void CardImage_QR2(COrvoImage* src, COrvoImage* dst, int cut, int skew);
  void CardImage_QU(COrvoImage* src, COrvoImage* dst, int skew, int cut);
  void CardImage_QD(COrvoImage* src, COrvoImage* dst, int skew, int cut);
  void CardImage_Q(COrvoImage* src, COrvoImage* dst, int a, int b, int direction);
  void CardImage(COrvoImage* src, COrvoImage* dst, float scale, float strength, int mode);

  // ---- Page-turn effects (edit the page's alpha plane in place) ----
  void FlipPageRight(COrvoImage* page, int position, int angle, int xLimit, int y);
  void FlipPageRight2(COrvoImage* page, int position, int angle, int xLimit, int y);
  void FlipPageRight(COrvoImage* page, int position, int xLimit, int y);
  void FlipPageRight2(COrvoImage* page, int position, int unused, int y);
  void FlipPageLeft(COrvoImage* page, int position);

  // ---- The engine record ----
  int m_bChanged;                  // set by DrawScrollString; read and cleared by the frame
  int m_nCanvasWidth;
  int m_nCanvasHeight;
  unsigned char* m_pCanvasBits;
  int m_nCanvasDepth;              // 16; any other value is drawn as 24
  int m_nScreenWidth;
  int m_nScreenHeight;
  unsigned char* m_pScreenBits;
  int m_nScreenDepth;
  int m_nAlignStyle;               // 9 (left, top) after creation
  host::HostBitmap* m_hScreenBitmap;
  void* m_hScreenDC;
  host::HostBitmap* m_hCanvasBitmap;
  void* m_hCanvasDC;
  int m_nBounceId;
  int m_nScrollPos;                // -99999 after creation
  int m_nBounceDir;
  int m_nSpare;
  tagScrollSlot m_aScrollSlots[10];
  int m_nScrollSlotCount;

 private:
  COrvoGfxEngine();
  ~COrvoGfxEngine();
  COrvoGfxEngine(const COrvoGfxEngine&) = delete;
  COrvoGfxEngine& operator=(const COrvoGfxEngine&) = delete;

  void Init(unsigned char* bits, int width, int height, host::HostBitmap* bitmap, void* dc, int depth);
  // The effective clip rectangle: m_sClipRect, or the canvas when it is all zero.
  SRECT EffectiveClip() const;

  void FillRect_P(int left, int top, int right, int bottom, unsigned char* buffer, int depth, uint32_t border,
                  uint32_t fill, int thickness);
  void FillTransRect(int left, int top, int right, int bottom, unsigned char* buffer, int depth,
                     int transparency, uint32_t border, uint32_t fill, int thickness);

  // Text renderer shared by the text calls: box, colour, and the shorten / wrap / centre switches.
  void DrawGdiText(host::HostBitmap* bitmap, const void* hFont, const char16_t* text, int length, SRECT box,
                   uint32_t colour, int shorten, int wrap, int centre);

  static SRECT m_sClipRect;
};
