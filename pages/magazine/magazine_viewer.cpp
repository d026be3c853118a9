// The magazine viewer and its module: page box, opening, drawing, page turns with the fold, pen input,
// page media, hot spots, page text with its scroll bar and the page and background sounds.
#include "pages/magazine/magazine_viewer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "gfx/orvo_gfx_engine.h"
#include "gfx/orvo_image.h"
#include "gfx/s_rect.h"
#include "host/text.h"
#include "magazine/animation_players.h"
#include "magazine/magazine_document.h"
#include "magazine/magazine_elements.h"
#include "pages/magazine/zoom_picture_view.h"
#include "platform/audio_player.h"
#include "platform/pal.h"
#include "platform/screen_metrics.h"
#include "ui/controls/scroll_bar.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/frame_events.h"
#include "ui/framework/text_layout.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Null means that Audio() makes a CAudioProxy instead. A viewer asks once, at its first sound, and
// keeps that player, so a factory set later does not reach a viewer that already has one.
CAudioProxy* (*g_audioFactory)() = nullptr;

// Both tables are indexed by m_nFlipFrame, 0 to 4. A forward turn walks them upwards and a
// backward turn downwards. The shares are fold positions on a page 240 wide and are scaled to the
// real page box when the viewer is created.
const int kFoldAngles[5] = {57, 70, 75, 77, 86};
const int kFoldShares[5] = {51, 94, 145, 218, 235};

// The copy includes the terminating zero and belongs to the caller, who frees it with delete[]. A
// null input and a failed allocation both give null.
char16_t* WideCopy(const char16_t* s) {
  if (!s) return nullptr;
  size_t n = 0;
  while (s[n]) ++n;
  char16_t* out = new (std::nothrow) char16_t[n + 1];
  if (out) std::memcpy(out, s, sizeof(char16_t) * (n + 1));
  return out;
}

// The match is exact and lower case, at the very start of the string. Anything else is treated by
// FileReachable as a path on the device.
bool IsUrl(const char16_t* s) {
  if (!s) return false;
  std::u16string t(s);
  return t.rfind(u"http://", 0) == 0 || t.rfind(u"https://", 0) == 0;
}

// The reading screens' opening picture by screen size.
const char16_t* OpeningPictureName(int width, int height) {
  if ((width == 240 && height == 400) || (width == 480 && height == 720)) return u"\\openwaitcartoon1.png";
  if (width == 480 && height == 800) return u"\\openwaitcartoon2.png";
  return u"\\openwaitcartoon.png";
}

// The staging file of the background sound, and of an animated GIF (by its data entry id).
std::u16string StagingPath(const char16_t* name) {
  char16_t folder[PAL_MAX_PATH];
  // Without a staging folder the path is empty. WriteWhole refuses an empty path, so callers need
  // no check of their own.
  if (!MagazineStagingFolder(folder, PAL_MAX_PATH)) return std::u16string();
  return std::u16string(folder) + name;
}

std::u16string PageTurnSoundPath() {
  char16_t folder[PAL_MAX_PATH];
  if (!PalGetAppFolder(folder, PAL_MAX_PATH)) return std::u16string();
  return std::u16string(folder) + u"\\pageover.mp3";
}

int WriteWhole(const std::u16string& path, const uint8_t* data, uint32_t length) {
  // The length goes to the file call as an int, so anything above 0x7FFFFFFF is refused. Missing
  // or empty data is refused before the file is opened, so it leaves an existing file as it was.
  if (path.empty() || !data || !length || length > 0x7FFFFFFFu) return 0;
  PalFile* out = PalOpenFile(path.c_str(), 1, 0);
  if (!out) return 0;
  const int ok = PalWriteFileAt(out, data, static_cast<int>(length), -1, 0, 0);
  PalCloseFile(out);
  return ok;
}

// The -1 for a missing link makes PageNumber's "+ 1" come out as 0, the number TurnPage takes to
// mean a page without a number.
int PageLinkValue(CMagPageLink* link) { return link ? link->m_nValue : -1; }

// The number shown for a page: its number link + 1, or, for a page that has none (an empty page),
// its place among the pages.
int PageNumber(CMagazineDocument* doc) {
  // A link value of 4 shows as page 5. A page with neither link nor entry gives 0. Only a page
  // that has an entry but no link is looked up by its place.
  CMagazinePage* page = doc->GetCurrentPage();
  if (page->GetNumberLink() || !page->m_pEntry) return PageLinkValue(page->GetNumberLink()) + 1;
  return doc->GetPagePlace(page->m_pEntry->m_nId);
}

// Stretches src into dst at the size; the engine enlarges at most three times per pass, so larger
// factors go through a middle step.
void StretchTo(COrvoGfxEngine* engine, COrvoImage* src, COrvoImage* dst, int width, int height) {
  // The size check also ends the recursion: a source side of 0 would stay 0 at three times its
  // size and never reach the target.
  if (!engine || !src || !dst || src->Width() <= 0 || src->Height() <= 0) return;
  if (width <= 3 * src->Width() && height <= 3 * src->Height()) {
    SSIZE size{width, height};
    engine->StretchImage(src, dst, size);
    return;
  }
  // Going from 100x100 to 1000x1000 passes through 300x300 and 900x900. Each side is capped by
  // itself, so 100x100 to 200x900 takes 200x300 as its step. Every level keeps its middle image
  // until the deeper call has returned, since that call reads from it.
  COrvoImage* middle = COrvoImage::CreateImage(0, 0, 24);
  if (!middle) return;
  SSIZE step{std::min(width, 3 * src->Width()), std::min(height, 3 * src->Height())};
  engine->StretchImage(src, middle, step);
  StretchTo(engine, middle, dst, width, height);
  COrvoImage::DeleteAImage(middle);
}

}  // namespace

void SetMagazineAudioFactory(CAudioProxy* (*factory)()) { g_audioFactory = factory; }

// The box holds the page's place and size, then the whole view as the work size. On 480x800 the
// page takes 480x640 at the top and 160 rows stay free below it, where page text can begin. A
// screen size that is not listed keeps a 240x320 page at the top left corner.
tagMagazinePageBox MagazinePageBox(int w, int h) {
  tagMagazinePageBox b{0, 0, 240, 320, w, h};
  if ((w == 240 && (h == 320 || h == 400))) {
    b.width = 240, b.height = 320;
  } else if (w == 176 && h == 208) {
    b.width = 176, b.height = 208;
  } else if (w == 320 && h == 240) {
    // The portrait page scaled to the screen's height, in the middle of the landscape screen.
    b.width = 180, b.height = 240, b.x = 70;
  } else if (w == 320 && h == 480) {
    // The page keeps its 3:4 shape, rounded down: 320 * 4 / 3 = 426.
    b.width = 320, b.height = 426;
  } else if (w == 480 && (h == 640 || h == 720 || h == 800)) {
    b.width = 480, b.height = 640;
  } else if (w == 800 && h == 480) {
    // The page is centred across the screen: (800 - 360) / 2 = 220.
    b.width = 360, b.height = 480, b.x = 220;
  } else if (w == 360 && h == 640) {
    b.width = 360, b.height = 480;
  }
  return b;
}

// Turns a hot spot's rectangle from the page's own coordinates into view coordinates. With a
// native size of 240x320 and a 480x640 box at 0,0, x = 60 becomes 120. A native size of 0, as for
// a page without a picture, takes the unscaled path and so avoids dividing by zero.
void MapHotSpotRect(int left, int top, int right, int bottom, const tagMagazinePageBox& box, int scaled,
                    int nativeWidth, int nativeHeight, int* outLeft, int* outTop, int* outRight, int* outBottom) {
  if (scaled && nativeWidth > 0 && nativeHeight > 0) {
    auto mx = [&](int x) { return box.x + static_cast<int>(static_cast<int64_t>(x) * box.width / nativeWidth); };
    auto my = [&](int y) { return box.y + static_cast<int>(static_cast<int64_t>(y) * box.height / nativeHeight); };
    *outLeft = mx(left), *outRight = mx(right), *outTop = my(top), *outBottom = my(bottom);
    return;
  }
  *outLeft = left, *outRight = right, *outTop = box.y + top, *outBottom = box.y + bottom;
}

// ---- creation ----

CMagazineViewer* CMagazineViewer::CreateMagazineViewer(CAppFrame* frame) {
  // Builds the viewer with all its helpers. A null frame gives a 240x320 layout without cursor,
  // fold or opening pictures. Helpers that could not be made stay null, and the methods test for
  // them before use, so a new helper needs the same tests.
  CMagazineViewer* v = new (std::nothrow) CMagazineViewer();
  if (!v) return nullptr;
  v->Create(frame, 1);
  const int W = frame ? frame->GetScreenWidth() : 240, H = frame ? frame->GetScreenHeight() : 320;
  v->m_box = MagazinePageBox(W, H);
  v->m_nViewHeight = v->m_box.workHeight;
  v->m_pSnapshot = COrvoImage::CreateImage(0, 0, 24);
  v->m_nFontSize = g_screenMetrics.m_nFontReadDefault > 0 ? g_screenMetrics.m_nFontReadDefault : 16;
  v->m_pTextFont = GetCachedFont(v->m_nFontSize, 0, 0, nullptr);
  v->m_pTextView = CTextView::Create(frame, 0);
  if (v->m_pTextView) {
    v->m_pTextView->SetVisible(0);
    v->m_pTextView->SetPosition(v->m_box.x, v->m_box.y);
    v->m_pTextView->SetSize(v->m_box.width, v->m_box.height);
  }
  if (frame) {
    v->m_pCursorImage = frame->LoadImage(u"\\mouse.png");
    for (int i = 0; i < 5; ++i) {
      char16_t name[32];
      host::FormatUtf16(name, 32, u"\\flip\\flip%d.png", 2 * i + 1);
      v->m_flipFrames[i] = frame->LoadImage(name);
    }
    COrvoImage* opening = frame->LoadImage(OpeningPictureName(W, H));
    // The 320x240 screen shows a turned copy of the picture. That copy is the viewer's own, which
    // m_bOwnOpening records for the destructor. The picture that comes straight from the frame is
    // not deleted by the viewer.
    if (opening && W == 320 && H == 240 && v->m_pEngine) {
      COrvoImage* turned = COrvoImage::CreateImage(0, 0, 24);
      if (turned) {
        v->m_pEngine->RotateImageR(opening, turned);
        v->m_pOpeningImage = turned;
        v->m_bOwnOpening = 1;
      }
    } else {
      v->m_pOpeningImage = opening;
    }
  }
  v->m_pZoomView = ZoomPictureView::Create(frame);
  if (v->m_pZoomView) {
    v->m_pZoomView->SetVisible(0);
    v->m_pZoomView->SetPosition(0, 0);
    v->m_pZoomView->SetSize(W, H);
  }
  v->SetPosition(0, 0);
  v->SetSize(W, H);
  v->m_pVideoBar = VideoControlBar::Create(frame);
  // On a page 480 wide the five fold positions become 102, 188, 290, 436 and 470.
  for (int i = 0; i < 5; ++i) v->m_anFoldX[i] = v->m_box.width * kFoldShares[i] / 240;
  v->m_pDocument = new (std::nothrow) CMagazineDocument();
  return v;
}

CMagazineViewer::CMagazineViewer() = default;

// Only what the viewer made itself is deleted. m_pPageImage, m_pHotSpotImage, the cursor and the
// fold frames point at images held elsewhere, either by the members deleted here, by the document
// or by the frame, so deleting them too would free memory twice or take it from its owner.
CMagazineViewer::~CMagazineViewer() {
  if (m_pAudio) {
    m_pAudio->Stop();
    delete m_pAudio;
  }
  delete m_pSwf;
  delete m_pGif;
  delete m_pDocument;
  delete[] m_pPath;
  delete[] m_pVideoBytes;
  if (m_pSnapshot) COrvoImage::DeleteAImage(m_pSnapshot);
  if (m_pStretched) COrvoImage::DeleteAImage(m_pStretched);
  if (m_pColourImage) COrvoImage::DeleteAImage(m_pColourImage);
  if (m_pTileImage) COrvoImage::DeleteAImage(m_pTileImage);
  if (m_pBackImage) COrvoImage::DeleteAImage(m_pBackImage);
  if (m_bOwnOpening && m_pOpeningImage) COrvoImage::DeleteAImage(m_pOpeningImage);
  if (m_pTextFont) ReleaseCachedFont(m_pTextFont);
  delete m_pTextView;
  delete m_pScrollBar;
  delete m_pZoomView;
  delete m_pVideoBar;
}

// Movement up to this many pixels still counts as a tap. The value 5 stands in when the screen
// metrics hold no positive length.
int CMagazineViewer::DragThreshold() const {
  const int t = g_screenMetrics.m_nLen5a;
  return t > 0 ? t : 5;
}

void CMagazineViewer::Repaint() {
  if (m_pHost) m_pHost->RequestRepaint();
}

// Asks for the next frame tick: the frame keeps its timer running while a draw marks the screen changed.
void CMagazineViewer::KeepTicking() {
  if (m_pEngine) UiSetChanged(m_pEngine, 1);
  if (m_pFrame && m_pFrame->IsTimerStopped()) m_pFrame->ResumeTimer();
}

// ---- opening ----

int CMagazineViewer::Open(const char16_t* path, int startPage) {
  // The old path is freed before the new one is copied, so the caller must not pass a pointer to
  // the viewer's own stored path.
  delete[] m_pPath;
  m_pPath = WideCopy(path);
  m_nPageCount = 0;
  // This carries the wanted page into Load, which reads it and then replaces it with the number of
  // the page really shown.
  m_nCurrentPage = startPage > 0 ? startPage : 1;
  Load();
  if (m_nOpenState != 1) return 0;
  GetPageCount();
  KeepTicking();
  Repaint();
  return 1;
}

// A web address counts as reachable without being tried. A device path is checked at each call, so
// a file removed while reading is noticed at the next tap or page jump.
int CMagazineViewer::FileReachable() const { return m_pPath && (IsUrl(m_pPath) || PalPathExists(m_pPath)); }

void CMagazineViewer::SetNativeSize() {
  // Pictures as wide as the screen are laid out as they are; others are scaled into the page box.
  if (m_pPageImage && m_pPageImage->Width() == m_box.workWidth) {
    // Load calls this once, for the page the document opens with. ShowPage and Turn leave the
    // result alone, so this first picture sets how hot spots are mapped on the later pages too.
    m_nNativeWidth = m_box.workWidth;
    m_nNativeHeight = m_box.workHeight;
    m_bScaled = 0;
  } else {
    m_nNativeWidth = m_pPageImage ? m_pPageImage->Width() : 0;
    m_nNativeHeight = m_pPageImage ? m_pPageImage->Height() : 0;
    m_bScaled = 1;
  }
}

// Opens the stored path and shows the wanted page. m_nOpenState goes from 0 to 1 when the document
// is open, or to 2 on failure, when the host gets the error code. m_bReady stays 0 until the end;
// meanwhile page jumps are refused, keys and pen do nothing, and a draw shows the opening picture.
void CMagazineViewer::Load() {
  m_nFlipFrame = m_bForward ? 5 : -1;
  m_nTurnState = 0;
  m_bReady = 0;
  m_nOpenState = 0;
  m_nDelayedText = 0;
  // The text view, scroll bar and offsets of the previous issue go first, before the document they
  // were built from is reset.
  ShowPageText(0, nullptr, 0, 1);
  if (!m_pDocument || !m_pPath || !m_pPath[0] || !FileReachable()) {
    m_nOpenState = 2;
    if (m_pHost) m_pHost->OnViewerError(EMagError_Missing);
    return;
  }
  char16_t folder[PAL_MAX_PATH];
  MagazineStagingFolder(folder, PAL_MAX_PATH);
  m_pDocument->Reset();
  if (!m_pDocument->Open(m_pPath)) {
    m_nOpenState = 2;
    if (m_pHost) m_pHost->OnViewerError(EMagError_Unreadable);
    return;
  }
  m_nOpenState = 1;
  CMagazinePage* page = m_pDocument->GetCurrentPage();
  LoadMedia(page->GetMedia(), 1);
  SetNativeSize();
  const int wanted = m_nCurrentPage;
  m_nCurrentPage = PageNumber(m_pDocument);
  // A start page other than 1 goes through ShowPage, which loads the media, hot spot and sound
  // itself. If the document has no such page, the page it opened with stays. For page 1 the media
  // is already loaded, so only the cursor, hot spot and sound are left to set.
  if (wanted != 1) {
    const uint16_t id = m_pDocument->GetPageId(wanted);
    if (id != kNoMagazinePage) ShowPage(id);
  } else {
    m_nCursorX = m_box.x, m_nCursorY = m_box.y;
    SetHotSpotPicture(page->GetSelectedHotSpot());
    PlayPageOrBackgroundSound();
  }
  ShowPageText(1, nullptr, 0, 0);
  m_bReady = 1;
}

int CMagazineViewer::GetPageCount() {
  if (!m_pDocument || m_nOpenState != 1) return 0;
  // The count is kept once the issue is ready. While m_bReady is 0 it is asked for again at each
  // call, and Open clears it for a new file.
  if (!m_nPageCount || !m_bReady) m_nPageCount = m_pDocument->GetPageCount();
  return m_nPageCount;
}

// Any n below 1 means the first page. The result is 0, with the current page kept, when the issue
// is not ready, the page number is unknown or the file has gone.
int CMagazineViewer::GoToPage(int n) {
  if (!m_pDocument || m_nOpenState != 1 || !m_bReady) return 0;
  const uint16_t id = m_pDocument->GetPageId(n > 0 ? n : 1);
  if (id == kNoMagazinePage) return 0;
  if (!FileReachable()) {
    if (m_pHost) m_pHost->OnViewerError(EMagError_Missing);
    return 0;
  }
  return ShowPage(id);
}

// Jumps to a page without a fold: the flip frame is put at its resting value, 5 after a forward
// turn or -1 after a backward one, so OnDraw does not start folding. The page must be loaded
// before its media, number, hot spot and sound are read from it. A failed load returns 0 with the
// animations already stopped.
int CMagazineViewer::ShowPage(uint16_t id) {
  m_nTurnState = 0;
  StopAnimations();
  m_nFlipFrame = m_bForward ? 5 : -1;
  if (!m_pDocument || !m_pDocument->LoadPage(id)) return 0;
  CMagazinePage* page = m_pDocument->GetCurrentPage();
  m_nCursorX = m_box.x, m_nCursorY = m_box.y;
  LoadMedia(page->GetMedia(), 1);
  m_nCurrentPage = PageNumber(m_pDocument);
  SetHotSpotPicture(page->GetSelectedHotSpot());
  PlayPageOrBackgroundSound();
  ShowPageText(1, nullptr, 0, 0);
  Repaint();
  return 1;
}

// ---- options ----

void CMagazineViewer::SetOption(int option, intptr_t value, intptr_t extra) {
  // What value and extra hold depends on the option: plain numbers for 0 to 2, a picture path or a
  // colour for 4, and SRECT pointers for 5 and 6. The rectangles are copied, so they need to live
  // only for the call.
  switch (option) {
    case 0:
      m_bFlipAnimation = value ? 1 : 0;
      break;
    case 1:
      m_bSound = value ? 1 : 0;
      if (!m_bSound && m_pAudio && m_pAudio->GetState() == EAudio_Playing) {
        m_pAudio->Stop();
        // Going back to idle matters: PlayPageOrBackgroundSound skips the magazine's sound while
        // the state is still ESound_Magazine, so it would stay silent after sound is switched on
        // again.
        m_nSoundState = ESound_Idle;
      }
      break;
    case 2: {
      m_nTextColour = static_cast<uint32_t>(extra);
      const int size = static_cast<int>(value);
      if (size <= 0 || size == m_nFontSize) break;
      // The new font is fetched before the old one is released, so a failure leaves the text with
      // a valid font. Text on show is then laid out again, with begin and end events for the host
      // because its height may change.
      COrvoFont* font = GetCachedFont(size, 0, 0, nullptr);
      if (!font) break;
      if (m_pTextFont) ReleaseCachedFont(m_pTextFont);
      m_pTextFont = font;
      m_nFontSize = size;
      if (IsTextShown()) ShowPageText(1, nullptr, 1, 0);
      break;
    }
    case 3:
      break;
    case 4:
      if (m_pBackImage) {
        COrvoImage::DeleteAImage(m_pBackImage);
        m_pBackImage = nullptr;
      }
      if (value) {
        m_pBackImage = COrvoImage::CreateImage(0, 0, 24);
        // A picture that cannot be loaded is dropped at once, and OnDraw then fills the background
        // with the colour.
        if (m_pBackImage && !COrvoImage::LoadAImage(reinterpret_cast<const char16_t*>(value), m_pBackImage)) {
          COrvoImage::DeleteAImage(m_pBackImage);
          m_pBackImage = nullptr;
        }
      } else {
        m_nBackColour = static_cast<uint32_t>(extra);
      }
      break;
    case 5: {
      const SRECT* back = reinterpret_cast<const SRECT*>(value);
      const SRECT* next = reinterpret_cast<const SRECT*>(extra);
      // A null pointer leaves that zone as it was, so either zone can be set alone.
      if (back) m_prevZone[0] = back->left, m_prevZone[1] = back->top, m_prevZone[2] = back->right, m_prevZone[3] = back->bottom;
      if (next) m_nextZone[0] = next->left, m_nextZone[1] = next->top, m_nextZone[2] = next->right, m_nextZone[3] = next->bottom;
      break;
    }
    case 6: {
      const SRECT* r = reinterpret_cast<const SRECT*>(value);
      // This is the height of the strip under r->bottom: a canvas 800 high with bottom at 780
      // gives 20. ShowPageText reads it, so a change takes effect at the next text layout.
      if (r && m_pEngine) m_nTextMargin = std::max(0, m_pEngine->GetScreenCanvasSize().cy - r->bottom);
      break;
    }
    default:
      break;
  }
}

// ---- media ----

void CMagazineViewer::StopAnimations() {
  if (m_pSwf) m_pSwf->Stop();
  if (m_pGif) m_pGif->Stop();
}

// With load set, the media is decoded or started afresh. With load 0, as OnDraw calls it,
// m_pPageImage is only pointed at the current picture again, because a player may have moved on to
// another frame. The pointer is cleared first, so media that fails leaves no picture rather than
// the previous page's.
void CMagazineViewer::LoadMedia(CMagMediaRef* media, int load) {
  if (load) {
    // The players are reset even when the new page is no animation. Otherwise an old one could go
    // on running, and OnDraw keeps the timer alive as long as one does.
    if (m_pSwf) {
      m_pSwf->Stop();
      m_pSwf->Reset();
    }
    if (m_pGif) m_pGif->Reset();
  }
  m_pPageImage = nullptr;
  if (load) m_bStretchStale = 1;
  if (!media) return;
  switch (media->m_nType) {
    case EMagElem_MediaValue: {
      if (load) {
        // One image of the whole view's size serves all colour pages, so DrawPage shows it without
        // stretching. The engine draws into it only until ResetScreenCanvas; without that call
        // later drawing would miss the screen.
        if (!m_pColourImage) m_pColourImage = COrvoImage::CreateImage(m_box.workWidth, m_box.workHeight, 24);
        if (m_pColourImage && m_pEngine) {
          const uint32_t c = static_cast<CMagColour*>(media)->m_nColour;
          m_pEngine->ChangScreenCanvas(m_pColourImage);
          m_pEngine->DrawFillRect(0, 0, m_pColourImage->Width(), m_pColourImage->Height(), c);
          m_pEngine->ResetScreenCanvas();
        }
      }
      m_pPageImage = m_pColourImage;
      break;
    }
    case EMagElem_PictureRef: {
      CMagPicture* p = static_cast<CMagPictureRef*>(media)->m_pPicture;
      // The picture stays the document's and is only borrowed here. An empty one counts as none.
      m_pPageImage = p && p->m_pImage && p->m_pImage->Width() > 0 ? p->m_pImage : nullptr;
      break;
    }
    case EMagElem_TileRef:
      if (load) {
        if (!m_pTileImage) m_pTileImage = COrvoImage::CreateImage(0, 0, 24);
        // A tile that cannot be decoded is shrunk to nothing, so that the width test below gives
        // no picture instead of the tile decoded for an earlier page.
        if (m_pTileImage && m_pDocument && !m_pDocument->DecodeTile(static_cast<CMagTileRef*>(media), m_pTileImage))
          m_pTileImage->Resize(0, 0, 24);
      }
      m_pPageImage = m_pTileImage && m_pTileImage->Width() > 0 ? m_pTileImage : nullptr;
      break;
    case EMagElem_SwfRef: {
      if (load) {
        if (!m_pSwf) m_pSwf = CreateSwfAnimator(m_pEngine);
        CMagRawData* d = static_cast<CMagDataRef*>(media)->m_pData;
        if (m_pSwf && d && d->m_pData && d->m_nLength > 0 && m_pSwf->Load(d->m_pData, static_cast<uint32_t>(d->m_nLength)))
          m_pSwf->Start();
      }
      if (m_pSwf && m_pSwf->IsLoaded()) m_pPageImage = m_pSwf->GetImage();
      break;
    }
    case EMagElem_GifRef: {
      if (load) {
        if (!m_pGif) m_pGif = CreateGifAnimator(m_pEngine);
        CMagRawData* d = static_cast<CMagDataRef*>(media)->m_pData;
        if (m_pGif && d && d->m_pData && d->m_nLength > 0) {
          // The GIF player takes a file, unlike the SWF player, which reads from memory. The name
          // comes from the data entry's id, so entry 37 is written as 37.gif and two GIFs of one
          // issue do not overwrite each other.
          std::string digits = std::to_string(d->EntryId());
          std::u16string path = StagingPath((std::u16string(digits.begin(), digits.end()) + u".gif").c_str());
          if (WriteWhole(path, d->m_pData, static_cast<uint32_t>(d->m_nLength))) m_pGif->Start(path.c_str());
        }
      }
      if (m_pGif && m_pGif->GetImage() && m_pGif->GetImage()->Width() > 0) m_pPageImage = m_pGif->GetImage();
      break;
    }
    default:
      break;
  }
}

void CMagazineViewer::SetHotSpotPicture(CMagHotSpot* hotSpot) {
  // Null when the hot spot has no picture of its own; DrawHotSpotMarker then shows the moving
  // cursor instead.
  m_pHotSpotImage = hotSpot && hotSpot->HasPicture() ? hotSpot->GetPicture() : nullptr;
}

// ---- hot spots ----

int CMagazineViewer::HotSpotRect(int index, int* l, int* t, int* r, int* b) {
  if (!m_pDocument) return 0;
  CMagazinePage* page = m_pDocument->GetCurrentPage();
  if (index < 0 || index >= page->HotSpotCount()) return 0;
  CMagHotSpot* h = page->GetHotSpot(index, 0);
  if (!h) return 0;
  int left, top, right, bottom;
  h->GetRect(&left, &top, &right, &bottom);
  MapHotSpotRect(left, top, right, bottom, m_box, m_bScaled, m_nNativeWidth, m_nNativeHeight, l, t, r, b);
  // Hot spots move with the page when its text is scrolled.
  *t += m_nScrollOffset;
  *b += m_nScrollOffset;
  return 1;
}

// All four edges count as inside, and where hot spots overlap the one with the lowest index wins.
// The result is -1 when none is hit.
int CMagazineViewer::HotSpotAt(int x, int y) {
  if (!m_pDocument) return -1;
  const int n = m_pDocument->GetCurrentPage()->HotSpotCount();
  for (int i = 0; i < n; ++i) {
    int l, t, r, b;
    if (HotSpotRect(i, &l, &t, &r, &b) && x >= l && x <= r && y >= t && y <= b) return i;
  }
  return -1;
}

// Returns 1 whenever a hot spot is hit, even if its action does nothing, so OnPen does not also
// take the tap for a page turn.
int CMagazineViewer::HitHotSpots(int x, int y) {
  const int i = HotSpotAt(x, y);
  if (i < 0) return 0;
  CMagHotSpot* h = m_pDocument->GetCurrentPage()->GetHotSpot(i, 1);
  SetHotSpotPicture(h);
  if (h && m_nTurnState != 2) PerformAction(h->GetAction(), h);
  return 1;
}

void CMagazineViewer::PerformAction(int code, CMagHotSpot* h) {
  if (!h || !h->HasTarget()) return;
  CMagazineElement* target = h->GetTarget();
  switch (code) {
    case EHotSpot_Text:
      ShowPageText(1, h, 0, 0);
      BringTextIntoView();
      break;
    case EHotSpot_Zoom:
      ZoomPicture(h, target);
      break;
    case EHotSpot_Video:
      PlayVideo(h, target);
      break;
    case 8011: case 8012: case 8022:
      // Clearing the flag makes OnPen swallow a pen-up that arrives without a pen-down of its own
      // after the action.
      m_bPenDownSeen = 0;
      break;
    case EHotSpot_Load:
      target->Load(m_pDocument);
      m_bPenDownSeen = 0;
      break;
    case EHotSpot_Jump: {
      m_bPenDownSeen = 0;
      const uint16_t type = target->EntryType();
      // Only these two types are page links. The test has to come before the cast, and the link is
      // loaded before its page id is read.
      if (type != EMagElem_PageLink && type != EMagElem_PageLinkValue) break;
      target->Load(m_pDocument);
      m_bOverlay = 0;
      ShowPage(static_cast<CMagPageLink*>(target)->PageId());
      break;
    }
    default:
      break;
  }
}

void CMagazineViewer::DrawHotSpotMarker() {
  // Shown also under page text: hot spots answer taps while it shows.
  if (!m_pEngine || !m_pDocument || m_nTurnState == 2) return;
  CMagazinePage* page = m_pDocument->GetCurrentPage();
  if (!page->HasHotSpots()) return;
  int l, t, r, b;
  if (!HotSpotRect(page->m_nSelected, &l, &t, &r, &b)) return;
  if (m_pHotSpotImage) {
    m_pEngine->DrawTransImage(l, t, m_pHotSpotImage, 0);
    return;
  }
  if (!m_pCursorImage) return;
  // The cursor aims at the middle of a hot spot on a scaled page and at its top left corner
  // otherwise.
  const int tx = m_bScaled ? (l + r) / 2 : l, ty = m_bScaled ? (t + b) / 2 : t;
  auto step = [](int from, int to) {
    if (from == to) return from;
    // Each draw covers half of the remaining way, and at least one pixel so that the cursor
    // arrives: from 0 to 10 it passes 5, 7, 8 and 9. Ticks are requested until it gets there.
    int d = (to - from) >> 1;
    if (d == 0) d = to > from ? 1 : -1;
    return from + d;
  };
  m_nCursorX = step(m_nCursorX, tx);
  m_nCursorY = step(m_nCursorY, ty);
  m_pEngine->DrawTransImage(m_nCursorX, m_nCursorY, m_pCursorImage, m_nCursorAlpha);
  if (m_nCursorX != tx || m_nCursorY != ty) KeepTicking();
}

// ---- page text ----

int CMagazineViewer::IsTextShown() const { return m_pTextView && m_pTextView->IsVisible(); }

// Returns 1 only when text was really put on show. The text is loaded from the document the first
// time it is needed. An element of another type, or an empty text, gives 0 and leaves the text
// view hidden.
int CMagazineViewer::ShowHotSpotText(CMagHotSpot* h, CMagazineElement* target, int width) {
  if (!target || !m_pTextView) return 0;
  const uint16_t type = target->EntryType();
  const bool isText = type == EMagElem_TextLocal || type == EMagElem_TextLocalZ || type == EMagElem_TextUtf16 ||
                      type == EMagElem_TextUtf16Z || type == EMagElem_TextUtf8 || type == EMagElem_TextUtf8Z ||
                      type == EMagElem_TextLocal2 || type == EMagElem_TextLocal2Z;
  if (!isText) return 0;
  CMagText* text = static_cast<CMagText*>(target);
  if (!text->GetText()) text->Load(m_pDocument);
  if (!text->GetText() || !text->GetText()[0]) return 0;
  m_pTextView->SetFrameColors(0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
  m_pTextView->SetText(text->GetText(), m_pTextFont, m_nTextColour, width);
  m_pTextView->SetVisible(1);
  PlayBackgroundSound(h ? h->m_pSound : nullptr, ESound_HotSpot);
  return 1;
}

// Everything is taken down first, so hiding, a page without text and a failed text all end alike:
// no scroll bar, no offset, text view hidden. Without a given hot spot the first one with the text
// action is used. Once the begin event has gone out, each way out sends the end event.
void CMagazineViewer::ShowPageText(int show, CMagHotSpot* h, int notify, int hide) {
  delete m_pScrollBar;
  m_pScrollBar = nullptr;
  m_nScrollBarShow = 0;
  m_nContentHeight = m_nTextLeft = m_nScrollOffset = m_nTextRight = m_nTextGap = 0;
  m_nViewHeight = m_box.workHeight;
  if (m_pTextView) m_pTextView->SetVisible(0);
  if (hide || !show || !m_pDocument || m_nOpenState != 1) return;
  CMagazinePage* page = m_pDocument->GetCurrentPage();
  if (!h) {
    for (int i = 0; i < page->HotSpotCount() && !h; ++i) {
      CMagHotSpot* c = page->GetHotSpot(i, 0);
      if (c && c->GetAction() == EHotSpot_Text) h = c;
    }
    if (!h) return;
  }
  if (notify && m_pHost) m_pHost->OnViewerEvent(EMagEvent_RelayoutBegin);
  if (!ShowHotSpotText(h, h->GetTarget(), m_box.width)) {
    if (notify && m_pHost) m_pHost->OnViewerEvent(EMagEvent_RelayoutEnd);
    return;
  }
  const int e = m_pTextView->GetTextHeight();
  // When the page ends inside the page counter's strip at the bottom of the view (no whole line
  // would show above it), the text starts at the bottom of the view instead of under the counter;
  // it is brought up by moving the page.
  const int viewBottom = m_box.y + m_box.workHeight, pageBottom = m_box.y + m_box.height;
  const int line = m_pTextFont ? UiFontHeight(m_pTextFont) : 0;
  // With a view 480 high, the page ending at 426, a 20-pixel line and a 40-pixel strip, 446 lies
  // beyond 440, so the text starts 54 pixels lower, at 480.
  if (m_nTextMargin > 0 && pageBottom < viewBottom && pageBottom + line > viewBottom - m_nTextMargin)
    m_nTextGap = viewBottom - pageBottom;
  m_pTextView->SetPosition(m_box.x, TextTop());
  m_pTextView->SetSize(m_box.width, e);
  // Text that runs past the view gets room below it, so that it can be moved up past the page number
  // at the bottom of the view.
  m_nContentHeight = m_nTextMargin + m_box.height + m_nTextGap + e;
  // In an 800 high view, a 640 page, 300 of text and a 20 strip make 960. That is too tall, so 800
  // / 6 = 133 is added, giving 1093 and a scroll range of 293.
  if (m_nContentHeight > m_box.workHeight) m_nContentHeight += m_box.workHeight / 6;
  m_nTextLeft = m_box.x;
  m_nTextRight = m_box.x + m_box.width;
  m_nViewHeight = m_box.workHeight;
  if (m_nContentHeight > m_nViewHeight) {
    // The bar exists only when there is something to scroll, which TapTurn relies on. It stays
    // hidden until m_nScrollBarShow is above 0.
    m_pScrollBar = CScrollBar::Create(m_pFrame);
    if (m_pScrollBar) {
      m_pScrollBar->SetVisible(0);
      m_pScrollBar->SetCanFocus(0);
      m_pScrollBar->SetPosition(m_nTextRight - m_pScrollBar->GetWidth(), 0);
      m_pScrollBar->SetHeight(m_nViewHeight);
      m_pScrollBar->SetRange(0, m_nContentHeight - m_nViewHeight, 0);
      m_pScrollBar->SetPageSize(m_nViewHeight);
    }
  }
  if (notify && m_pHost) m_pHost->OnViewerEvent(EMagEvent_RelayoutEnd);
}

// The text starts below the page: when that is below the view, the page moves up until the text's
// first lines show in the lower half of the view (as far as the text and the room below it allow).
void CMagazineViewer::BringTextIntoView() {
  if (!IsTextShown() || m_nContentHeight <= m_nViewHeight) return;
  const int textTop = TextTop() + m_nScrollOffset;
  const int wanted = m_nViewHeight / 2;
  if (textTop <= wanted) return;
  // With a view 800 high and text starting at 640, the page is moved by 400 - 640 = -240.
  // ScrollText stops earlier if the content ends, and the bar is shown for two draws.
  if (ScrollText(wanted - textTop)) m_nScrollBarShow = 2;
  Repaint();
}

// The offset runs from 0 down to view height minus content height. With 800 and 1093 the lowest is
// -293, so a move of -400 from the top ends there. The result is 0 when nothing moved, which
// TapTurn takes as the sign to turn the page.
int CMagazineViewer::ScrollText(int delta) {
  const int lowest = std::min(0, m_nViewHeight - m_nContentHeight);
  const int next = std::max(lowest, std::min(0, m_nScrollOffset + delta));
  if (next == m_nScrollOffset) return 0;
  m_nScrollOffset = next;
  if (m_pScrollBar) m_pScrollBar->SetPos(-m_nScrollOffset);
  return 1;
}

// ---- sound ----

CAudioProxy* CMagazineViewer::Audio() {
  if (!m_pAudio) m_pAudio = g_audioFactory ? g_audioFactory() : CAudioProxy::Create();
  return m_pAudio;
}

// Plays a sound of the document, with argument as the sound state to take on once it runs. If any
// step fails the state stays idle.
void CMagazineViewer::PlayBackgroundSound(CMagSoundRef* sound, int argument) {
  if (!m_bSound) return;
  m_nSoundState = ESound_Idle;
  if (!sound) return;
  // m_bIdle is 0 from the start of a page turn until the page is drawn without a fold. A sound
  // asked for in between is only remembered, and OnDraw starts it later. The pointer is borrowed
  // from the document.
  if (!m_bIdle) {
    m_nSoundState = ESound_Deferred;
    m_pDeferredSound = sound;
    m_nDeferredArgument = argument;
    return;
  }
  m_pDeferredSound = nullptr;
  m_bTurnSoundPlaying = 0;
  CAudioProxy* audio = Audio();
  if (!audio) return;
  // The player lets go of the file before it is written again.
  if (audio->GetState() == EAudio_Playing) audio->Stop();
  uint8_t* bytes = nullptr;
  const uint32_t n = sound->m_pSoundData ? sound->m_pSoundData->ReadRaw(&bytes) : 0;
  // All document sounds share this one staging file, so each new sound overwrites the last.
  const std::u16string path = StagingPath(u"_book.mp3");
  const int written = WriteWhole(path, bytes, n);
  delete[] bytes;
  if (!written) return;
  audio->OpenAndPlay(path.c_str(), sound->m_nLoop, static_cast<int>(sound->m_nStartDelay), 0, 0);
  m_nSoundState = argument;
}

void CMagazineViewer::PlayPageTurnSound() {
  // Cleared even when no turn sound can be played, so that the new page's sound still waits for
  // the fold to finish.
  m_bIdle = 0;
  if (!m_bSound) return;
  const std::u16string path = PageTurnSoundPath();
  if (path.empty() || !PalPathExists(path.c_str())) return;
  CAudioProxy* audio = Audio();
  if (!audio) return;
  if (audio->GetState() == EAudio_Playing) audio->Stop();
  audio->OpenAndPlay(path.c_str(), 0, 0, 0, 0);
  m_nSoundState = ESound_PageTurn;
  m_bTurnSoundPlaying = 1;
}

void CMagazineViewer::PlayPageOrBackgroundSound() {
  if (!m_pDocument) return;
  if (CMagSoundRef* own = m_pDocument->GetCurrentPage()->GetSound()) {
    PlayBackgroundSound(own, ESound_Page);
  } else if (m_nSoundState != ESound_Magazine) {
    PlayBackgroundSound(m_pDocument->GetBackgroundSound(), ESound_Magazine);
  }
}

// ---- turning ----

void CMagazineViewer::TurnPage(int back) {
  if (back) {
    if (m_nCurrentPage == 0) {
      if (m_pHost) m_pHost->OnViewerEvent(EMagEvent_NoPageNumber);
    } else {
      PreviousPage();
    }
  } else if (m_nCurrentPage == GetPageCount()) {
    if (m_pHost) m_pHost->OnViewerEvent(EMagEvent_LastPage);
  } else {
    NextPage();
  }
}

void CMagazineViewer::PreviousPage() { Turn(1); }
void CMagazineViewer::NextPage() { Turn(0); }

// Keeps the old page's look for the fold. With text on show, the screen itself is copied over the
// full view height, since page, text and scroll position are then already combined there.
void CMagazineViewer::TakeSnapshot() {
  if (!m_pPageImage || !m_pSnapshot || !m_pEngine) return;
  if (IsTextShown()) {
    m_pEngine->CopyScreenImage(m_box.x, 0, m_box.width, m_box.workHeight, m_pSnapshot);
    return;
  }
  // The page as it is drawn: stretched into the box when it is not laid out at screen size.
  if (m_pPageImage->Width() != m_box.width || m_pPageImage->Height() != m_box.height) {
    StretchTo(m_pEngine, m_pPageImage, m_pSnapshot, m_box.width, m_box.height);
  } else {
    m_pEngine->CopyImage(m_pPageImage, m_pSnapshot);
  }
}

void CMagazineViewer::Turn(int back) {
  if (!m_pDocument || m_nOpenState != 1) return;
  StopAnimations();
  CMagazinePage* page = m_pDocument->GetCurrentPage();
  // At either end nothing turns: the state becomes 1 at the first page or 2 at the last, and the
  // flip frame goes to rest. In state 2 hot spots stop acting and their marker is not drawn.
  if (back ? page->IsFirstPage() : page->IsLastPage()) {
    m_nTurnState = back ? 1 : 2;
    m_nFlipFrame = back ? -1 : 5;
    if (!back) m_bForward = 1;
    return;
  }
  PlayPageTurnSound();
  // This has to come before the document moves on, while m_pPageImage and the screen still show
  // the page being left.
  TakeSnapshot();
  m_nTurnState = 3;
  CMagazinePage* next = back ? m_pDocument->PreviousPage() : m_pDocument->NextPage();
  if (next) {
    m_nCursorX = m_box.x, m_nCursorY = m_box.y;
    m_nCursorAlpha = 0;
    LoadMedia(next->GetMedia(), 1);
    m_bForward = back ? 0 : 1;
    // A backward fold starts at frame 4 and counts down, a forward one starts at 0. A new page
    // without a picture gets -1, which means no fold.
    m_nFlipFrame = m_pPageImage ? (back ? 4 : 0) : -1;
  } else {
    m_pPageImage = nullptr;
    m_nFlipFrame = -1;
  }
  if (next) m_nCurrentPage = PageNumber(m_pDocument);
  else m_nCurrentPage += back ? -1 : 1;
  SetHotSpotPicture(m_pDocument->GetCurrentPage()->GetSelectedHotSpot());
  PlayPageOrBackgroundSound();
  // Worked out before the next line puts the frame to rest. During a fold the text stays hidden,
  // and FlipStep arranges for it to come back afterwards.
  const bool flipping = m_bFlipAnimation && m_nFlipFrame >= 0 && m_nFlipFrame <= 4;
  if (!m_bFlipAnimation) m_nFlipFrame = m_bForward ? 5 : -1;
  if (flipping) ShowPageText(0, nullptr, 0, 1);
  else ShowPageText(1, nullptr, 0, 0);
  Repaint();
}

// Draws one frame of the fold and moves to the next. The frame must be 0 to 4, as it indexes the
// fold tables; OnDraw checks that. The new page goes down first, then the folded old page over it,
// then the frame's picture on top.
void CMagazineViewer::FlipStep() {
  const int f = m_nFlipFrame;
  if (m_pSnapshot && m_pEngine && m_pSnapshot->Width() > 0) {
    if (m_bForward) m_pEngine->FlipPageRight(m_pSnapshot, m_anFoldX[f], kFoldAngles[f], m_box.width, m_box.height);
    else m_pEngine->FlipPageRight2(m_pSnapshot, m_anFoldX[f], kFoldAngles[f], m_box.width, m_box.height);
    DrawPage(1);
    m_pEngine->DrawTransImage(m_box.x, m_box.y, m_pSnapshot, 0);
    if (m_flipFrames[f]) m_pEngine->DrawTransImage(m_box.x, m_box.y, m_flipFrames[f], 0);
  } else {
    DrawPage(1);
  }
  m_nFlipFrame += m_bForward ? 1 : -1;
  if (m_nFlipFrame > 4 || m_nFlipFrame < 0) {
    m_nFlipFrame = m_bForward ? 5 : -1;
    // The text returns two draws later: the next draw counts down to 1 and asks for another tick,
    // and the one after reaches 0 and lays the text out.
    m_nDelayedText = 2;
  }
  KeepTicking();
}

// ---- drawing ----

void CMagazineViewer::DrawPage(int inFlip) {
  if (!m_pEngine || m_nOpenState != 1) return;
  if (m_pPageImage && m_pPageImage->Width() > 0) {
    if (m_nTurnState == 2) {
      m_pEngine->DrawBitBlt(m_box.x, m_box.y, m_pPageImage);
    } else {
      COrvoImage* shown = m_pPageImage;
      // A picture as wide or as high as the view, or exactly the size of the page box, is drawn as
      // it is. A 240x320 picture on a 480x800 screen is stretched to 480x640.
      if (shown->Width() != m_box.workWidth && shown->Height() != m_box.workHeight &&
          (shown->Width() != m_box.width || shown->Height() != m_box.height)) {
        if (!m_pStretched) m_pStretched = COrvoImage::CreateImage(0, 0, 24);
        if (m_pStretched) {
          // Stretched again only when the picture changed (moving pictures change at every frame).
          const bool moving = (m_pSwf && shown == m_pSwf->GetImage()) || (m_pGif && shown == m_pGif->GetImage());
          if (m_bStretchStale || moving || m_pStretchSource != shown) {
            StretchTo(m_pEngine, shown, m_pStretched, m_box.width, m_box.height);
            m_pStretchSource = shown;
            m_bStretchStale = 0;
          }
          shown = m_pStretched;
        }
      }
      // A picture larger than the view is not drawn at all. The host is told at each draw, so its
      // handler must cope with repeats.
      if (shown->Width() > m_box.workWidth || shown->Height() > m_box.workHeight) {
        if (m_pHost) m_pHost->OnViewerError(EMagError_TooLarge);
      } else {
        m_pEngine->DrawBitBlt(m_box.x, m_box.y + m_nScrollOffset, shown);
        if (!inFlip && IsTextShown()) {
          // The text view is placed anew at every draw so that it moves with the page. The white
          // fill comes before Paint because it would otherwise cover the text.
          m_pTextView->SetPosition(m_box.x, TextTop() + m_nScrollOffset);
          m_pEngine->DrawFillRect(m_box.x, TextTop() + m_nScrollOffset, m_box.x + m_box.width,
                                  TextTop() + m_nScrollOffset + m_pTextView->GetHeight(), 0xFFFFFF);
          m_pTextView->Paint();
        }
      }
    }
  }
  if (!inFlip) DrawHotSpotMarker();
}

void CMagazineViewer::OnDraw() {
  if (!m_pEngine) return;
  const int W = m_box.workWidth, H = m_box.workHeight;
  if (m_pBackImage) m_pEngine->DrawBitBlt(0, 0, m_pBackImage);
  else m_pEngine->DrawFillRect(0, 0, m_nWidth, m_nHeight, m_nBackColour);
  // This runs before anything is drawn, so text that becomes due is part of the same draw.
  if (m_nDelayedText > 0) {
    if (--m_nDelayedText == 0) ShowPageText(1, nullptr, 0, 0);
    else KeepTicking();
  }
  // The cursor's alpha swings between 0 and 50 and turns round at each end. It advances once per
  // draw, so its speed follows the timer.
  m_nCursorAlpha += m_nCursorStep;
  if (m_nCursorAlpha >= 50) m_nCursorAlpha = 50, m_nCursorStep = -10;
  if (m_nCursorAlpha <= 0) m_nCursorAlpha = 0, m_nCursorStep = 10;
  if (m_bReady) {
    if (m_pDocument) LoadMedia(m_pDocument->GetCurrentPage()->GetMedia(), 0);
    if ((m_pSwf && m_pSwf->IsRunning()) || (m_pGif && m_pGif->IsRunning())) KeepTicking();
    m_pEngine->PushAndSetClip(SRECT(0, 0, W, H));
    if (m_pVideoBar && (m_pVideoBar->DisplayState() == 1 || m_pVideoBar->DisplayState() == 2)) {
      m_pVideoBar->Paint();
    } else if (m_nFlipFrame >= 0 && m_nFlipFrame <= 4 && m_bFlipAnimation) {
      FlipStep();
    } else {
      // The fold is over, so sounds may start again. This must be set before the deferred sound is
      // played, or PlayBackgroundSound would only put it off once more.
      m_bIdle = 1;
      m_nFlipFrame = m_bForward ? 5 : -1;
      DrawPage(0);
      if (m_nSoundState == ESound_Deferred && m_pDeferredSound &&
          (!m_bTurnSoundPlaying || !m_pAudio || m_pAudio->GetState() != EAudio_Playing))
        PlayBackgroundSound(m_pDeferredSound, m_nDeferredArgument);
    }
    if (m_pScrollBar && m_nScrollBarShow > 0) {
      m_pScrollBar->SetVisible(1);
      m_pScrollBar->Paint();
      // A value of 2 shows the bar for two draws. The 1000 set while dragging is not counted down
      // and holds the bar until the pen goes up.
      if (m_nScrollBarShow < 1000) --m_nScrollBarShow;
      KeepTicking();
    } else if (m_pScrollBar) {
      m_pScrollBar->SetVisible(0);
    }
    m_pEngine->PopClip();
  } else {
    m_pEngine->DrawFillRect(0, 0, W, H, 0);
    if (m_pOpeningImage && m_pOpeningImage->Width() > 0) m_pEngine->DrawTransImage(m_box.x, m_box.y, m_pOpeningImage, 0);
  }
  // The page-turn sound has ended: the page's own sound, else the magazine's, takes over.
  if ((m_nSoundState == ESound_PageTurn || m_nSoundState == ESound_Deferred) && m_bTurnSoundPlaying && m_pAudio &&
      m_pAudio->GetState() == EAudio_Ended && m_bIdle) {
    m_bTurnSoundPlaying = 0;
    m_pDeferredSound = nullptr;
    m_nSoundState = ESound_Idle;
    PlayPageOrBackgroundSound();
  }
  // Display state 4 means the video bar is closed. The overlay flag goes with it, because OnPen
  // refuses pen-downs on the page while it is set.
  if (m_bVideo && (!m_pVideoBar || m_pVideoBar->DisplayState() == 4)) {
    m_bVideo = 0;
    m_bOverlay = 0;
  }
  // Painted last, outside the clip, so it lies over the page, the scroll bar and the opening
  // picture.
  if (m_pZoomView && m_pZoomView->IsVisible()) {
    m_pZoomView->Paint();
    KeepTicking();
  }
}

// ---- input ----

void CMagazineViewer::CloseOverlay() {
  if (m_pZoomView && m_pZoomView->IsVisible()) m_pZoomView->SetVisible(0);
  m_bOverlay = 0;
  m_bVideo = 0;
  Repaint();
}

int CMagazineViewer::OnKey(int key, int action) {
  // The zoomed picture takes every key first, then an open video bar, then the page. Keys the zoom
  // view does not use still count as handled, so they cannot turn a page behind it.
  if (m_pZoomView && m_pZoomView->IsVisible()) {
    if (action == EKeyAction_Release && (key == EUiKey_PageDown || key == EUiKey_Back || key == EUiKey_Select)) {
      CloseOverlay();
      return EResult_Handled;
    }
    m_pZoomView->OnKey(key, action);
    Repaint();
    return EResult_Handled;
  }
  if (m_pVideoBar && m_pVideoBar->DisplayState() != 4) {
    const int result = m_pVideoBar->OnKey(key, action);
    VideoBarInput();
    return result;
  }
  if (action != EKeyAction_Release || !m_bReady) return 0;
  if (key == EUiKey_Left || key == EUiKey_Right) {
    TurnPage(key == EUiKey_Left);
    return EResult_Handled;
  }
  if (key == EUiKey_Up || key == EUiKey_Down) {
    // Up and Down move the text by half a view. The screen is repainted even at the end of the
    // text, where ScrollText changes nothing.
    if (ScrollText(key == EUiKey_Up ? m_nViewHeight / 2 : -m_nViewHeight / 2)) m_nScrollBarShow = 2;
    Repaint();
    return EResult_Handled;
  }
  return 0;
}

void CMagazineViewer::VideoBarInput() {
  // Closed by a key or a tap: the page takes input again at once, not only after the next draw.
  if (m_bVideo && m_pVideoBar && m_pVideoBar->DisplayState() == 4) {
    m_bVideo = 0;
    m_bOverlay = 0;
  }
  Repaint();
}

// Without a scroll bar the tap turns the page. With a hidden bar it first moves the text by one
// view and turns only when the text is already at that end. If the bar was showing, the tap does
// no more than hide it, which OnPen has already done.
int CMagazineViewer::TapTurn(int back, int barWasShown) {
  if (!m_pScrollBar) {
    TurnPage(back);
  } else if (!barWasShown) {
    if (ScrollText(back ? m_nViewHeight : -m_nViewHeight)) m_nScrollBarShow = 2;
    else TurnPage(back);
  }
  return EResult_Handled;
}

int CMagazineViewer::OnPen(int action, int x, int y) {
  if (action != EPenAction_Down && action != EPenAction_Move && action != EPenAction_Up) return 0;
  if (m_pZoomView && m_pZoomView->IsVisible()) {
    // A tap closes the zoomed picture; a drag moves it.
    if (action == EPenAction_Down) m_nStartX = x, m_nStartY = y;
    const int t = DragThreshold();
    if (action == EPenAction_Up && std::abs(x - m_nStartX) <= t && std::abs(y - m_nStartY) <= t) CloseOverlay();
    else m_pZoomView->OnPen(action, x, y);
    Repaint();
    return EResult_Handled;
  }
  if (m_pVideoBar && (m_pVideoBar->DisplayState() == 1 || m_pVideoBar->DisplayState() == 2)) {
    // The video bar covers the page: its buttons take the taps.
    m_pVideoBar->OnPen(action, x, y);
    VideoBarInput();
    return EResult_Handled;
  }
  // Pen events during a fold, or before the issue is ready, are reported as handled but otherwise
  // ignored, so a turn cannot be started on top of another.
  if ((m_nFlipFrame >= 0 && m_nFlipFrame <= 4) || !m_bReady) return EResult_Handled;
  if (action == EPenAction_Down) {
    m_bPenDownSeen = 1;
    if (m_bOverlay || !FileReachable()) return 0;
    // Pressing a hot spot on a page without text starts no tracking, so the release acts on it at
    // once. With text on show tracking starts anyway, because the same press may become a scroll.
    if (!IsTextShown() && HotSpotAt(x, y) >= 0) return EResult_Handled;
    m_bTracking = 1;
    m_nStartX = m_nLastX = x;
    m_nStartY = m_nLastY = y;
    return EResult_Handled;
  }
  if (action == EPenAction_Move) {
    if (m_bOverlay || !m_bTracking) return EResult_Handled;
    const int dx = x - m_nLastX, dy = y - m_nLastY;
    if (std::abs(dy) > std::abs(dx) && std::abs(dy) > DragThreshold()) {
      if (m_pScrollBar) m_nScrollBarShow = 1000;
      ScrollText(dy);
      // The last point moves on only when a scroll was made, so slow, small movements add up until
      // they pass the threshold.
      m_nLastX = x;
      m_nLastY = y;
      Repaint();
    }
    return EResult_Handled;
  }
  // Up.
  const int wasTracking = m_bTracking;
  m_bTracking = 0;
  if (!wasTracking && HitHotSpots(x, y)) {
    Repaint();
    return EResult_Handled;
  }
  // Remembered before the reset, because both the hot spot test and TapTurn need to know whether
  // this tap was the one that hid the bar.
  const int barWasShown = m_nScrollBarShow > 0;
  m_nScrollBarShow = 0;
  if (!m_bPenDownSeen) {
    m_bPenDownSeen = 1;
    return EResult_Handled;
  }
  if (!FileReachable()) return 0;
  if (wasTracking && !m_bOverlay) {
    const int dx = x - m_nStartX, dy = y - m_nStartY;
    const int t = DragThreshold();
    // A tap on a hot spot acts also while the page text shows (the text is shown on most pages).
    if (std::abs(dx) <= t && std::abs(dy) <= t && !barWasShown && HitHotSpots(x, y)) {
      Repaint();
      return EResult_Handled;
    }
    // A mainly sideways drag of more than a quarter of the view turns the page, so over 120 pixels
    // on a 480 wide screen. Dragging to the right goes back.
    if (std::abs(dx) > std::abs(dy) && std::abs(dx) > m_box.workWidth / 4) {
      TurnPage(dx > 0);
    } else if (std::abs(dx) <= t && std::abs(dy) <= t) {
      // The right and bottom edges lie outside, so zones that share an edge do not overlap there.
      // The previous-page zone is tested first and wins any overlap.
      auto in = [x, y](const int* z) { return x >= z[0] && x < z[2] && y >= z[1] && y < z[3]; };
      if (in(m_prevZone)) TapTurn(1, barWasShown);
      else if (in(m_nextZone)) TapTurn(0, barWasShown);
    }
  }
  Repaint();
  return EResult_Handled;
}

// ---- zoom and video ----

void CMagazineViewer::ZoomPicture(CMagHotSpot* h, CMagazineElement* target) {
  if (!m_pZoomView || !target) return;
  uint8_t* bytes = nullptr;
  const uint32_t n = target->ReadRaw(&bytes);
  m_pZoomView->LoadPicture(bytes, n);
  // The bytes are freed straight after loading, so the zoom view must not keep this pointer.
  delete[] bytes;
  m_pZoomView->SetVisible(1);
  m_bOverlay = 1;
  PlayBackgroundSound(h ? h->m_pSound : nullptr, ESound_HotSpot);
}

void CMagazineViewer::PlayVideo(CMagHotSpot*, CMagazineElement* target) {
  delete[] m_pVideoBytes;
  // Set to null so that no freed pointer is left if there is no target. The new bytes stay with
  // the viewer until the next video or its destructor.
  m_pVideoBytes = nullptr;
  m_nVideoLength = target ? target->ReadRaw(&m_pVideoBytes) : 0;
  const int started = VideoControlBar::StageVideo(m_pVideoBytes, m_nVideoLength);
  // Both flags are set even if the video did not start. OnDraw clears them when there is no video
  // bar or the bar reports that it is closed.
  m_bVideo = 1;
  m_bOverlay = 1;
  if (m_pVideoBar && m_nVideoLength > 0) m_pVideoBar->ShowForStaged(started);
  if (!started && m_pHost) m_pHost->OnViewerEvent(EMagEvent_VideoUnavailable);
}

// ---- the module ----

namespace {
CAppFrame* g_moduleFrame = nullptr;
IMagazineHost* g_moduleHost = nullptr;
}  // namespace

int CreateMagazineModule(tagMagazineModule** out) {
  if (!out) return 0;
  *out = new (std::nothrow) tagMagazineModule{0, 0, nullptr};
  return *out ? 1 : 0;
}

void RegisterMagazineHost(CAppFrame* frame, IMagazineHost* host) {
  // The frame must be registered before InitMagazineModule runs, since that call fails without
  // one.
  g_moduleFrame = frame;
  g_moduleHost = host;
}

// Returns 0 on success and -1 on failure. When no viewer can be made the host gets
// OnModuleDestroyed. On success OnModuleReady is called with the viewer already in the handle, but
// before the state becomes 1.
int InitMagazineModule(tagMagazineModule* handle, IMagazineHost* host, int, int) {
  if (!handle) return -1;
  CMagazineViewer* viewer = g_moduleFrame ? CMagazineViewer::CreateMagazineViewer(g_moduleFrame) : nullptr;
  if (!viewer) {
    if (host) host->OnModuleDestroyed();
    return -1;
  }
  viewer->SetHost(host);
  handle->viewer = viewer;
  if (host) host->OnModuleReady();
  handle->state = 1;
  return 0;
}

int SendMagazinePenEvent(tagMagazineModule* handle, const tagMagazinePen& pen) {
  if (!handle || !handle->viewer) return 0;
  // Any kind other than up or move is passed on as a pen-down.
  const int action = pen.kind == EMagPen_Up ? EPenAction_Up : pen.kind == EMagPen_Move ? EPenAction_Move
                                                                                       : EPenAction_Down;
  return handle->viewer->OnPen(action, pen.x, pen.y) == EResult_Handled ? 1 : 0;
}

// Three results are possible: 0 without a viewer, -1 when the file could not be opened, and 1 on
// success. A caller must not test for non-zero alone.
int OpenMagazineFile(tagMagazineModule* handle, const char16_t* path, int startPage) {
  if (!handle || !handle->viewer) return 0;
  if (!handle->viewer->Open(path, startPage)) return -1;
  handle->state = 2;
  return 1;
}

int GetMagazineCurrentPage(tagMagazineModule* handle) {
  return handle && handle->viewer ? handle->viewer->GetCurrentPage() : 0;
}

int GetMagazinePageCount(tagMagazineModule* handle) {
  return handle && handle->viewer ? handle->viewer->GetPageCount() : 0;
}

int GoToMagazinePage(tagMagazineModule* handle, int n) {
  return handle && handle->viewer ? handle->viewer->GoToPage(n > 0 ? n : 1) : 0;
}

int GetMagazineViewerState(tagMagazineModule* handle) {
  // Gives 1 only while an open issue has an overlay, meaning a zoomed picture or a video, over the
  // page.
  return handle && handle->viewer && handle->state == 2 && handle->viewer->HasOverlay() ? 1 : 0;
}

void SetMagazineViewerOption(tagMagazineModule* handle, int option, intptr_t value, intptr_t extra) {
  if (handle && handle->viewer) handle->viewer->SetOption(option, value, extra);
}

// The viewer is a widget and goes through DeleteWidgetObject before the handle that holds it is
// freed. The caller's pointer is invalid afterwards; a null handle is accepted.
void DestroyMagazineModule(tagMagazineModule* handle) {
  if (!handle) return;
  if (handle->viewer) DeleteWidgetObject(handle->viewer);
  delete handle;
}
