// Two widgets the magazine viewer keeps over its page: the zoom view, which shows one picture at its
// natural size over the whole screen, pans it with held arrow keys (never past its edges) and shows a
// half-width thumbnail that fades out once panning stops; and the video bar, whose StageVideo writes a
// video into the program's private staging folder and hands it to the configured outside player.
#pragma once
#include <cstdint>

#include "ui/framework/widget.h"

class COrvoFont;
class COrvoImage;

class ZoomPictureView : public CWidget {
 public:
  static ZoomPictureView* Create(CAppFrame* frame);
  ZoomPictureView();
  ~ZoomPictureView() override;

  // Decodes the picture file's bytes and prepares the thumbnail; an undecodable picture leaves the
  // view empty (nothing pans, no thumbnail).
  void LoadPicture(const uint8_t* bytes, uint32_t length);
  void OnDraw() override;
  int OnKey(int key, int action) override;
  int OnPen(int action, int x, int y) override;

  int PictureX() const { return m_nX0; }
  int PictureY() const { return m_nY0; }
  int PictureWidth() const;
  int PictureHeight() const;
  int ThumbnailWidth() const { return m_thumbWidth; }
  int ThumbnailHeight() const { return m_thumbHeight; }
  int IsMoving() const { return m_bMoving; }
  int Fade() const { return m_nFade; }
  // One pan step as a draw makes it, from the held keys (left, right, up, down: first held wins).
  void PanStep(int left, int right, int up, int down);

 private:
  int ScreenWidth() const;
  int ScreenHeight() const;
  COrvoImage* m_pPicture = nullptr;
  COrvoImage* m_pThumbnail = nullptr;
  int m_thumbWidth = 0, m_thumbHeight = 0;
  int m_nX0 = 0, m_nY0 = 0;
  int m_nThumbLeft = 0, m_nThumbTop = 0;
  int m_bMoving = 0, m_bKeepThumbnail = 0, m_nFade = 0;
};

class VideoControlBar : public CWidget {
 public:
  enum { EBtn_Stop = 0, EBtn_Play = 1, EBtn_Pause = 2, EBtn_Screen = 3, EBtn_Return = 4 };
  static VideoControlBar* Create(CAppFrame* frame);
  VideoControlBar();
  ~VideoControlBar() override;

  // Writes the video to the staging folder and opens it in the player named by the LECTORIA_PLAYER
  // setting (started with an argument list). 1 when a player took it; 0 when the video could not be
  // staged or no player is configured.
  static int StageVideo(const uint8_t* bytes, uint32_t length);
  // The staging file's device path.
  static const char16_t* StagedVideoName();

  // Shows the bar over the page for the video just staged: playing when a player took it, else
  // stopped with a caption saying that videos are not played here.
  void ShowForStaged(int started);
  void OnDraw() override;
  int OnKey(int key, int action) override;
  // A tap on the strip presses the button under it (as choosing it and pressing select).
  int OnPen(int action, int x, int y) override;
  void OnPlaybackState(int event);
  void Play();
  void ToggleScreen();

  int Selection() const { return m_nSelection; }
  int DisplayState() const { return m_nDisplay; }
  int PlayState() const { return m_nPlay; }

 private:
  COrvoImage* m_images[7] = {};  // bar, background, play, pause, return, screen, stop (skin's)
  int m_nSelection = EBtn_Pause;
  int m_nDisplay = 4;
  int m_nPlay = 0;
  char16_t m_szPath[260] = {};
  char16_t m_szCaption[260] = {};
  COrvoFont* m_pFont = nullptr;
  int m_bBusy = 0;
};
