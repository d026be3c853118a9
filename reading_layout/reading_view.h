// The reading view: the widget over the text area of the book reading page. It owns the chapter
// layout, shows the opening picture for a moment when a book opens and turns pen input into reading
// actions: a tap in the upper half of the view goes back a screen, a tap elsewhere goes forward, a
// vertical drag scrolls line by line and snaps to a whole line on release, a swipe to the right offers
// the leave prompt or leaves. At the ends of what the layout holds it asks its navigator for the
// neighbouring part, and failing that the neighbouring chapter.
#pragma once
#include "reading_layout/rich_layout.h"
#include "ui/framework/widget.h"

class CAppFrame;
class COrvoImage;

// What the view asks of the page that reads the book. Part moves return non-zero when they started
// something; OfferLeavePrompt returns 1 when no prompt could be shown (the view then leaves).
class IReadingNavigator {
 public:
  virtual int PreviousPart() = 0;
  virtual int NextPart() = 0;
  virtual void PreviousChapter() = 0;
  virtual void NextChapter() = 0;
  virtual int OfferLeavePrompt() = 0;
  virtual IChapterImageSource* GetImageSource() = 0;

 protected:
  ~IReadingNavigator() = default;
};

class CReadingView : public CWidget {
 public:
  // Paints the opening picture stays on screen.
  enum { OPENING_PAINTS = 12 };

  static CReadingView* CreateReadingView(CAppFrame* frame);
  CReadingView();
  ~CReadingView() override;

  // After the owner placed and sized the view: the layout (font size of the settings' choice) and the
  // opening picture of the screen size.
  void CreateChildren(int fontSizeChoice);
  void SetReaderPage(IReadingNavigator* page);
  void SetOpeningAnimation(int flag);
  int GoToPage(int index);
  int GoToPosition(int position);
  int GetPageCount() const;

  int SetFocus(int flag) override;
  void OnDraw() override;
  int OnKey(int, int) override { return 0; }
  int OnPen(int action, int x, int y) override;
  int OnPenDown(int x, int y) override;
  int OnPenMove(int x, int y) override;
  int OnPenUp(int x, int y) override;
  int OnTap(int x, int y) override;
  int OnPenPressed(int x, int y) override;

  CRichTextLayout* GetLayout() const { return m_pLayout; }
  int IsOpening() const { return m_bOpening; }
  // The bottom of the upper tap zone: half-way down the view.
  int UpperZoneBottom() const { return m_nY + m_nHeight / 2; }
  static int DragThreshold();

 private:
  CRichTextLayout* m_pLayout;
  IReadingNavigator* m_pReaderPage;
  int m_nDragMax;
  int m_nLastPenY;
  COrvoImage* m_pOpeningImage;
  int m_nOpeningFrames;
  int m_bOpening;

  void LeaveReading();
};
