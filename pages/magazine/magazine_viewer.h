// The magazine viewer: a widget that lays a magazine page out in a page box chosen by the screen size,
// draws the page's media, turns pages with a five-frame fold, scrolls the page text, reacts to swipes,
// taps and hot spots, plays the page and background sounds, and shows the zoom picture and the video
// bar over the page. Behind a small module handle with plain functions, which the reading page drives.
#pragma once
#include <cstdint>

#include "ui/framework/widget.h"

class CAudioProxy;
class CMagazineDocument;
class CMagHotSpot;
class CMagMediaRef;
class CMagSoundRef;
class CMagazineElement;
class CScrollBar;
class CSwfAnimator;
class CTextView;
class COrvoFont;
class COrvoImage;
class GifAnimator;
class VideoControlBar;
class ZoomPictureView;

// What the viewer reports to the page that shows it.
class IMagazineHost {
 public:
  virtual void OnModuleReady() {}
  virtual void OnModuleDestroyed() {}
  virtual void RequestRepaint() = 0;
  // 2 the file is missing, 3 it could not be read, 4 a page picture is larger than the screen.
  virtual void OnViewerError(int code) = 0;
  // 2 turn back on a page without number, 3 turn forward on the last page, 4 page text is laid out
  // again, 5 that layout is done, 6 a video could not be handed to a player.
  virtual void OnViewerEvent(int code) = 0;

 protected:
  ~IMagazineHost() = default;
};

enum { EMagError_Missing = 2, EMagError_Unreadable = 3, EMagError_TooLarge = 4 };
enum { EMagEvent_NoPageNumber = 2, EMagEvent_LastPage = 3, EMagEvent_RelayoutBegin = 4, EMagEvent_RelayoutEnd = 5,
       EMagEvent_VideoUnavailable = 6 };
// Sound states: 0, 1, 2 the kind of background sound last started (magazine, page, hot spot).
enum { ESound_Magazine = 0, ESound_Page = 1, ESound_HotSpot = 2, ESound_Idle = 3, ESound_PageTurn = 4,
       ESound_Deferred = 5 };
// Hot spot actions.
enum { EHotSpot_Text = 8001, EHotSpot_Zoom = 8002, EHotSpot_Video = 8003, EHotSpot_Load = 8021,
       EHotSpot_Jump = 8101 };

// The page box of a screen: where pages are laid out, and the area the viewer works in (a landscape
// 320x240 screen is worked as 240x320).
struct tagMagazinePageBox {
  int x, y, width, height;
  int workWidth, workHeight;
};
tagMagazinePageBox MagazinePageBox(int screenWidth, int screenHeight);

// A hot spot's rectangle on screen. Scaled pages map native coordinates into the box; unscaled pages
// (and a native size of 0, which has nothing to scale by) only move down by the box's top.
void MapHotSpotRect(int left, int top, int right, int bottom, const tagMagazinePageBox& box, int scaled,
                    int nativeWidth, int nativeHeight, int* outLeft, int* outTop, int* outRight, int* outBottom);

// Makes the sound player of the viewers (tests hand in a fake one); null restores the platform's.
void SetMagazineAudioFactory(CAudioProxy* (*factory)());

class CMagazineViewer : public CWidget {
 public:
  static CMagazineViewer* CreateMagazineViewer(CAppFrame* frame);
  CMagazineViewer();
  ~CMagazineViewer() override;

  void OnDraw() override;
  int OnKey(int key, int action) override;
  int OnPen(int action, int x, int y) override;

  void SetHost(IMagazineHost* host) { m_pHost = host; }
  // 1 opened, 0 failed (the host heard why).
  int Open(const char16_t* path, int startPage);
  int GetPageCount();
  // The shown page's number (its page-number link + 1), 0 without one.
  int GetCurrentPage() const { return m_nOpenState == 1 ? m_nCurrentPage : 0; }
  int GoToPage(int n);
  int ShowPage(uint16_t id);
  void TurnPage(int back);
  void SetOption(int option, intptr_t value, intptr_t extra);
  // 1 while a zoom picture or a video is over the page.
  int HasOverlay() const { return m_bOverlay; }
  void CloseOverlay();

  // Parts kept open for the page and the tests.
  const tagMagazinePageBox& Box() const { return m_box; }
  int IsScaled() const { return m_bScaled; }
  int NativeWidth() const { return m_nNativeWidth; }
  int NativeHeight() const { return m_nNativeHeight; }
  int FlipFrame() const { return m_nFlipFrame; }
  int IsIdle() const { return m_bIdle; }
  int SoundState() const { return m_nSoundState; }
  int IsTextShown() const;
  // Where the page text starts when the page is not moved: under the page, or lower (m_nTextGap).
  int TextTop() const { return m_box.y + m_box.height + m_nTextGap; }
  int ContentHeight() const { return m_nContentHeight; }
  int ScrollOffset() const { return m_nScrollOffset; }
  CScrollBar* GetScrollBar() const { return m_pScrollBar; }
  int ScrollBarShown() const { return m_nScrollBarShow > 0; }
  ZoomPictureView* GetZoomView() const { return m_pZoomView; }
  VideoControlBar* GetVideoBar() const { return m_pVideoBar; }
  CMagazineDocument* Document() const { return m_pDocument; }
  int TurnState() const { return m_nTurnState; }
  int CursorX() const { return m_nCursorX; }
  int CursorY() const { return m_nCursorY; }
  // A hot spot's screen rectangle (index in the current page); 0 when there is none.
  int HotSpotRect(int index, int* left, int* top, int* right, int* bottom);
  // The page's hot spot that holds the point, or -1.
  int HotSpotAt(int x, int y);
  int ScrollText(int delta);
  void BringTextIntoView();
  void ShowPageText(int show, CMagHotSpot* hotSpot, int notify, int hide);
  int DragThreshold() const;

 private:
  void Load();
  void LoadMedia(CMagMediaRef* media, int load);
  void SetHotSpotPicture(CMagHotSpot* hotSpot);
  void DrawHotSpotMarker();
  int HitHotSpots(int x, int y);
  void PerformAction(int code, CMagHotSpot* hotSpot);
  int ShowHotSpotText(CMagHotSpot* hotSpot, CMagazineElement* target, int width);
  void ZoomPicture(CMagHotSpot* hotSpot, CMagazineElement* target);
  void PlayVideo(CMagHotSpot* hotSpot, CMagazineElement* target);
  void PlayBackgroundSound(CMagSoundRef* sound, int argument);
  void PlayPageTurnSound();
  void PlayPageOrBackgroundSound();
  CAudioProxy* Audio();
  void StopAnimations();
  void PreviousPage();
  void NextPage();
  void Turn(int back);
  void DrawPage(int inFlip);
  void FlipStep();
  void TakeSnapshot();
  int FileReachable() const;
  void SetNativeSize();
  int TapTurn(int back, int barWasShown);
  // After the video bar took a key or a tap: the overlay ends with the bar.
  void VideoBarInput();
  void Repaint();
  void KeepTicking();

  int m_nCurrentPage = 0;
  int m_nPageCount = 0;
  CMagazineDocument* m_pDocument = nullptr;
  COrvoImage* m_pPageImage = nullptr;  // not owned
  COrvoImage* m_pSnapshot = nullptr;
  COrvoImage* m_pStretched = nullptr;  // the page picture stretched into the box
  COrvoImage* m_pStretchSource = nullptr;
  int m_bStretchStale = 1;
  COrvoImage* m_pHotSpotImage = nullptr;  // not owned
  COrvoImage* m_pCursorImage = nullptr;   // skin's
  int m_bOverlay = 0;
  int m_bPenDownSeen = 0;
  COrvoImage* m_pOpeningImage = nullptr;  // skin's, or the rotated copy (owned then)
  int m_bOwnOpening = 0;
  int m_nTurnState = 0;
  int m_bScaled = 0;
  int m_nNativeWidth = 0, m_nNativeHeight = 0;
  VideoControlBar* m_pVideoBar = nullptr;
  CAudioProxy* m_pAudio = nullptr;
  COrvoImage* m_pColourImage = nullptr;
  COrvoImage* m_pTileImage = nullptr;
  CSwfAnimator* m_pSwf = nullptr;
  GifAnimator* m_pGif = nullptr;
  int m_prevZone[4] = {0, 0, 0, 0};
  int m_nextZone[4] = {0, 0, 0, 0};
  int m_bTracking = 0;
  int m_nStartX = 0, m_nStartY = 0, m_nLastX = 0, m_nLastY = 0;
  int m_bFlipAnimation = 1;
  COrvoImage* m_pBackImage = nullptr;  // owned
  uint32_t m_nBackColour = 0;
  int m_bSound = 1;
  uint32_t m_nTextColour = 0;
  CScrollBar* m_pScrollBar = nullptr;
  int m_nContentHeight = 0, m_nTextLeft = 0, m_nScrollOffset = 0, m_nTextRight = 0, m_nViewHeight = 0;
  int m_nDelayedText = 0;
  int m_nScrollBarShow = 0;
  int m_nFlipFrame = -1;
  int m_bForward = 0;
  int m_nSoundState = ESound_Idle;
  COrvoImage* m_flipFrames[5] = {};
  int m_anFoldX[5] = {};
  COrvoFont* m_pTextFont = nullptr;
  int m_nFontSize = 0;
  int m_bIdle = 1;
  CMagSoundRef* m_pDeferredSound = nullptr;
  int m_nDeferredArgument = 0;
  int m_bTurnSoundPlaying = 0;  // the player holds the page-turn sound
  tagMagazinePageBox m_box{};
  int m_nTextMargin = 0;
  // Room between the page and its text: set when the text would start beside the page counter.
  int m_nTextGap = 0;
  int m_nCursorX = 0, m_nCursorY = 0, m_nCursorAlpha = 0, m_nCursorStep = 10;
  CTextView* m_pTextView = nullptr;
  ZoomPictureView* m_pZoomView = nullptr;
  char16_t* m_pPath = nullptr;
  int m_nOpenState = 0;
  int m_bReady = 0;
  int m_bVideo = 0;
  uint8_t* m_pVideoBytes = nullptr;
  uint32_t m_nVideoLength = 0;
  IMagazineHost* m_pHost = nullptr;
};

// The module: one viewer per process behind a handle.
struct tagMagazineModule {
  int32_t state;       // 0 created, 1 initialised, 2 a file was opened
  int32_t ownsFrame;   // always 0 here: the reading page registers the application's frame
  CMagazineViewer* viewer;
};
enum { EMagPen_Up = 1, EMagPen_Down = 2, EMagPen_Move = 4 };
struct tagMagazinePen {
  int x, y, kind;
};

int CreateMagazineModule(tagMagazineModule** out);
void RegisterMagazineHost(CAppFrame* frame, IMagazineHost* host);
// 0 or -1 when the viewer cannot be made (the host then hears OnModuleDestroyed).
int InitMagazineModule(tagMagazineModule* handle, IMagazineHost* host, int width, int height);
int SendMagazinePenEvent(tagMagazineModule* handle, const tagMagazinePen& pen);
int OpenMagazineFile(tagMagazineModule* handle, const char16_t* path, int startPage);
int GetMagazineCurrentPage(tagMagazineModule* handle);
int GetMagazinePageCount(tagMagazineModule* handle);
int GoToMagazinePage(tagMagazineModule* handle, int n);
int GetMagazineViewerState(tagMagazineModule* handle);
void SetMagazineViewerOption(tagMagazineModule* handle, int option, intptr_t value, intptr_t extra);
void DestroyMagazineModule(tagMagazineModule* handle);
