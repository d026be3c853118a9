// The news page ("书讯"): one news item with its title, time, picture and text, and links to the
// previous and the next item of the same catalogue. The list scrolls by dragging.
#pragma once
#include <cstdint>
#include <string>

#include "portal/series_replies.h"
#include "ui/controls/list_panel.h"
#include "ui/framework/tab_container.h"

class COrvoImage;
class CRootView;

class CNewsInfoPanel : public CListPanel {
 public:
  CNewsInfoPanel();
  ~CNewsInfoPanel() override;

  void OnListShownWith(intptr_t, intptr_t) override {}
  void OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                     const char16_t* file) override;
  int OnItemActivated(CListCtrl* list, int index, CListItem* item) override;

  void SetIds(const char16_t* newsId, const char16_t* catalogId);
  // Shows a getNewsInfo reply; file is where the channel stored it (the picture goes beside it).
  void ShowReply(const void* data, int length, const char16_t* file);
  // Asks for the previous (-1) or the next (1) item.
  void OpenNeighbour(int direction);

  const tagNewsInfo& News() const { return m_news; }
  std::u16string RowText(int index) const;
  int RowCount() const;
  int HasPicture() const { return m_pPicture ? 1 : 0; }

 private:
  tagNewsInfo m_news;
  std::u16string m_newsId, m_catalogId;
  COrvoImage* m_pPicture;  // owned until a row takes it
  void Build();
};

// The size the news picture is shown at on this screen.
void NewsPictureSize(int* width, int* height);

class CNewsInfoPage : public CPanelContentPage {
 public:
  explicit CNewsInfoPage(CPageManager* manager) : CPanelContentPage(manager) {}
  void OnCreate() override;
  void OnShow(intptr_t argument) override;
  int OnKey(int, int) override { return 0; }
  CNewsInfoPanel* Panel() const { return static_cast<CNewsInfoPanel*>(m_pPanel); }
};

CContainerWidget* CreateNewsInfoPage(CAppFrame* frame, CRootView* rootView, int kind);
