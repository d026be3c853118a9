// Two small widgets the comic and magazine viewers lay over their pages: the automatic page-turn
// chooser (停止, 2秒, 4秒, 6秒 in a two-by-two grid, reporting the interval in seconds) and the
// recommendation box (recommended items as text lines and a row of two buttons). Both report to their
// owner through IWidgetListener::OnNotify.
#pragma once
#include <cstdint>

#include "ui/framework/ui_base.h"
#include "ui/framework/widget.h"

class COrvoFont;
class COrvoImage;

struct tagChoiceRecord {
  const char16_t* pText;  // a UI text, not owned
  int nTextWidth;
  int left, top, right, bottom;  // relative to the popup
};

class CChoicePopup : public CWidget {
 public:
  CChoicePopup(CAppFrame* frame, int x, int y, IWidgetListener* owner);
  ~CChoicePopup() override;

  int OnPenEvent(int action, int x, int y) override;
  void OnDraw() override;
  int OnKey(int key, int action) override;
  int OnPen(int action, int x, int y) override;

  int GetSelection() const { return m_nSelected; }
  int GetChoiceCount() const { return m_choices.m_nCount; }
  const tagChoiceRecord* GetChoice(int index) const {
    return static_cast<const tagChoiceRecord*>(m_choices.GetAt(index));
  }
  void SetBackground(COrvoImage* image) { m_pBackground = image; }

 private:
  void Report();

  IWidgetListener* m_pOwner;
  COrvoImage* m_pBackground;
  int m_nSelected;
  CPtrArray m_choices;
  COrvoImage* m_pButton;
  COrvoImage* m_pSelButton;
  COrvoFont* m_pFont;
  int m_nGridX, m_nGridY;
  int m_nGap;
};

struct tagRecommendEntry {
  char16_t* pText;
  int bTextOwned;
  int left, top, right, bottom;  // relative to the box
  int bSelectable;
  int bButton;
  intptr_t nWord;
  char16_t* pLink;
  int bLinkOwned;
  intptr_t nWord2;
  intptr_t nNoBadge;  // 0: the "free" badge follows the text
};

// Codes of the box's notices (the first number of OnNotify): the last entry (the second button), the
// second last (the first button), any other entry (its record in the value).
enum TRecommendNotice { ERecommend_Last = 2, ERecommend_SecondLast = 3, ERecommend_Entry = 4 };

class CRecommendBox : public CWidget {
 public:
  CRecommendBox(CAppFrame* frame, int x, int y, int areaWidth, int areaHeight, IWidgetListener* owner);
  ~CRecommendBox() override;

  int OnPenEvent(int action, int x, int y) override;
  void OnDraw() override;
  int OnKey(int key, int action) override;
  int OnPen(int action, int x, int y) override;

  // Appends and places an entry; 0 without text.
  int AddEntry(const char16_t* link, int copyLink, const char16_t* text, int copyText, int selectable, int button,
               intptr_t word, intptr_t word2, intptr_t noBadge);
  // Fits the height to the entries and centres the box vertically on the screen.
  void FitToEntries();
  void SetCurrent(int index);
  void Clear();

  int GetSelection() const { return m_nSelected; }
  int GetEntryCount() const { return m_entries.m_nCount; }
  const tagRecommendEntry* GetEntry(int index) const {
    return static_cast<const tagRecommendEntry*>(m_entries.GetAt(index));
  }
  COrvoImage* GetFrameImage() const { return m_pFrameImage; }
  int GetButtonWidth() const { return m_nButtonWidth; }
  int GetButtonHeight() const { return m_nButtonHeight; }
  int GetColumnGap() const { return m_nColumnGap; }

 private:
  tagRecommendEntry* EntryAt(int index) const { return static_cast<tagRecommendEntry*>(m_entries.GetAt(index)); }
  void PlaceEntry(tagRecommendEntry* entry);
  void Activate();
  int Move(int step);
  static void FreeEntry(tagRecommendEntry* entry);

  IWidgetListener* m_pOwner;
  COrvoImage* m_pFrameImage;
  int m_nSelected;
  CPtrArray m_entries;
  COrvoImage* m_pButton;
  COrvoImage* m_pSelButton;
  COrvoImage* m_pBadge;
  COrvoFont* m_pFont;
  int m_nMarginLeft, m_nMarginRight, m_nMarginTop, m_nMarginBottom;
  int m_nButtonHeight, m_nButtonWidth;
  int m_nColumnGap;
  int m_nLineGap;
};
