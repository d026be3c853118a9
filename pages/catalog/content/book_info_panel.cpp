// The book information panel: twenty skin controls of the BookDetail section, filled from the
// content record of the detail page, and the favourite, flower and booking requests with their replies.
#include "pages/catalog/content/book_info_panel.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "core/wide_string.h"
#include "gfx/orvo_gfx_engine.h"
#include "gfx/orvo_image.h"
#include "pages/catalog/catalog_env.h"
#include "portal/content_info_reply.h"
#include "portal/list_replies.h"
#include "portal/reply_frame.h"
#include "ui/controls/labels.h"
#include "ui/controls/push_button.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_base.h"
#include "ui/framework/ui_metrics.h"

namespace {
// Fills a book's information panel from one content record and carries out its buttons. LoadSkin
// builds the controls and remembers where the download button stood; Update then stores the
// record, asks for the cover, writes counts, stars and captions, and ends with LayoutControls.
// Button presses arrive in OnEditDone and become channel requests or calls to the owner. Replies
// come back through OnPortalResponse, which changes the labels and the record's booking state.
// Update, OnPageLeft and the cover reply share m_bCoverPending.
const char16_t kStarFull[] = u"\\readbookinfo\\star.png";
const char16_t kStarEmpty[] = u"\\readbookinfo\\star2.png";
const char16_t kStarHalf[] = u"\\readbookinfo\\star3.png";
const char16_t kDefaultCover[] = u"\\liveshop\\book.png";

bool Equals(const char16_t* a, const char16_t* b) {
  if (!a || !b) return false;
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

void FreeText(char16_t*& text) {
  delete[] text;
  text = nullptr;
}
}  // namespace

// Reads the digits after leading spaces and stops at the first other character: "7.5" gives 7,
// "-3" gives 0.
int ScoreFromMark(const char16_t* mark) {
  if (!mark) return 0;
  int value = 0;
  const char16_t* p = mark;
  while (*p == u' ') ++p;
  bool any = false;
  // The bound is checked before each digit is added, so value ends at 9999 at most and a long
  // digit string cannot overflow the int.
  while (*p >= u'0' && *p <= u'9' && value < 1000) {
    value = value * 10 + (*p - u'0');
    ++p;
    any = true;
  }
  return any ? value : 0;
}

// Star k covers the points 2k-1 and 2k. With score 7, stars 1 to 3 are full, star 4 is half (2*4-1
// = 7) and star 5 is empty (7 < 9).
const char16_t* StarImageForScore(int score, int k) {
  if (score < 2 * k - 1) return kStarEmpty;
  if (score == 2 * k - 1) return kStarHalf;
  return kStarFull;
}

const char16_t* ReadButtonCaption(int contentType) {
  if (contentType == 2) return u"马上阅读";
  if (contentType == 3) return nullptr;
  return u"在线阅读";
}

// Booking comes before downloading when both flags are set. OnEditDone tests the flags in the same
// order, so caption and action agree; change both together.
const char16_t* DownloadButtonCaption(const tagContentInfo& info) {
  if (info.canBookUpdate) return info.isUpdate ? u"取消预订" : u"预订更新";
  if (info.canDownload) return Equals(info.chargeMode, u"0") ? u"下载全书" : u"订购下载";
  return nullptr;
}

CBookInfoPanel::CBookInfoPanel(CPageManager* manager, IOwner* owner)
    : CPageBase(manager), m_pOwner(owner), m_pCover(nullptr), m_bCoverPending(0), m_pPicFavorite(nullptr), m_pFavorite(nullptr),
      m_pFavoriteContent(nullptr), m_pPicFlower(nullptr), m_pFlower(nullptr), m_pFlowerContent(nullptr),
      m_pPicReader(nullptr), m_pReader(nullptr), m_pReaderContent(nullptr), m_pPicClick(nullptr), m_pClick(nullptr),
      m_pClickContent(nullptr), m_pStars{}, m_starPaths{}, m_pOnline(nullptr), m_pDownload(nullptr), m_nDownloadX(0),
      m_nDownloadY(0), m_pContent(nullptr), m_pBookingText(nullptr) {
  SetPlaceholderOff(1);
}

CBookInfoPanel::~CBookInfoPanel() {
  CPortalChannel* ch = CatalogEnv().channel;
  // The channel may hold this panel as its listener, so it is detached before the controls are
  // freed; another listener is left in place.
  if (ch && ch->m_pListener == this) ch->SetListener(nullptr);
  CWidget* controls[] = {m_pCover, m_pPicFavorite, m_pFavorite, m_pFavoriteContent, m_pPicFlower, m_pFlower,
                         m_pFlowerContent, m_pPicReader, m_pReader, m_pReaderContent, m_pPicClick, m_pClick,
                         m_pClickContent, m_pStars[0], m_pStars[1], m_pStars[2], m_pStars[3], m_pStars[4],
                         m_pOnline, m_pDownload};
  // Each control leaves the child list before it is deleted, so no freed pointer stays there. Null
  // entries were not created by LoadSkin.
  for (CWidget* c : controls) {
    if (!c) continue;
    RemoveChild(c);
    delete c;
  }
  FreeText(m_pBookingText);
}

CBookInfoPanel* CreateBookInfoPanel(CAppFrame* frame, CPageManager* manager, CBookInfoPanel::IOwner* owner) {
  CBookInfoPanel* panel = new (std::nothrow) CBookInfoPanel(manager, owner);
  if (!panel) return nullptr;
  panel->LoadSkin(frame);
  return panel;
}

void CBookInfoPanel::LoadSkin(CAppFrame* frame) {
  Create(frame, 1);
  CSkinBase* skin = frame ? frame->GetSkin() : nullptr;
  if (skin) skin->SelectSection(u"BookDetail");
  auto label = [&](const char16_t* element, const char16_t* text) {
    CTextLabel* l = CreateTextLabel(frame, element, 0, 0, 0, 0, text, nullptr, nullptr, UiMetrics().m_nFontNormal, 0,
                                    EAnchor_VCenter, 0);
    if (l) l->SetHiTextColorIndex(2);
    return l;
  };
  m_pCover = CreateImageCtrl(frame, u"PicPreview", 0);
  m_pPicFavorite = CreateImageCtrl(frame, u"PicFavorite", 0);
  m_pFavorite = CreatePushButton(frame, this, u"Favorite");
  m_pFavoriteContent = label(u"FavoriteContent", nullptr);
  m_pPicFlower = CreateImageCtrl(frame, u"PicSendFlower", 0);
  m_pFlower = CreatePushButton(frame, this, u"SendFlower");
  m_pFlowerContent = label(u"SendFlowerContent", nullptr);
  m_pPicReader = CreateImageCtrl(frame, u"PicReader", 0);
  m_pReader = label(u"Reader", u"读者");
  m_pReaderContent = label(u"ReaderContent", nullptr);
  m_pPicClick = CreateImageCtrl(frame, u"PicClick", 0);
  m_pClick = label(u"Click", u"点击");
  m_pClickContent = label(u"ClickContent", nullptr);
  const char16_t* stars[5] = {u"PicMark0", u"PicMark1", u"PicMark2", u"PicMark3", u"PicMark4"};
  for (int k = 0; k < 5; ++k) m_pStars[k] = CreateImageCtrl(frame, stars[k], 0);
  m_pOnline = CreatePushButtonAlt(frame, this, u"BtnOnline");
  m_pDownload = CreatePushButtonAlt(frame, this, u"BtnDownload");
  // The skin position is kept because LayoutControls may move this button onto the read button's
  // place and must be able to put it back for a later record.
  if (m_pDownload) {
    m_nDownloadX = m_pDownload->GetLeft();
    m_nDownloadY = m_pDownload->GetTop();
  }
  struct Child {
    CWidget* w;
    int order;
  } children[] = {{m_pCover, 0},          {m_pPicFavorite, 5},   {m_pFavoriteContent, 10}, {m_pPicFlower, 15},
                  {m_pFlowerContent, 20}, {m_pPicReader, 25},    {m_pReader, 30},          {m_pReaderContent, 35},
                  {m_pPicClick, 40},      {m_pClick, 45},        {m_pClickContent, 50},    {m_pStars[0], 55},
                  {m_pStars[1], 60},      {m_pStars[2], 65},     {m_pStars[3], 70},        {m_pStars[4], 75},
                  {m_pOnline, 76},        {m_pDownload, 77},     {m_pFavorite, 78},        {m_pFlower, 79}};
  for (const Child& c : children)
    if (c.w) AddChild(c.w, 0, c.order, c.order, 0, 0);
  if (m_pFavorite) m_pFavorite->SetCaption(u"收藏");
  if (m_pFlower) m_pFlower->SetCaption(u"鲜花");
  if (m_pCover) {
    int w = m_pCover->GetWidth(), h = m_pCover->GetHeight();
    m_pCover->SetLoadingImage(kDefaultCover, nullptr, 1);
    if (w > 0 && h > 0) m_pCover->SetSize(w, h);
  }
  // The icons keep the size of their skin boxes: the flower picture is shared with the reading menus,
  // which draw it larger than the other count icons.
  auto icon = [frame](CImageCtrl* pic, const char16_t* path) {
    if (!pic) return;
    const int w = pic->GetWidth(), h = pic->GetHeight();
    pic->LoadImage(path, 0);
    COrvoImage* image = pic->GetImage();
    // A second, scaled load is made only when the picture differs from its skin box. If that load
    // fails, the unscaled picture stays.
    if (!frame || w <= 0 || h <= 0 || !image || (image->Width() == w && image->Height() == h)) return;
    if (COrvoImage* fitted = frame->LoadImageEx(path, EImage_Scale, w, h)) pic->SetImage(fitted, 0);
  };
  icon(m_pPicFavorite, u"\\readbookinfo\\collect.png");
  icon(m_pPicFlower, u"\\readbookinfo\\flowers.png");
  icon(m_pPicReader, u"\\readbookinfo\\reader.png");
  icon(m_pPicClick, u"\\readbookinfo\\summary.png");
  for (CTextLabel* l : {m_pFavoriteContent, m_pFlowerContent, m_pReaderContent, m_pClickContent})
    if (l) l->SetHiTextColorIndex(33);
}

void CBookInfoPanel::OnDraw() {
  if (m_pEngine) m_pEngine->DrawFillRect(m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight, GetPaletteColor(26));
  CPageBase::OnDraw();
}

// Goes through a char buffer because snprintf writes no char16_t. A 32-bit int needs at most 11
// characters, so 16 places also hold the terminator.
void CBookInfoPanel::SetNumber(CTextLabel* label, int value) {
  if (!label) return;
  char16_t text[16];
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", value);
  int i = 0;
  for (; buf[i] && i < 15; ++i) text[i] = static_cast<char16_t>(buf[i]);
  text[i] = 0;
  label->SetText(text);
  label->Refresh(1);
}

// Width and height are read before the picture is removed and restored last, because the next
// cover is stretched to whatever size the control has then.
void CBookInfoPanel::SetCoverState(int loading) {
  if (!m_pCover) return;
  const int w = m_pCover->GetWidth(), h = m_pCover->GetHeight();
  m_pCover->SetImage(nullptr, 0);
  // While the picture is on its way the default cover turns a waiting animation; once it cannot be
  // had the default cover stays, still.
  m_pCover->SetLoadingImage(kDefaultCover, nullptr, loading);
  if (w > 0 && h > 0) m_pCover->SetSize(w, h);
}

void CBookInfoPanel::OnPageLeft() {
  if (!m_bCoverPending) return;
  m_bCoverPending = 0;
  SetCoverState(0);
}

void CBookInfoPanel::Update(tagContentInfo* content, const char16_t* file) {
  m_bCoverPending = 0;
  m_pContent = content;
  // Without a record the counts, stars and buttons keep what they showed, but OnEditDone ignores
  // presses while m_pContent is null.
  if (!content) {
    SetCoverState(1);
    return;
  }
  // The cover is fetched into the folder of the reply file.
  if (content->smallLogo && content->smallLogo[0] && file && file[0]) {
    // Finds the last backslash, ignoring one at the very start. C:\a\r.xml gives last = 4 and the
    // folder C:\a, without a trailing backslash.
    int last = -1;
    for (int i = 1; file[i]; ++i)
      if (file[i] == u'\\') last = i;
    if (last > 0 && CatalogEnv().channel) {
      std::u16string folder(file, static_cast<size_t>(last));
      SetCoverState(1);
      // Set before the call so that an answer arriving inside it can clear the flag; the test
      // after the call then leaves the handled result alone.
      m_bCoverPending = 1;
      if (!CatalogEnv().channel->DownloadImage(this, content->smallLogo, folder.c_str(), 0, 0, 1) && m_bCoverPending) {
        m_bCoverPending = 0;
        SetCoverState(0);
      }
    }
  }
  // With no download under way the default cover is still needed, unless a picture is there
  // already, such as one delivered inside the call.
  if (!m_bCoverPending && (!m_pCover || !m_pCover->GetImage())) SetCoverState(0);
  SetNumber(m_pFavoriteContent, content->favoriteValue);
  SetNumber(m_pFlowerContent, content->flowerValue);
  SetNumber(m_pReaderContent, content->readerValue);
  SetNumber(m_pClickContent, content->clickValue);
  const int score = ScoreFromMark(content->mark);
  for (int k = 1; k <= 5; ++k) {
    m_starPaths[k - 1] = StarImageForScore(score, k);
    if (m_pStars[k - 1]) m_pStars[k - 1]->LoadImage(m_starPaths[k - 1], 0);
  }
  if (m_pOnline) {
    const char16_t* caption = ReadButtonCaption(content->contentType);
    if (caption) m_pOnline->SetCaption(caption);
    m_pOnline->SetVisible(caption ? 1 : 0);
  }
  if (m_pDownload) {
    m_pDownload->SetVisible(1);
    const char16_t* caption = DownloadButtonCaption(*content);
    if (caption) m_pDownload->SetCaption(caption);
    else m_pDownload->SetVisible(0);
  }
  // Layout comes last because the download button's place depends on the visibility of the read
  // button set just above.
  LayoutControls();
}

void CBookInfoPanel::LayoutControls() {
  auto takeSize = [](CWidget* to, CWidget* from) {
    if (to && from) to->SetSize(from->GetWidth(), from->GetHeight());
  };
  // A count reaches the panel's right edge, or the next column's icon (landscape skins put the
  // counts in two columns).
  if (m_pFavoriteContent && m_pFavorite) {
    // In a panel from 0 to 320, a favourite count at 60 with the reader icon at 160 gets the width
    // 160 - 60 = 100; without that icon, 260.
    int right = m_nX + m_nWidth;
    if (m_pPicReader && m_pPicReader->GetLeft() > m_pFavoriteContent->GetLeft()) right = m_pPicReader->GetLeft();
    m_pFavoriteContent->SetSize(right - m_pFavoriteContent->GetLeft(), m_pFavorite->GetHeight());
  }
  // Sizes pass down a chain, so the order matters: favourite, flower, reader, then click count. A
  // reader count at 230 inherits the width 100 and would end at 330; the loop below cuts it to 90.
  takeSize(m_pFlowerContent, m_pFavoriteContent);
  takeSize(m_pReader, m_pFlower);
  takeSize(m_pReaderContent, m_pFlowerContent);
  takeSize(m_pClick, m_pReader);
  takeSize(m_pClickContent, m_pReaderContent);
  // A count in the right column stops at the panel's edge.
  for (CTextLabel* l : {m_pReaderContent, m_pClickContent})
    if (l && l->GetLeft() + l->GetWidth() > m_nX + m_nWidth)
      l->SetSize(std::max(0, m_nX + m_nWidth - l->GetLeft()), l->GetHeight());
  for (CTextLabel* l : {m_pFavoriteContent, m_pFlowerContent, m_pReader, m_pReaderContent, m_pClick, m_pClickContent})
    if (l) l->Refresh(1);
  // The saved position is set again whenever the read button is visible, so a button moved for an
  // earlier record returns to its own place.
  if (m_pDownload && m_pOnline) {
    if (m_pOnline->IsVisible()) m_pDownload->SetPosition(m_nDownloadX, m_nDownloadY);
    else m_pDownload->SetPosition(m_pOnline->GetLeft(), m_pOnline->GetTop());
  }
}

// The text is shown as given, without parsing. With null text or another code nothing changes, and
// the owner is not told.
void CBookInfoPanel::SetCount(int code, const char16_t* text) {
  if (!text) return;
  CTextLabel* label = code == RT_ADD_FAVORITE ? m_pFavoriteContent : code == RT_SUBMIT_VOTE ? m_pFlowerContent : nullptr;
  if (!label) return;
  label->SetText(text);
  label->Refresh(1);
  if (m_pOwner) m_pOwner->DeleteReplyFile();
}

// A press changes no label here: counts and captions follow when the reply arrives, so a failed
// request leaves them alone. The four buttons return handled even without a channel or owner to
// act.
int CBookInfoPanel::OnEditDone(CWidget* sender) {
  CPortalChannel* channel = CatalogEnv().channel;
  if (!sender || !m_pContent) return 0;
  if (sender == m_pFavorite) {
    if (channel) channel->AddFavorite(this, m_pContent->contentID, 1, 1);
  } else if (sender == m_pFlower) {
    if (channel) channel->SubmitVote(this, m_pContent->contentID, 1, 1, 1);
  } else if (sender == m_pOnline) {
    if (m_pOwner) m_pOwner->OpenContent(25);
  } else if (sender == m_pDownload) {
    // isUpdate picks the opposite request: set, it cancels the booking; clear, it places one. The
    // flag changes with the reply, not with the press.
    if (m_pContent->canBookUpdate) {
      if (!channel) return EResult_Handled;
      if (m_pContent->isUpdate) channel->UnbookUpdate(this, m_pContent->contentID, 1, 20, 1, 1);
      else channel->BookUpdate(this, m_pContent->contentID, 1, 1);
    } else if (m_pContent->canDownload) {
      if (m_pOwner) m_pOwner->OpenContent(38);
    }
  } else {
    return 0;
  }
  return EResult_Handled;
}

void CBookInfoPanel::OnPortalResponse(CPortalChannel*, int event, const void* data, int length, int requestType,
                                      const char16_t* file) {
  if (event != EPortal_Reply) {
    // A cover that failed or was dropped is not asked again: the default cover stays.
    if (requestType == RT_FILE_DOWNLOAD && m_bCoverPending && (event == EPortal_Failed || event == EPortal_Cancelled)) {
      m_bCoverPending = 0;
      SetCoverState(0);
    }
    return;
  }
  switch (requestType) {
    case RT_ADD_FAVORITE: {
      int value = 0;
      if (!ParseAddFavoriteRsp(data, length, &value)) value = 0;
      SetNumber(m_pFavoriteContent, value);
      CatalogShowTimed(nullptr, u"收藏成功,请进入书架-收藏查看", 3000);
      if (m_pOwner) m_pOwner->DeleteReplyFile();
      break;
    }
    case RT_BOOK_UPDATE:
      // An empty reply is dropped before anything changes, so the booking flag and the caption
      // keep matching each other.
      if (!data || length <= 0) return;
      if (m_pContent) m_pContent->isUpdate = 1;
      if (m_pDownload) m_pDownload->SetCaption(u"取消预订");
      // The parser writes a new pointer into the member, so the previous booking text is freed
      // first. The new one stays until the next booking reply or the destructor.
      FreeText(m_pBookingText);
      ParseBookUpdateRsp(data, length, &m_pBookingText);
      if (m_pBookingText) CatalogShowTimed(nullptr, m_pBookingText, 3000);
      if (m_pOwner) m_pOwner->DeleteReplyFile();
      break;
    case RT_UNBOOK_UPDATE:
      if (!data || length <= 0) return;
      if (m_pContent) m_pContent->isUpdate = 0;
      if (m_pDownload) m_pDownload->SetCaption(u"预订更新");
      CatalogShowTimed(nullptr, u"取消预订更新成功", 3000);
      if (m_pOwner) m_pOwner->DeleteReplyFile();
      break;
    case RT_SUBMIT_VOTE: {
      tagVoteResult vote{};
      // An unreadable reply keeps the old flower count. vote starts zeroed and is released on
      // either path, after its last use.
      if (ParseSubmitVoteRsp(data, length, &vote)) SetNumber(m_pFlowerContent, vote.flowerValue);
      CatalogShowTimed(nullptr, u"送花成功!", 3000);
      if (m_pOwner) m_pOwner->DeleteReplyFile();
      ReleaseVoteResult(&vote);
      break;
    }
    case RT_FILE_DOWNLOAD: {
      m_bCoverPending = 0;
      bool drawn = false;
      if (file && m_pCover) {
        int w = m_pCover->GetWidth(), h = m_pCover->GetHeight();
        COrvoImage* image = COrvoImage::CreateImage(0, 0, 24);
        if (image && COrvoImage::LoadAImage(file, image)) {
          // Stretching to the control's current size, and setting that size again afterwards,
          // makes a cover of other proportions fill the skin's box.
          if (m_pEngine && w > 0 && h > 0) m_pEngine->StretchImage(image, SSIZE(w, h));
          m_pCover->SetImage(image, 1);
          m_pCover->SetSize(w, h);
          drawn = true;
        } else {
          COrvoImage::DeleteAImage(image);
        }
      }
      // A reply that is not a picture leaves the default cover.
      if (!drawn) SetCoverState(0);
      break;
    }
    default:
      break;
  }
}
