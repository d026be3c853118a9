// The zoom view and the video bar of the magazine viewer.
#include "pages/magazine/zoom_picture_view.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "gfx/orvo_font.h"
#include "gfx/orvo_gfx_engine.h"
#include "gfx/orvo_image.h"
#include "magazine/magazine_document.h"
#include "platform/pal.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/frame_events.h"

namespace {
// Pixels the picture moves for each draw while an arrow key is held.
constexpr int kPanStep = 5;
// Fade values count transparency: 0 draws the image solid and 255 hides it. From 50 in steps of
// 20, a draw uses 70, then 90, up to 250, and the eleventh is capped at 255 and draws no
// thumbnail.
constexpr int kMovingFade = 50;
constexpr int kFadeStep = 20;
}  // namespace

// ---- ZoomPictureView ----

ZoomPictureView* ZoomPictureView::Create(CAppFrame* frame) {
  // A failed allocation gives null. The two images start empty and are filled by LoadPicture; the
  // other methods check them for null.
  ZoomPictureView* view = new (std::nothrow) ZoomPictureView();
  if (!view) return nullptr;
  view->CWidget::Create(frame, 1);
  view->m_pPicture = COrvoImage::CreateImage(0, 0, 24);
  view->m_pThumbnail = COrvoImage::CreateImage(0, 0, 24);
  return view;
}

ZoomPictureView::ZoomPictureView() = default;

ZoomPictureView::~ZoomPictureView() {
  if (m_pPicture) COrvoImage::DeleteAImage(m_pPicture);
  if (m_pThumbnail) COrvoImage::DeleteAImage(m_pThumbnail);
}

int ZoomPictureView::ScreenWidth() const { return m_pFrame ? m_pFrame->GetScreenWidth() : m_nWidth; }
int ZoomPictureView::ScreenHeight() const { return m_pFrame ? m_pFrame->GetScreenHeight() : m_nHeight; }
int ZoomPictureView::PictureWidth() const { return m_pPicture ? m_pPicture->Width() : 0; }
int ZoomPictureView::PictureHeight() const { return m_pPicture ? m_pPicture->Height() : 0; }

// May be called again for another picture: position, fade and thumbnail size are reset first, so
// nothing of the earlier picture stays when decoding fails.
void ZoomPictureView::LoadPicture(const uint8_t* bytes, uint32_t length) {
  m_bMoving = 1;
  // Keeps PanStep from clearing m_bMoving while no key is held, so the thumbnail stays at its
  // starting fade until a pan, a drag or a lifted pen.
  m_bKeepThumbnail = 1;
  m_nFade = kMovingFade;
  m_nX0 = m_nY0 = 0;
  m_thumbWidth = m_thumbHeight = 0;
  if (!m_pPicture) return;
  // Decoded straight from memory: nothing is staged on disk.
  if (!bytes || !length || !COrvoImage::LoadAImageFromMemory(bytes, length, m_pPicture)) m_pPicture->Resize(0, 0, 24);
  const int w = m_pPicture->Width(), h = m_pPicture->Height();
  // An empty picture has no thumbnail (its height would divide by a zero width).
  if (w <= 0 || h <= 0 || !m_pThumbnail || !m_pEngine) return;
  const int W = ScreenWidth(), H = ScreenHeight();
  m_thumbWidth = W / 2;
  // The height follows the picture's proportions, multiplied in 64 bits so that large pictures do
  // not overflow. On a screen 240 wide, a 480 x 640 picture gives 120 * 640 / 480 = 160.
  m_thumbHeight = static_cast<int>(static_cast<int64_t>(m_thumbWidth) * h / w);
  // A very flat picture rounds to height 0, as 1000 x 5 does with 120 * 5 / 1000. It can still be
  // panned, only without a thumbnail.
  if (m_thumbWidth <= 0 || m_thumbHeight <= 0) {
    m_thumbWidth = m_thumbHeight = 0;
    return;
  }
  SSIZE size{m_thumbWidth, m_thumbHeight};
  m_pEngine->StretchImage(m_pPicture, m_pThumbnail, size);
  // The thumbnail sits in the bottom right corner of the screen.
  m_nThumbLeft = W - m_thumbWidth;
  m_nThumbTop = H - m_thumbHeight;
}

void ZoomPictureView::PanStep(int left, int right, int up, int down) {
  const int W = ScreenWidth(), H = ScreenHeight();
  const int w = PictureWidth(), h = PictureHeight();
  // The picture stays over the screen: x between W - w and 0, y between H - h and 0.
  const int minX = std::min(0, W - w), minY = std::min(0, H - h);
  if (left || right || up || down) {
    m_bKeepThumbnail = 0;
    m_bMoving = 1;
  }
  // Offsets are zero or negative, so left raises x towards 0 and right lowers it towards minX. A
  // picture 300 wide on a 240 screen has minX -60, reached after 12 steps. An axis on which the
  // picture is no larger than the screen stays at 0.
  if (left) m_nX0 = std::min(0, m_nX0 + kPanStep);
  else if (right) m_nX0 = std::max(minX, m_nX0 - kPanStep);
  else if (up) m_nY0 = std::min(0, m_nY0 + kPanStep);
  else if (down) m_nY0 = std::max(minY, m_nY0 - kPanStep);
  else if (!m_bKeepThumbnail) m_bMoving = 0;
}

void ZoomPictureView::OnDraw() {
  if (!m_pEngine || !m_pPicture) return;
  const int W = ScreenWidth(), H = ScreenHeight();
  const int w = PictureWidth(), h = PictureHeight();
  m_pEngine->DrawFillRect(0, 0, W, H, 0);
  if (w <= 0 || h <= 0) return;
  // A picture that fits is centred and ends the draw here, without panning or thumbnail.
  if (w <= W && h <= H) {
    m_pEngine->DrawBitBlt((W - w) / 2, (H - h) / 2, m_pPicture);
    return;
  }
  // Panning is done by the draw itself from the key flags that OnKey keeps, so its speed follows
  // the rate of repaints.
  PanStep(GetKeyFlag(KeySlot(EUiKey_Left)), GetKeyFlag(KeySlot(EUiKey_Right)), GetKeyFlag(KeySlot(EUiKey_Up)),
          GetKeyFlag(KeySlot(EUiKey_Down)));
  m_pEngine->DrawBitBlt(m_nX0, m_nY0, m_pPicture);
  if (!m_thumbWidth) return;
  if (m_bMoving) m_nFade = kMovingFade;
  else m_nFade = std::min(255, m_nFade + kFadeStep);
  if (m_nFade < 255) m_pEngine->DrawTransImage(m_nThumbLeft + 2, m_nThumbTop + 2, m_pThumbnail, m_nFade);
}

// Only records which keys are down; the next OnDraw turns that into movement.
int ZoomPictureView::OnKey(int key, int action) {
  UpdateKeyState(key, action);
  return 0;
}

int ZoomPictureView::OnPen(int action, int x, int y) {
  // Dragging moves the picture under the finger, within the same edges as the keys.
  if (action == EPenAction_Down) {
    m_nPenDownX = m_nMoveX = x;
    m_nPenDownY = m_nMoveY = y;
    return EResult_Handled;
  }
  if (action == EPenAction_Move) {
    const int W = ScreenWidth(), H = ScreenHeight();
    const int minX = std::min(0, W - PictureWidth()), minY = std::min(0, H - PictureHeight());
    // Each move adds the distance from the last pen point, not from the pen-down point. At an edge
    // the reference point still follows the finger, so turning back moves the picture at once.
    m_nX0 = std::max(minX, std::min(0, m_nX0 + x - m_nMoveX));
    m_nY0 = std::max(minY, std::min(0, m_nY0 + y - m_nMoveY));
    m_nMoveX = x;
    m_nMoveY = y;
    m_bKeepThumbnail = 0;
    m_bMoving = 1;
    return EResult_Handled;
  }
  if (action == EPenAction_Up) m_bMoving = 0;
  return EResult_Handled;
}

// ---- VideoControlBar ----

namespace {
// The order is fixed: OnDraw picks the background, the bar and the button highlights by index.
const char16_t* const kBarImages[7] = {u"\\videoctl.png", u"\\mainback.png", u"\\play.png", u"\\pause.png",
                                       u"\\return.png", u"\\screen.png", u"\\stop.png"};
// Shared by all bars: StageVideo writes the path and ShowForStaged copies it, so one staged video
// is known at a time. Empty until the first staging.
std::u16string g_stagedVideo;
}  // namespace

VideoControlBar* VideoControlBar::Create(CAppFrame* frame) {
  VideoControlBar* bar = new (std::nothrow) VideoControlBar();
  if (!bar) return nullptr;
  bar->CWidget::Create(frame, 1);
  if (frame)
    for (int i = 0; i < 7; ++i) bar->m_images[i] = frame->LoadImage(kBarImages[i]);
  bar->m_pFont = GetCachedFont(16, 0, 0, nullptr);
  return bar;
}

VideoControlBar::VideoControlBar() = default;

// Only the cached font is given back; the images belong to the skin.
VideoControlBar::~VideoControlBar() {
  if (m_pFont) ReleaseCachedFont(m_pFont);
}

// The pointer holds only until the next StageVideo, which may reallocate the string.
const char16_t* VideoControlBar::StagedVideoName() { return g_stagedVideo.c_str(); }

int VideoControlBar::StageVideo(const uint8_t* bytes, uint32_t length) {
  char16_t folder[PAL_MAX_PATH];
  // The write call takes a signed int, so longer data is refused before the cast below.
  if (!bytes || !length || length > 0x7FFFFFFFu || !MagazineStagingFolder(folder, PAL_MAX_PATH)) return 0;
  // A fixed name in the private staging folder, never a name taken from the magazine file.
  g_stagedVideo = std::u16string(folder) + u"video.3gp";
  PalFile* out = PalOpenFile(g_stagedVideo.c_str(), 1, 0);
  if (!out) return 0;
  const int written = PalWriteFileAt(out, bytes, static_cast<int>(length), -1, 0, 0);
  // Closed before the delete or the launch, so neither meets a file still held open here.
  PalCloseFile(out);
  if (!written) {
    PalDeletePath(g_stagedVideo.c_str(), 0);
    return 0;
  }
  // Only the configured player opens it; with none the file is not handed to anything.
  return PalLaunch(g_stagedVideo.c_str(), nullptr, 0);
}

// Call after StageVideo, with its result.
void VideoControlBar::ShowForStaged(int started) {
  const std::u16string caption = started ? std::u16string() : std::u16string(u"无法在本机播放视频");
  // At most 259 characters are copied, leaving room for the terminator in m_szPath.
  const size_t n = g_stagedVideo.size() < 259 ? g_stagedVideo.size() : 259;
  std::copy(g_stagedVideo.begin(), g_stagedVideo.begin() + n, m_szPath);
  m_szPath[n] = 0;
  std::copy(caption.begin(), caption.end(), m_szCaption);
  m_szCaption[caption.size()] = 0;
  m_nPlay = started ? 1 : 0;
  // Without a player the selection rests on return, so one press of select closes the bar.
  m_nSelection = started ? EBtn_Pause : EBtn_Return;
  m_bBusy = 0;
  m_nDisplay = 2;
}

int VideoControlBar::OnPen(int action, int x, int y) {
  if (m_nDisplay != 1 && m_nDisplay != 2) return 0;
  // The strip lies at the foot of the 240 x 320 layout; above it is the picture, which takes nothing.
  if (action != EPenAction_Up || y < 212 || y >= 320 || x < 0 || x >= 240) return EResult_Handled;
  // Right edges, not included in the button: x = 100 passes 40 and 96 and stops at 185, which is
  // pause.
  static const int kRight[5] = {40, 96, 185, 213, 240};  // stop, play, pause, screen, return
  int button = 0;
  while (button < 4 && x >= kRight[button]) ++button;
  if (m_bBusy && button != EBtn_Return) return EResult_Handled;
  m_nSelection = button;
  // Sent as a release because OnKey ignores other key actions.
  OnKey(EUiKey_Select, EKeyAction_Release);
  return EResult_Handled;
}

void VideoControlBar::OnDraw() {
  if (!m_pEngine || (m_nDisplay != 1 && m_nDisplay != 2)) return;
  m_pEngine->DrawFillRect(0, 0, 240, 320, 0x175772);
  m_pEngine->DrawFillRect(0, 61, 236, 212, 0x175772);
  if (m_images[1]) m_pEngine->DrawTransImage(0, 0, m_images[1], 0);
  if (m_images[0]) m_pEngine->DrawTransImage(0, 212, m_images[0], 0);
  // For each button in enum order: index into m_images, then x and y of the highlight. Stop, for
  // example, uses image 6 at (2, 225).
  static const int kSpots[5][3] = {{6, 2, 225}, {2, 42, 223}, {3, 96, 225}, {5, 185, 257}, {4, 213, 257}};
  const int* spot = kSpots[m_nSelection];
  if (COrvoImage* highlight = m_images[spot[0]]) m_pEngine->DrawTransImage(spot[1], spot[2], highlight, 0);
  if (m_szCaption[0] && m_pFont) {
    int n = 0;
    while (m_szCaption[n]) ++n;
    m_pEngine->DrawString(27, 260, 0xFFFFFF, m_pFont->GetFontHandle(), m_szCaption, n);
  }
}

// From stopped (0) the file is handed to the player again; from paused (2) only the state changes;
// while playing (1) nothing happens.
void VideoControlBar::Play() {
  if (m_nPlay == 0) {
    if (m_szPath[0]) PalLaunch(m_szPath, nullptr, 0);
    m_nDisplay = 2;
  } else if (m_nPlay == 2) {
    m_nPlay = 1;
  }
}

// Only a portrait screen can enter display state 3, in which the bar is neither drawn nor tapped.
void VideoControlBar::ToggleScreen() {
  if (m_pFrame && m_pFrame->GetScreenHeight() > m_pFrame->GetScreenWidth()) m_nDisplay = 3;
}

int VideoControlBar::OnKey(int key, int action) {
  if (action != EKeyAction_Release) return 0;
  auto idle = [this] {
    if (m_pFrame) m_pFrame->SendIdleTick();
  };
  switch (key) {
    case EUiKey_Left:
      if (!m_bBusy) m_nSelection = m_nSelection == 0 ? 4 : m_nSelection - 1;
      break;
    case EUiKey_Right:
      if (!m_bBusy) m_nSelection = m_nSelection == 4 ? 0 : m_nSelection + 1;
      break;
    case EUiKey_PageDown:
      m_nPlay = 0;
      m_nSelection = EBtn_Pause;
      m_nDisplay = 4;
      idle();
      return 0;
    case EUiKey_Select:
      // When the bar is in state 0, the first select only brings it up and presses no button.
      if (m_nDisplay == 0) {
        m_nDisplay = 2;
        break;
      }
      switch (m_nSelection) {
        case EBtn_Stop:
          if (m_bBusy) break;
          m_bBusy = 1;
          m_nPlay = 0;
          m_nSelection = EBtn_Pause;
          idle();
          m_nDisplay = 4;
          break;
        case EBtn_Play:
          if (m_bBusy) break;
          Play();
          m_nSelection = EBtn_Pause;
          break;
        case EBtn_Pause:
          if (m_bBusy) break;
          // Pause selects play and play selects pause, so repeated presses of select switch
          // between the two.
          m_nPlay = 2;
          m_nSelection = EBtn_Play;
          break;
        case EBtn_Screen:
          if (m_bBusy) break;
          if (m_nDisplay == 2) ToggleScreen();
          else if (m_nDisplay == 3) m_nDisplay = 2;
          break;
        // Return has no busy check, so the bar can be closed while the other buttons are locked.
        // State 4 is the closed bar.
        default:
          m_nPlay = 0;
          m_nSelection = EBtn_Pause;
          idle();
          m_nDisplay = 4;
          break;
      }
      break;
    default:
      return 0;
  }
  idle();
  return 0;
}

// Events 1 and 2 restart the frame's timer and lock every button but return; event 3 stops the
// timer and unlocks them. Other events change nothing.
void VideoControlBar::OnPlaybackState(int event) {
  if (event == 1 || event == 2) {
    if (m_pFrame) m_pFrame->ResumeTimer();
    if (m_nDisplay == 0) m_nDisplay = 4;
    m_nPlay = 0;
    m_nSelection = EBtn_Return;
    m_bBusy = 1;
  } else if (event == 3) {
    if (m_pFrame) m_pFrame->StopTimer();
    m_bBusy = 0;
  }
}
