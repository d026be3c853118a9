// The engine record: creation on the caller's screen buffer, canvas switching between the screen and
// images, the anchor (alignment) rule of the aligned draw calls, and clearing the canvas.
#include <cstring>
#include <new>

#include "gfx/orvo_gfx_engine.h"
#include "gfx/pixel_math.h"

using namespace glintor;

// Keeps two descriptions of a pixel buffer, one for the screen and one for the canvas that drawing
// writes to. The constructor leaves both empty, and Init points both at the caller's buffer.
// ChangScreenCanvas turns the canvas to an image, and ResetScreenCanvas copies the screen's
// description back. Only pointers are held: the engine neither copies nor frees these buffers, so
// an image's pixels must live as long as they are the canvas.
COrvoGfxEngine::COrvoGfxEngine() {
  m_bChanged = 0;
  m_nCanvasWidth = m_nCanvasHeight = 0;
  m_pCanvasBits = nullptr;
  m_nCanvasDepth = 0;
  m_nScreenWidth = m_nScreenHeight = 0;
  m_pScreenBits = nullptr;
  m_nScreenDepth = 0;
  m_nAlignStyle = 0;
  m_hScreenBitmap = nullptr;
  m_hScreenDC = nullptr;
  m_hCanvasBitmap = nullptr;
  m_hCanvasDC = nullptr;
  m_nBounceId = 0;
  m_nScrollPos = 0;
  m_nBounceDir = 0;
  m_nSpare = 0;
  std::memset(m_aScrollSlots, 0, sizeof(m_aScrollSlots));
  m_nScrollSlotCount = 0;
}

COrvoGfxEngine::~COrvoGfxEngine() {
  // The slots own their texts as new[] arrays. The second bound keeps the loop within ten slots
  // whatever the count says.
  for (int i = 0; i < m_nScrollSlotCount && i < 10; ++i) {
    delete[] m_aScrollSlots[i].pText;
    m_aScrollSlots[i].pText = nullptr;
  }
}

void COrvoGfxEngine::Init(unsigned char* bits, int width, int height, host::HostBitmap* bitmap, void* dc,
                          int depth) {
  m_nCanvasWidth = m_nScreenWidth = width;
  m_nCanvasHeight = m_nScreenHeight = height;
  m_pCanvasBits = m_pScreenBits = bits;
  m_nCanvasDepth = m_nScreenDepth = depth;
  m_nAlignStyle = 9;
  m_hScreenBitmap = m_hCanvasBitmap = bitmap;
  m_hScreenDC = m_hCanvasDC = dc;
  m_nScrollPos = -99999;
}

COrvoGfxEngine* COrvoGfxEngine::CreateORVOGfxEngine(unsigned char* bits, int width, int height,
                                                    host::HostBitmap* bitmap, void* dc, int depth) {
  COrvoGfxEngine* engine = new (std::nothrow) COrvoGfxEngine();
  if (engine == nullptr) return nullptr;
  engine->Init(bits, width, height, bitmap, dc, depth);
  return engine;
}

void COrvoGfxEngine::DeleteGfxEngine(COrvoGfxEngine* engine) { delete engine; }

// Screen and canvas both move to the new buffer, so an image that was the canvas stops being it.
void COrvoGfxEngine::ScreenSizeChanged(host::HostBitmap* bitmap, void* dc, unsigned char* bits, int width,
                                       int height) {
  m_nScreenWidth = m_nCanvasWidth = width;
  m_nScreenHeight = m_nCanvasHeight = height;
  m_pScreenBits = m_pCanvasBits = bits;
  m_hScreenBitmap = m_hCanvasBitmap = bitmap;
  m_hScreenDC = m_hCanvasDC = dc;
  // The depth stays: the new buffer has the depth of the old one.
  m_nCanvasDepth = m_nScreenDepth;
}

void COrvoGfxEngine::ResetScreenSize(unsigned char* bits, SSIZE size) {
  m_pCanvasBits = bits;
  m_nScreenWidth = size.cx;
  m_nScreenHeight = size.cy;
}

void COrvoGfxEngine::SetDrawBitmap(host::HostBitmap* bitmap, void*) { m_hScreenBitmap = bitmap; }

void COrvoGfxEngine::ChangScreenCanvas(COrvoImage* image) {
  // An image without pixels leaves the current canvas in place.
  if (image == nullptr || image->m_pData == nullptr) return;
  m_nCanvasWidth = image->m_nWidth;
  m_nCanvasHeight = image->m_nHeight;
  m_pCanvasBits = image->m_pData;
  m_nCanvasDepth = image->m_nPixBits;
  if (image->m_hBitmap != nullptr) {
    m_hCanvasBitmap = image->m_hBitmap;
    m_hCanvasDC = image->m_hBitmapDC;
  } else {
    // Without a bitmap of its own, the image takes only the direct pixel writes; shapes drawn
    // through the bitmap still land on the screen.
    m_hCanvasBitmap = m_hScreenBitmap;
    m_hCanvasDC = m_hScreenDC;
  }
}

void COrvoGfxEngine::ResetScreenCanvas() {
  m_nCanvasWidth = m_nScreenWidth;
  m_nCanvasHeight = m_nScreenHeight;
  m_pCanvasBits = m_pScreenBits;
  m_nCanvasDepth = m_nScreenDepth;
  m_hCanvasBitmap = m_hScreenBitmap;
  m_hCanvasDC = m_hScreenDC;
}

unsigned char* COrvoGfxEngine::ScreenDataAddress() { return m_pCanvasBits; }

SSIZE COrvoGfxEngine::GetScreenCanvasSize() { return SSIZE(m_nCanvasWidth, m_nCanvasHeight); }

// True when exactly one of the three low bits is set and nothing above them, so 0 and 3 both fail.
static bool SinglePart(int part) { return part == 1 || part == 2 || part == 4; }

// Bits 0-2 choose the horizontal anchor and bits 3-5 the vertical one. A style with one valid half
// replaces that half and keeps the other: from 9, style 2 gives 10, and then 32 gives 34. With
// neither half valid it falls back to 9, left and top.
void COrvoGfxEngine::SetAlignStyle(int style) {
  if (style == m_nAlignStyle) return;
  const bool vertical = SinglePart(style >> 3);
  const bool horizontal = SinglePart(style & 7);
  if (vertical && horizontal) {
    m_nAlignStyle = style;
  } else if (vertical) {
    m_nAlignStyle = (m_nAlignStyle & 7) | (style & 0x38);
  } else if (horizontal) {
    m_nAlignStyle = (m_nAlignStyle & 0x38) | (style & 7);
  } else {
    m_nAlignStyle = 9;
  }
}

int COrvoGfxEngine::GetAlignStyle() { return m_nAlignStyle; }

void COrvoGfxEngine::ResetAlignStyle() { m_nAlignStyle = 9; }

// Moves the point from the anchor to the top left corner: under style 34, x 200 with width 100
// becomes 100, and y drops by half the height. Passing both corners with the same size shifts a
// box without resizing it.
void COrvoGfxEngine::DoAlign(int& x, int& y, int width, int height) {
  const int s = m_nAlignStyle;
  if (s == 9) return;
  if (s & 1) {
  } else if (s & 2) {
    x -= width;
  } else if (s & 4) {
    x -= width >> 1;
  } else {
    // With no horizontal bit, as in the constructor's style 0, y stays unmoved too.
    return;
  }
  if (s & 8) {
  } else if (s & 16) {
    y -= height;
  } else if (s & 32) {
    y -= height >> 1;
  }
}

// Uses the RGB colour order at both depths, like the filled boxes.
void COrvoGfxEngine::ClearScreen(uint32_t colour) {
  if (m_pCanvasBits == nullptr || m_nCanvasWidth <= 0 || m_nCanvasHeight <= 0) return;
  // Widened before multiplying, so a large canvas cannot overflow int. The rows are filled as one
  // run, without padding between them and regardless of the clip.
  const size_t count = static_cast<size_t>(m_nCanvasWidth) * static_cast<size_t>(m_nCanvasHeight);
  if (m_nCanvasDepth == 16) {
    const uint16_t v = RgbTo565(colour);
    uint16_t* p = reinterpret_cast<uint16_t*>(m_pCanvasBits);
    for (size_t i = 0; i < count; ++i) p[i] = v;
  } else {
    uint8_t* p = m_pCanvasBits;
    for (size_t i = 0; i < count; ++i, p += 3) {
      p[0] = static_cast<uint8_t>(C0(colour));
      p[1] = static_cast<uint8_t>(C1(colour));
      p[2] = static_cast<uint8_t>(C2(colour));
    }
  }
}
