// The news page and its panel.
#include "pages/catalog/content/news_info_page.h"

#include <new>

#include "gfx/orvo_gfx_engine.h"
#include "gfx/orvo_image.h"
#include "pages/catalog/catalog_env.h"
#include "pages/catalog/catalog_records.h"
#include "pages/catalog/content/content_rows.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/root_view.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/titled_page.h"
#include "ui/framework/ui_base.h"
#include "ui/framework/ui_metrics.h"

namespace {
// Shows one news item as list rows and lets the reader step to the item before or after it. A
// reply from the portal channel is parsed into m_news, the rows are rebuilt from it, and the
// picture is then fetched separately; when its file arrives the rows are built a second time with
// it. Links to the neighbours are text rows told apart by their tags, and tapping one sends a
// request whose reply takes the same path. The panel owns the parsed news, and owns the picture
// until a row takes it.
std::u16string Str(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }
enum { kTagPrev = -2, kTagNext = -3 };
}  // namespace

// The news picture's place: 51 x 68 on a 240-wide screen, scaled with the screen.
void NewsPictureSize(int* width, int* height) {
  // A scale of zero or less counts as 1. Adding 0.5 rounds to nearest: at scale 1.5 the size is 77
  // x 102.
  const float scale = UiMetrics().m_fScale > 0 ? UiMetrics().m_fScale : 1.0f;
  *width = static_cast<int>(51 * scale + 0.5f);
  *height = static_cast<int>(68 * scale + 0.5f);
}

CNewsInfoPanel::CNewsInfoPanel() : m_pPicture(nullptr) { InitNewsInfo(&m_news); }

CNewsInfoPanel::~CNewsInfoPanel() {
  CPortalChannel* ch = CatalogEnv().channel;
  // The channel holds a plain pointer to its listener, so it is cleared before the panel goes. The
  // comparison keeps another object's registration intact.
  if (ch && ch->m_pListener == this) ch->SetListener(nullptr);
  ReleaseNewsInfo(&m_news);
  COrvoImage::DeleteAImage(m_pPicture);
}

void CNewsInfoPanel::SetIds(const char16_t* newsId, const char16_t* catalogId) {
  m_newsId = Str(newsId);
  m_catalogId = Str(catalogId);
}

int CNewsInfoPanel::RowCount() const { return m_pList ? m_pList->GetItemCount() : 0; }

std::u16string CNewsInfoPanel::RowText(int index) const {
  if (!m_pList || index < 0 || index >= m_pList->GetItemCount()) return u"";
  // Picture rows fail the cast and give an empty text.
  auto* row = dynamic_cast<CTextBlockRow*>(m_pList->GetItem(index));
  return row ? row->Text() : u"";
}

void CNewsInfoPanel::ShowReply(const void* data, int length, const char16_t* file) {
  // A reply that does not parse leaves the page as it was.
  tagNewsInfo news;
  InitNewsInfo(&news);
  if (!data || length <= 0 || !ParseGetNewsInfoRsp(data, length, &news)) {
    ReleaseNewsInfo(&news);
    return;
  }
  ReleaseNewsInfo(&m_news);
  // A member-wise copy: what the parser allocated now belongs to m_news, so the local is not
  // released after this point.
  m_news = news;
  COrvoImage::DeleteAImage(m_pPicture);
  m_pPicture = nullptr;
  if (m_news.newsInfo.newsID) m_newsId = m_news.newsInfo.newsID;
  Build();
  // The picture is fetched into the folder of the reply file.
  const char16_t* image = m_news.newsInfo.image;
  CPortalChannel* ch = CatalogEnv().channel;
  if (image && image[0] && file && ch) {
    std::u16string path(file);
    size_t cut = path.rfind(u'\\');
    // A file "\data\n.xml" gives the folder "\data"; without a backslash, or with only a leading
    // one, there is no folder to name and nothing is fetched.
    if (cut != std::u16string::npos && cut > 0) ch->DownloadImage(this, image, path.substr(0, cut).c_str(), 0, 0, 1);
  }
}

void CNewsInfoPanel::Build() {
  ClearAndReset(0);
  if (m_pList) m_pList->DeleteAllItems();
  auto add = [&](const std::u16string& text, int colour, int selectable, int tag, int align = 0) {
    CTextBlockRow* row = new (std::nothrow) CTextBlockRow(m_pFrame, m_pFont, text, colour, selectable, align);
    if (!row) return;
    row->SetTag(tag);
    row->SetWidth(PanelRowWidth(this));
    AddRow(row);
  };
  const tagNewsItem& n = m_news.newsInfo;
  add(Str(n.newsName), 0, 0, 0, EAnchor_HCenter);
  // With a picture link the picture's place shows the cover placeholder until the picture came.
  COrvoImage* placeholder = nullptr;
  if (!m_pPicture && n.image && n.image[0] && m_pFrame) {
    int w = 0, h = 0;
    NewsPictureSize(&w, &h);
    placeholder = m_pFrame->LoadImageEx(u"\\liveshop\\book.png", EImage_Scale, w, h);
  }
  if (m_pPicture || placeholder) {
    // The owned flag is set only for a downloaded picture; the placeholder comes from the frame
    // and is merely borrowed by the row.
    CPictureRow* row = new (std::nothrow) CPictureRow(m_pFont, m_pPicture ? m_pPicture : placeholder, m_pPicture ? 1 : 0);
    // If the row could not be made, the panel keeps the picture and stays responsible for deleting
    // it.
    if (row) {
      m_pPicture = nullptr;  // the row owns it now
      row->SetWidth(PanelRowWidth(this));
      AddRow(row);
    }
  }
  add(Str(n.content), 2, 0, 0);
  if (m_news.lastNewsInfo && m_news.lastNewsInfo->newsID)
    add(u"上一条: " + Str(m_news.lastNewsInfo->newsName), 33, 1, kTagPrev);
  if (m_news.nextNewsInfo && m_news.nextNewsInfo->newsID)
    add(u"下一条: " + Str(m_news.nextNewsInfo->newsName), 33, 1, kTagNext);
  if (m_pList) m_pList->UpdateLayout();
}

void CNewsInfoPanel::OpenNeighbour(int direction) {
  tagNewsItem* item = direction < 0 ? m_news.lastNewsInfo : m_news.nextNewsInfo;
  CPortalChannel* ch = CatalogEnv().channel;
  if (!item || !item->newsID || !ch) return;
  // SetIds turns a null catalogue id into an empty string; here it becomes null again.
  ch->GetNewsInfo(this, item->newsID, m_catalogId.empty() ? nullptr : m_catalogId.c_str(), 1, 1, 1);
}

int CNewsInfoPanel::OnItemActivated(CListCtrl*, int, CListItem* item) {
  auto* row = dynamic_cast<CTextBlockRow*>(item);
  // Plain text rows have tag 0 and pictures fail the cast, so both are left unhandled.
  if (!row || (row->Tag() != kTagPrev && row->Tag() != kTagNext)) return 0;
  OpenNeighbour(row->Tag() == kTagPrev ? -1 : 1);
  return 1;
}

void CNewsInfoPanel::OnPortalReply(CPortalChannel*, const void* data, int length, int requestType,
                                   const char16_t* file) {
  if (requestType == RT_GET_NEWS_INFO) {
    ShowReply(data, length, file);
  } else if (requestType == RT_FILE_DOWNLOAD && file) {
    COrvoImage* image = COrvoImage::CreateImage(0, 0, 24);
    // A file that does not load leaves the rows, placeholder included, as they are.
    if (!image || !COrvoImage::LoadAImage(file, image)) {
      COrvoImage::DeleteAImage(image);
      return;
    }
    // The picture fills its place.
    int w = 0, h = 0;
    NewsPictureSize(&w, &h);
    if (m_pEngine && w > 0 && h > 0 && (image->Width() != w || image->Height() != h))
      m_pEngine->StretchImage(image, SSIZE(w, h));
    COrvoImage::DeleteAImage(m_pPicture);
    m_pPicture = image;
    // Rebuilding is what puts the picture on screen, since a row takes it only in Build.
    Build();
  }
}

void CNewsInfoPage::OnCreate() {
  CTitledPage::OnCreate();
  if (m_pFrame && (GetWidth() <= 0 || GetHeight() <= 0)) {
    SetPosition(0, 0);
    SetSize(m_pFrame->GetScreenWidth(), m_pFrame->GetScreenHeight());
  }
  auto* panel = new (std::nothrow) CNewsInfoPanel();
  if (panel) {
    SetPanel(panel);
    PlaceInnerView();
  }
  if (m_pTitleBar) static_cast<CTitleBar*>(m_pTitleBar)->SetZoneText(u"书讯", 0);
}

void CNewsInfoPage::OnShow(intptr_t argument) {
  CContentPage::OnShow(argument);
  if (m_pTitleBar) static_cast<CTitleBar*>(m_pTitleBar)->SetZoneText(u"书讯", 0);
  auto* r = reinterpret_cast<const tagBlockPageRequest*>(argument);
  if (!r || !Panel()) return;
  // The ids go first because ShowReply overwrites the news id with the one in the reply.
  Panel()->SetIds(r->key, r->catalogId);
  if (r->data && r->length > 0) Panel()->ShowReply(r->data, r->length, r->file);
}

CContainerWidget* CreateNewsInfoPage(CAppFrame* frame, CRootView* rootView, int) {
  CNewsInfoPage* page = new (std::nothrow) CNewsInfoPage(rootView);
  if (!page) return nullptr;
  page->CreateFromSkin(frame, u"NewsInfo", 0);
  return page;
}
