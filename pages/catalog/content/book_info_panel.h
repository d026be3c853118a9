// The upper part of the book detail page: cover, favourite/flower/reader/click counts, five score
// stars, the read button and the download (or update booking) button. It sends the favourite, flower
// and booking requests itself and updates its labels from their replies.
#pragma once
#include <cstdint>

#include "portal/portal_channel.h"
#include "ui/framework/page_base.h"

class CImageCtrl;
class CPushButton;
class CTextLabel;
struct tagContentInfo;

// The star picture for star k (1..5) at a score of 0..10.
const char16_t* StarImageForScore(int score, int k);
// The score of a mark text: its integer part, 0 when absent or not a number.
int ScoreFromMark(const char16_t* mark);
// The read button's caption by content type; null when the button is hidden (magazines).
const char16_t* ReadButtonCaption(int contentType);
// The download button's caption; null when the button is hidden.
const char16_t* DownloadButtonCaption(const tagContentInfo& info);

class CBookInfoPanel : public CPageBase, public IPortalListener {
 public:
  // owner is told after every reply that changes the item's counts or booking (DeleteReplyFile).
  class IOwner {
   public:
    virtual void DeleteReplyFile() = 0;
    virtual void OpenContent(int whatCode) = 0;

   protected:
    ~IOwner() = default;
  };

  CBookInfoPanel(CPageManager* manager, IOwner* owner);
  ~CBookInfoPanel() override;

  void LoadSkin(CAppFrame* frame) override;
  void OnDraw() override;
  int OnKey(int, int) override { return 0; }
  int OnKeyEvent(int, int, int) override { return 0; }
  // Sizes the count labels and places the download button where the read button stands when that
  // one is hidden.
  void LayoutControls();
  // Shows the default cover, with the waiting animation while a cover is on its way (loading 1).
  void SetCoverState(int loading);
  // The page was left: the request of the main channel is dropped without an answer, so a cover still
  // on its way will not come; the default cover stays.
  void OnPageLeft();

  // Shows the record (kept by pointer; the owner keeps it alive) and asks for the cover next to file.
  void Update(tagContentInfo* content, const char16_t* file);
  // Code 51 sets the favourite count, 76 the flower count.
  void SetCount(int code, const char16_t* text);

  int OnEditDone(CWidget* sender) override;
  void OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                        const char16_t* file) override;

  CTextLabel* FavoriteCount() const { return m_pFavoriteContent; }
  CTextLabel* FlowerCount() const { return m_pFlowerContent; }
  CTextLabel* ReaderCount() const { return m_pReaderContent; }
  CTextLabel* ClickCount() const { return m_pClickContent; }
  CPushButton* FavoriteButton() const { return m_pFavorite; }
  CPushButton* FlowerButton() const { return m_pFlower; }
  CPushButton* ReadButton() const { return m_pOnline; }
  CPushButton* DownloadButton() const { return m_pDownload; }
  CImageCtrl* Cover() const { return m_pCover; }
  const char16_t* StarPath(int k) const { return (k >= 1 && k <= 5) ? m_starPaths[k - 1] : nullptr; }

 private:
  IOwner* m_pOwner;
  CImageCtrl* m_pCover;
  int m_bCoverPending;  // a cover download of this panel is on its way
  CImageCtrl* m_pPicFavorite;
  CPushButton* m_pFavorite;
  CTextLabel* m_pFavoriteContent;
  CImageCtrl* m_pPicFlower;
  CPushButton* m_pFlower;
  CTextLabel* m_pFlowerContent;
  CImageCtrl* m_pPicReader;
  CTextLabel* m_pReader;
  CTextLabel* m_pReaderContent;
  CImageCtrl* m_pPicClick;
  CTextLabel* m_pClick;
  CTextLabel* m_pClickContent;
  CImageCtrl* m_pStars[5];
  const char16_t* m_starPaths[5];
  CPushButton* m_pOnline;
  CPushButton* m_pDownload;
  int m_nDownloadX, m_nDownloadY;
  tagContentInfo* m_pContent;
  char16_t* m_pBookingText;

  void SetNumber(CTextLabel* label, int value);
};

CBookInfoPanel* CreateBookInfoPanel(CAppFrame* frame, CPageManager* manager, CBookInfoPanel::IOwner* owner);
