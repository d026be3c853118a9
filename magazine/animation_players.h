// The two moving-picture players of a magazine page: the SWF player, which runs a movie at its frame
// rate and draws its display list into a 24-bit canvas, and the GIF player, which shows the frames of
// an animated GIF one per period. Both tick on callback timers of the UI thread; each keeps its one
// live instance in a global, since the timer callback carries no argument.
#pragma once
#include <cstdint>

#include "core/ptr_array.h"
#include "gfx/orvo_font.h"
#include "host/bitmap.h"
#include "gfx/orvo_image.h"
#include "host/queue.h"
#include "magazine/swf_movie.h"
#include "platform/pal.h"
#include "ui/framework/titled_box.h"

class COrvoGfxEngine;

// Shortest GIF frame period in ms, and the SWF period used when a movie's frame rate is below 1 fps.
constexpr uint32_t kGifMinPeriodMs = 80;
constexpr int kSwfSlowestPeriodMs = 1000;
// Largest SWF canvas side in pixels; a frame rectangle asking for more is cut to it.
constexpr int kSwfMaxCanvasSide = 2048;
// Bytes of decoded GIF frames a player keeps (a long animation of big frames would not fit in memory).
constexpr uint64_t kGifFrameBudget = 64u << 20;
// Cell height of the canvas's default font, in which edit texts are drawn.
constexpr int kSwfTextHeight = 16;

class ISwfAnimator {
 public:
  virtual void Tick() = 0;
 protected:
  ~ISwfAnimator() {}
};

struct tagSwfTimer {
  class CSwfAnimator* pAnimator;
  int nInterval;
  host::TimerId nTimerId;
  host::TimerProc pfnCallback;
};

class CSwfAnimator : public ISwfAnimator, public ISwfFrameListener {
 public:
  explicit CSwfAnimator(COrvoGfxEngine* engine);
  virtual ~CSwfAnimator();
  CSwfAnimator(const CSwfAnimator&) = delete;
  CSwfAnimator& operator=(const CSwfAnimator&) = delete;

  void Tick() override;
  void RenderFrame() override;
  int Load(const uint8_t* bytes, uint32_t length);
  int Start();
  int Stop();
  void Reset();
  COrvoImage* GetImage() const { return m_pCanvas; }
  int IsLoaded() const { return m_bLoaded; }
  int Interval() const { return m_nInterval; }
  int IsRunning() const { return m_pTimer && m_pTimer->nTimerId != 0; }
  CSwfMovie& Movie() { return m_movie; }

  static CSwfAnimator* Current();

 private:
  CSwfMovie m_movie;
  int m_bLoaded = 0;
  COrvoImage* m_pCanvas = nullptr;
  host::HostBitmap m_canvasBitmap;   // the canvas as the bitmap that text is drawn into
  COrvoFont* m_pFont = nullptr;      // the canvas's default font, made on first use
  tagSwfTimer* m_pTimer = nullptr;
  int m_nInterval = 0;
  COrvoGfxEngine* m_pEngine;
};

CSwfAnimator* CreateSwfAnimator(COrvoGfxEngine* engine);

class GifAnimator : public CTimer {
 public:
  explicit GifAnimator(COrvoGfxEngine* engine);
  virtual ~GifAnimator();
  GifAnimator(const GifAnimator&) = delete;
  GifAnimator& operator=(const GifAnimator&) = delete;

  int Start(const char16_t* path);
  void Tick();
  void RenderFrame();
  void Stop();
  void Reset();
  COrvoImage* GetImage() const { return m_pCanvas; }
  int CurrentFrame() const { return m_nCurrent; }
  int LoadedFrames() const { return m_nLoaded; }
  uint32_t Period() const { return m_nPeriod; }
  int IsRunning() const { return GetId() != 0; }
  // Decoded frames are kept up to this many bytes; later frames are decoded again each time they show.
  void SetFrameBudget(uint64_t bytes) { m_nFrameBudget = bytes; }

  static GifAnimator* Current();

 private:
  void SizeCanvas(int width, int height);

  CPtrArray m_frames;
  int m_nLoaded = 0;
  int m_nCurrent = 0;
  int m_bLoop = 1;
  COrvoImage* m_pCanvas = nullptr;
  SSIZE m_canvasSize;
  COrvoGfxEngine* m_pEngine;
  tagGifInof m_info;
  int m_nX = 0, m_nY = 0;
  char16_t m_szPath[PAL_MAX_PATH];
  uint32_t m_nPeriod = 0;
  uint64_t m_nFrameBudget = kGifFrameBudget;
  uint64_t m_nKeptBytes = 0;
  COrvoImage* m_pScratch = nullptr;   // the frame shown when it is not kept
};

GifAnimator* CreateGifAnimator(COrvoGfxEngine* engine);
