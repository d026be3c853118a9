// The fee page and its order view.
#include "pages/catalog/order/fee_process_page.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "pages/catalog/catalog_env.h"
#include "pages/catalog/order/order_options.h"
#include "download_store/download_task.h"
#include "platform/pal.h"
#include "portal/chapter_replies.h"
#include "portal/reply_frame.h"
#include "ui/controls/list_items.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/titled_page.h"
#include "ui/framework/ui_base.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Lists the ways to buy a content item, sends the chosen order and then opens the chapter or
// starts the download. OpenFeeProcess parses an offer into the single registered view before the
// page is shown, and OnShow then supplies the request with its ids and names. A choice runs
// through OnOptionChosen and SendOrder to the channel; the answer comes back in OnPortalResponse,
// and some follow-ups wait in OnDialogResult until a message closes. Rebuild picks the waiting
// row, the issue list or the product list from flags, in that order, so flags and records must
// change together.
constexpr int kIssuePageSize = 20;

std::u16string Str(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }
// The pointer leads into the string itself and is good only while that string lives unchanged. An
// empty string becomes null, so an absent id and an empty one are passed on alike.
const char16_t* OrNull(const std::u16string& s) { return s.empty() ? nullptr : s.c_str(); }

void ShowTimed(IPortalDialogListener* listener, const char16_t* text, const char16_t* right) {
  if (CPortalApp* app = GetPortalApp()) app->ShowTimedMessage(listener, text, nullptr, right, 3000);
}

void ShowBox(IPortalDialogListener* listener, const char16_t* title, const char16_t* text, const char16_t* left,
             const char16_t* right) {
  CatalogAsk(listener, title, text, left, right);
}

}  // namespace

// One shared set, created at the first call. OpenOrderedChapter and StartContentDownload test the
// hook they need and show the unsupported message when it is null.
tagFeeHooks& FeeHooks() {
  static tagFeeHooks hooks;
  return hooks;
}

CFeeProcessView* CFeeProcessView::s_pInstance = nullptr;

CFeeProcessView::CFeeProcessView()
    : m_nRequesterPageId(-1), m_nOrderMode(-1), m_nChosenIndex(0), m_bProductList(0), m_bIssueList(0),
      m_bWaitingRow(0), m_nIssuePage(0), m_nRequestedIssuePage(0), m_nIssueTotal(0), m_nContentKind(0),
      m_nChargeMode(0), m_nPackageType(0), m_bNoAutoOpen(0), m_bChapterOnly(0), m_bOpenAtOnce(1),
      m_bChapterWaiting(0), m_bDeleteStoredChapter(0), m_bOrderSucceeded(0), m_bAwaitingConfirm(0),
      m_pRowFont(nullptr), m_pButtonImage(nullptr), m_pButtonFocusImage(nullptr), m_nPenDownX(0), m_nPenDownY(0) {
  // Both records must be initialised here, since LoadReply and the destructor release them even if
  // no reply was ever kept.
  InitContentProductInfo(&m_product);
  InitFascicleList(&m_issues);
  s_pInstance = this;
}

CFeeProcessView::~CFeeProcessView() {
  // A later view may have registered itself since, and its registration must survive this one's
  // end.
  if (s_pInstance == this) s_pInstance = nullptr;
  CPortalChannel* ch = CatalogEnv().channel;
  if (ch && ch->m_pListener == this) ch->SetListener(nullptr);
  ForgetStoredChapter();
  ReleaseContentProductInfo(&m_product);
  ReleaseFascicleList(&m_issues);
  if (m_pRowFont) ReleaseCachedFont(m_pRowFont);
}

// There is one fixed name, so one chapter at a time can wait here; whoever stores it must also see
// to its deletion.
std::u16string CFeeProcessView::WaitingChapterPath() { return CatalogDataFolder() + u"\\temp.dat"; }

CPageManager* CFeeProcessView::Pages() const { return m_pFrame ? m_pFrame->GetPageManager() : nullptr; }

void CFeeProcessView::LoadResources() {
  // Each resource is loaded only while it is missing. Rebuild calls this each time, so an image
  // that failed to load is tried again then.
  if (!m_pRowFont) m_pRowFont = GetCachedFont(UiMetrics().m_nFontNormal, 0, 0, nullptr);
  if (m_pFrame) {
    if (!m_pButtonImage) m_pButtonImage = m_pFrame->LoadImage(u"\\control\\button_22.png");
    if (!m_pButtonFocusImage) m_pButtonFocusImage = m_pFrame->LoadImage(u"\\control\\button_21.png");
  }
}

// ---- replies that fill the lists ------------------------------------------------------------------

int CFeeProcessView::LoadReply(int type, const void* data, int length) {
  // The result is 1 only when a product offer says there is nothing to buy. A filled list and an
  // unreadable reply both give 0, which is why ShowFeeProcessFor checks the list flags as well.
  if (type == EFeeReply_Issues) {
    tagFascicleList issues;
    InitFascicleList(&issues);
    if (!data || length <= 0 || !ParseGetFascicleListRsp(&issues, data, length)) {
      ReleaseFascicleList(&issues);
      m_nIssueTotal = 0;
      return 0;
    }
    m_nIssueTotal = issues.totalRecordCount;
    if (issues.fascicles && issues.fascicles->m_nCount > 0) {
      ReleaseFascicleList(&m_issues);
      // The plain copy hands over the pointers inside the record, so the local one must not be
      // released on this path. The old record has to be released before it is overwritten.
      m_issues = issues;
      m_bIssueList = 1;
      // Must precede Rebuild, which marks this page in the page bar. An empty or unreadable reply
      // leaves the shown page and its number as they were.
      m_nIssuePage = m_nRequestedIssuePage;
      Rebuild();
    } else {
      ReleaseFascicleList(&issues);
    }
    return 0;
  }
  // Cleared before parsing, so that after a bad offer GetOrderProductId and GetOrderCatalogId do
  // not return ids from an earlier one.
  m_productId.clear();
  m_catalogId.clear();
  tagContentProductInfo info;
  InitContentProductInfo(&info);
  if (!data || length <= 0 || !ParseGetContentProductInfoRsp(&info, data, length)) {
    ReleaseContentProductInfo(&info);
    return 0;
  }
  // Content that is already ordered or has charge mode 0 needs no order, so no list is built.
  if (info.isOrdered || info.chargeMode == 0) {
    ReleaseContentProductInfo(&info);
    return 1;
  }
  m_nChargeMode = info.chargeMode;
  if (info.productInfo && info.productInfo->productID && info.productInfo->productID[0]) {
    // Ids are kept whole: a cut id would order another product.
    m_productId = info.productInfo->productID;
    if (info.catalogInfo && info.catalogInfo->catalogID) m_catalogId = info.catalogInfo->catalogID;
    ReleaseContentProductInfo(&m_product);
    // Ownership moves with this copy, as for the issues above; info is released only on the paths
    // that do not keep it.
    m_product = info;
    m_bProductList = 1;
    m_bWaitingRow = 0;
    Rebuild();
  } else {
    ReleaseContentProductInfo(&info);
  }
  m_nChosenIndex = 0;
  return 0;
}

void CFeeProcessView::Rebuild() {
  EnsureList();
  if (!m_pList) return;
  m_pList->DeleteAllItems();
  m_pList->SetPageCount(0);
  LoadResources();
  tagOrderRowStyle style;
  style.titleFont = m_pRowFont ? m_pRowFont : m_pFont;
  style.detailFont = style.titleFont;
  style.buttonImage = m_pButtonImage;
  style.focusImage = m_pButtonFocusImage;
  // A list that has no drawing width yet falls back to the panel's own width.
  style.listWidth = m_pList->GetItemDrawWidth() > 0 ? m_pList->GetItemDrawWidth() : GetWidth();
  if (m_bIssueList && m_bChapterWaiting) {
    // An ordered issue waits: one row offers it for reading instead of the lists.
    ReleaseFascicleList(&m_issues);
    m_bIssueList = 0;
    m_bWaitingRow = 1;
  }
  if (m_bWaitingRow) {
    CChoiceItem* row = new (std::nothrow) CChoiceItem();
    if (row) {
      row->SetTitleFont(style.titleFont, 0, 0);
      row->SetDetailFont(style.titleFont, 0, 0);
      row->SetImages(style.buttonImage, style.focusImage);
      row->SetWrappedText(u"您已订购该分册,无需订购可阅读", style.listWidth - 12);
      row->SetButtons(1, 0);
      row->SetCaption(u"开始阅读", 0);
      m_pList->AddItem(row, 1);
    }
  } else if (m_bIssueList) {
    AddFascicleOrderOptions(&m_issues, m_pList, style);
    // Rounds up: 45 issues give (45 + 19) / 20 = 3 pages. With 20 or fewer the count stays at the
    // 0 set above and no bar is built.
    if (m_nIssueTotal > kIssuePageSize) {
      m_pList->SetPageCount((m_nIssueTotal + kIssuePageSize - 1) / kIssuePageSize);
      m_pList->BuildPageBar(m_nIssuePage, 0);
    }
  } else if (m_bProductList) {
    AddProductOrderOptions(&m_product, m_product.productInfo, m_pList, style);
  }
  m_pList->SelectFirstSelectable();
  m_pList->UpdateLayout();
  SetFocus(1);
}

// ---- the request ------------------------------------------------------------------------------------

void CFeeProcessView::TakeRequest(const tagFeeRequest* r) {
  // Without a request the ids and names stay as they are and only the order state below is reset.
  // With one, the texts are copied, so the caller's record need not outlive the call.
  if (r) {
    m_nContentKind = r->contentKind;
    m_chapterId = Str(r->chapterId);
    m_contentId = Str(r->contentId);
    m_contentName = Str(r->contentName);
    m_chapterName = Str(r->chapterName);
    m_chapterFile = Str(r->chapterFile);
    // LoadReply may already have taken a catalogue id from the offer, so an empty one in the
    // request must not replace it.
    if (r->catalogId && r->catalogId[0]) m_catalogId = r->catalogId;
    m_nChargeMode = r->chargeMode;
    m_packageName = Str(r->packageName);
    m_nPackageType = r->packageType;
    m_bNoAutoOpen = r->noAutoOpen;
    m_bChapterOnly = r->chapterOnly;
    m_authorName = Str(r->authorName);
    m_authorId = Str(r->authorId);
    m_coverUrl = Str(r->coverUrl);
    m_description = Str(r->description);
  }
  // This wipes the requester, so SetOrderRequester has to be called after the page has taken its
  // request.
  m_nRequesterPageId = -1;
  m_bOpenAtOnce = 1;
  m_bChapterWaiting = 0;
  m_bOrderSucceeded = 0;
  m_bAwaitingConfirm = 0;
  ForgetStoredChapter();
}

// Deletes the file only when it is the view's own temporary copy. A file owned by the cache is
// merely forgotten.
void CFeeProcessView::ForgetStoredChapter() {
  if (!m_storedChapter.empty() && m_bDeleteStoredChapter) PalDeletePath(m_storedChapter.c_str(), 0);
  m_storedChapter.clear();
  m_bDeleteStoredChapter = 0;
}

// Called when the page is hidden: a yes that arrives afterwards finds no pending question and
// orders nothing.
void CFeeProcessView::Forget() { m_bAwaitingConfirm = 0; }

// ---- choosing and ordering -------------------------------------------------------------------------

int CFeeProcessView::OnItemActivated(CListCtrl*, int index, CListItem*) {
  OnOptionChosen(index);
  return 1;
}

int CFeeProcessView::OnPageChanged(CListCtrl*, int page) {
  OnIssuePageJump(page);
  return 1;
}

tagOrderOption* CFeeProcessView::ChosenOption() {
  // The option is looked up by index at each use and not kept, because Rebuild deletes the rows.
  if (!m_pList || (!m_bIssueList && !m_bProductList)) return nullptr;
  auto* row = dynamic_cast<CChoiceItem*>(m_pList->GetItem(m_nChosenIndex));
  return row ? row->GetRecord() : nullptr;
}

void CFeeProcessView::OnOptionChosen(int index) {
  // While a chapter waits, choosing a row opens it and orders nothing. The file is deleted as soon
  // as the opener returns, so the opener must have finished with it by then; with m_bNoAutoOpen it
  // is deleted unopened.
  if (m_bChapterWaiting || m_bWaitingRow) {
    m_bChapterWaiting = 0;
    const std::u16string waiting = WaitingChapterPath();
    if (!m_bNoAutoOpen) OpenOrderedChapter(waiting);
    PalDeletePath(waiting.c_str(), 0);
    return;
  }
  if (!m_pList) return;
  auto* row = dynamic_cast<CChoiceItem*>(m_pList->GetItem(index));
  tagOrderOption* o = row ? row->GetRecord() : nullptr;
  if (!o) return;
  // The order of the tests below decides. An option with both a product and a catalogue id, but no
  // issue id, is bought as a package by button 1 and as a product by the other button.
  const bool hasProduct = o->productID && o->productID[0];
  const bool hasCatalog = o->catalogID && o->catalogID[0];
  // The issue offer's second button asks for the serial's issues from the first one.
  if (o->pressedButton == 1 && o->fascicleID && o->fascicleID[0]) {
    m_nRequestedIssuePage = 0;
    OnIssuePageJump(0);
    return;
  }
  if (o->pressedButton == 1 && hasCatalog) {
    AskPackage(index);
    return;
  }
  if (hasProduct) {
    m_nOrderMode = EOrder_Product;
    m_nChosenIndex = index;
    SendOrder();
  } else if (hasCatalog) {
    AskPackage(index);
  } else {
    ShowBox(nullptr, u"掌上书苑", u"无法订购", u"确定", nullptr);
  }
}

void CFeeProcessView::AskPackage(int index) {
  auto* row = m_pList ? dynamic_cast<CChoiceItem*>(m_pList->GetItem(index)) : nullptr;
  tagOrderOption* o = row ? row->GetRecord() : nullptr;
  if (!o) return;
  m_nOrderMode = EOrder_Package;
  m_nChosenIndex = index;
  // Type 6 is ordered without a question, and its success message does not name the package
  // either.
  if (o->catalogType == 6) {
    SendOrder();
    return;
  }
  // The package is charged monthly: it is ordered only when the user says yes to the question.
  m_bAwaitingConfirm = 1;
  // The mode and the index stay set while the box is open; OnDialogResult calls SendOrder, which
  // picks them up.
  ShowBox(this, u"掌上书苑", u"本书包订购当日生效,当月扣费(不支持书券支付),确定办理?", u"确定", u"取消");
}

void CFeeProcessView::OnIssuePageJump(int page) {
  CPortalChannel* ch = CatalogEnv().channel;
  if (m_contentId.empty() || !ch || page < 0) return;
  // The wanted page is only noted here. It becomes the shown page when LoadReply gets a list with
  // issues in it.
  m_nRequestedIssuePage = page;
  ch->GetFascicleList(this, m_contentId.c_str(), page * kIssuePageSize + 1, kIssuePageSize, 0, 1, 1);
}

void CFeeProcessView::SendOrder() {
  CPortalChannel* ch = CatalogEnv().channel;
  tagOrderOption* o = ChosenOption();
  // The option is fetched before the index is reset, and both resets come before any return. A
  // second call without a new choice therefore finds the idle mode and sends nothing.
  const int mode = m_nOrderMode;
  m_nOrderMode = EOrder_Idle;
  m_nChosenIndex = 0;
  if (!ch || !o) return;
  const char16_t* content = OrNull(m_contentId);
  const char16_t* chapter = OrNull(m_chapterId);
  const char16_t* fascicle = o->fascicleID && o->fascicleID[0] ? o->fascicleID : nullptr;
  if (mode == EOrder_Package) {
    m_packageName = Str(o->catalogName);
    m_nPackageType = o->catalogType;
    ch->SubscribeCatalog(this, o->catalogID, 1, 1);
    return;
  }
  if (mode != EOrder_Product) return;
  const bool productList = !m_bIssueList && m_bProductList;
  // The first case that fits wins, so the order of the cases matters. For a text chapter with
  // charge mode 2 and no issue id, a serialCount of 3 takes the third case and sends the count; a
  // serialCount of 1 falls through to SubscribeContent2 with the chapter alone.
  if (m_nChargeMode != 1 && m_nContentKind == EContent_Comic) {
    ch->SubscribeContent(this, o->productID, content, chapter, fascicle, o->catalogID, o->serialCount, 1, 1);
  } else if (m_nChargeMode != 1 && !chapter && !fascicle) {
    ch->SubscribeContent(this, o->productID, content, u"-1", nullptr, o->catalogID, 0, 1, 1);
  } else if (m_nChargeMode != 1 && o->serialCount > 1) {
    ch->SubscribeContent(this, o->productID, content, chapter, fascicle, o->catalogID, o->serialCount, 1, 1);
  } else if (m_nChargeMode == 1 && !chapter && !fascicle) {
    ch->SubscribeContent(this, o->productID, content, nullptr, nullptr, o->catalogID, 1, 1, 1);
  } else if (productList && chapter && fascicle) {
    ch->SubscribeContent(this, o->productID, content, nullptr, fascicle, o->catalogID, o->serialCount, 1, 1);
  } else if (productList && chapter) {
    m_bOpenAtOnce = 0;
    ch->SubscribeContent2(this, o->productID, content, chapter, nullptr, o->catalogID, 0, nullptr, 1, 1);
  } else if (fascicle) {
    // An issue that is already ordered opens at once. Otherwise OnChapterOrder holds the chapter
    // back behind the success message or the waiting row.
    m_bOpenAtOnce = o->isOrdered;
    ch->SubscribeContent2(this, o->productID, content, nullptr, fascicle, o->catalogID, 0, nullptr, 1, 1);
  } else {
    m_bOpenAtOnce = 0;
    ch->SubscribeContent2(this, o->productID, content, chapter, nullptr, o->catalogID, 0, nullptr, 1, 1);
  }
}

void CFeeProcessView::OnDialogResult(int result) {
  // Result 0 counts as a yes only while the package question is pending, so the same answer from
  // another box orders nothing.
  if (result == 0 && m_bAwaitingConfirm) {
    m_bAwaitingConfirm = 0;
    SendOrder();
  } else if (result == 3 || result == 4) {
    // A timed message closed (the application hands portal listeners its end as 4).
    if (m_bOrderSucceeded) {
      m_bOrderSucceeded = 0;
      CPortalChannel* ch = CatalogEnv().channel;
      // A bought chapter is fetched again and opened when it arrives. Comics and orders without a
      // chapter id go to the download instead.
      if (!m_chapterId.empty() && m_nContentKind != EContent_Comic) {
        if (ch) ch->GetChapterInfo2(this, m_contentId.c_str(), m_chapterId.c_str(), 0, nullptr, -1, 0, nullptr, 1, 1);
      } else {
        RequestDownload();
      }
    } else if (!m_storedChapter.empty()) {
      // The copy keeps the path valid should m_storedChapter be cleared while the chapter is
      // opening. Forgetting comes last because it may delete the file.
      const std::u16string file = m_storedChapter;
      OpenOrderedChapter(file);
      ForgetStoredChapter();
    }
  }
  // Any answer other than 0 withdraws the package question. SendOrder has already read the mode
  // and index that are reset next.
  if (result != 0) m_bAwaitingConfirm = 0;
  m_nOrderMode = EOrder_Idle;
  m_nChosenIndex = 0;
}

void CFeeProcessView::RequestDownload() {
  CPortalChannel* ch = CatalogEnv().channel;
  if (!ch || m_contentId.empty()) return;
  ch->DownloadContent(this, m_contentId.c_str(), OrNull(m_catalogId), OrNull(m_chapterId), m_nContentKind,
                      m_bChapterOnly, 1, 1);
}

void CFeeProcessView::OpenOrderedChapter(const std::u16string& file) {
  // The record holds bare pointers into the members and the file name, so m_chapterId may be
  // cleared only after the hook has returned.
  tagOrderedChapter chapter{file.c_str(), m_contentId.c_str(), m_contentName.c_str(), OrNull(m_chapterId),
                            OrNull(m_chapterFile)};
  if (FeeHooks().pfnOpenOrderedChapter) FeeHooks().pfnOpenOrderedChapter(m_pFrame, chapter);
  else ShowUnsupportedOperation(m_pFrame);
  // With the offers gone, OnPageReturned finds nothing to show when the reader closes and goes
  // back one page further.
  ReleaseContentProductInfo(&m_product);
  InitContentProductInfo(&m_product);
  ReleaseFascicleList(&m_issues);
  m_bProductList = 0;
  m_bIssueList = 0;
  m_bWaitingRow = 0;
  m_chapterId.clear();
  if (m_pList) m_pList->DeleteAllItems();
}

// ---- answers ----------------------------------------------------------------------------------------

void CFeeProcessView::OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length,
                                       int requestType, const char16_t* file) {
  if (event != EPortal_Reply) {
    if (requestType == RT_GET_FASCICLE_LIST) m_nRequestedIssuePage = m_nIssuePage;
    return;
  }
  const int code = channel ? channel->GetResultCode() : 0;
  switch (requestType) {
    case RT_SUBSCRIBE_CONTENT:
    case RT_SUBSCRIBE_CATALOG:
      if (code == 0) {
        // Set before the message appears, since OnDialogResult reads it at the message's end to
        // start the follow-up.
        m_bOrderSucceeded = 1;
        if (requestType == RT_SUBSCRIBE_CATALOG && !m_packageName.empty() && m_nPackageType != 6) {
          const std::u16string text = u"尊敬的用户,您已经成功订购[" + m_packageName + u"]书包,当日生效";
          ShowTimed(this, text.c_str(), nullptr);
        } else {
          ShowTimed(this, u"订购成功", nullptr);
        }
      } else if (code == 2022 && data && length > 0) {
        char16_t* description = nullptr;
        ParseSubscribeContentRsp(data, length, &description);
        // Shown without a listener, so closing this message starts neither a download nor a
        // chapter request.
        if (description) ShowTimed(nullptr, description, u"返回");
        FreeText(&description);
      }
      break;
    case RT_SUBSCRIBE_CONTENT2_CHAPTER:
      if (code == 0 || code == 2022) OnChapterOrder(data, length, file);
      break;
    case RT_GET_CHAPTER_INFO2:
      OnFollowUpChapter(data, length, file);
      break;
    case RT_GET_FASCICLE_LIST:
      if (code == 0) LoadReply(EFeeReply_Issues, data, length);
      // After a failure this drops the page that was asked for. After a success the two are
      // already equal.
      m_nRequestedIssuePage = m_nIssuePage;
      break;
    case RT_GET_CHAPTER_INFO:
    case RT_DOWNLOAD_CONTENT:
      OnDownloadReply(requestType, data, length, file);
      break;
    default:
      break;
  }
}

void CFeeProcessView::OnChapterOrder(const void* data, int length, const char16_t* file) {
  CPortalChannel* ch = CatalogEnv().channel;
  const int code = ch ? ch->GetResultCode() : 0;
  const std::u16string waiting = WaitingChapterPath();
  if (file && file[0] && PalPathExists(file)) {
    // The chapter is parked instead of opened. With an issue list on show, Rebuild replaces it by
    // the waiting row; with other rows, the flag alone makes the next choice open the chapter.
    if (code == 2022 && !m_bOpenAtOnce) {
      PalMoveFile(file, waiting.c_str(), 1);
      m_bChapterWaiting = 1;
      Rebuild();
      return;
    }
    if (!m_bNoAutoOpen) {
      if (!m_bOpenAtOnce) {
        // The chapter opens when the success message closes; the cache keeps its file.
        m_storedChapter = file;
        m_bDeleteStoredChapter = 0;
        ShowTimed(this, u"订购成功", nullptr);
      } else {
        OpenOrderedChapter(file);
      }
      return;
    }
    // With m_bNoAutoOpen no path is stored, so the end of this message opens nothing.
    if (!m_bOpenAtOnce) ShowTimed(this, u"订购成功", nullptr);
    return;
  }
  if (!data || length <= 0) {
    ShowBox(nullptr, nullptr, u"未知服务器错误", u"确定", nullptr);
    return;
  }
  if (code == 2022 && !m_bOpenAtOnce) {
    // The flag is set only after the write succeeded, so that no row offers a file that was not
    // stored.
    if (PalWriteFile(waiting.c_str(), data, length, 0, 0, 1)) {
      m_bChapterWaiting = 1;
      Rebuild();
    }
    return;
  }
  if (!m_bNoAutoOpen) {
    if (!PalWriteFile(waiting.c_str(), data, length, 0, 0, 1)) {
      ShowBox(nullptr, nullptr, u"未知服务器错误", u"确定", nullptr);
      return;
    }
    if (m_bOpenAtOnce) {
      OpenOrderedChapter(waiting);
      PalDeletePath(waiting.c_str(), 0);
    } else {
      // The file must last until the success message closes; the flag then lets
      // ForgetStoredChapter delete it.
      m_storedChapter = waiting;
      m_bDeleteStoredChapter = 1;
    }
  }
  if (!m_bOpenAtOnce) ShowTimed(this, u"订购成功", nullptr);
}

void CFeeProcessView::OnFollowUpChapter(const void* data, int length, const char16_t* file) {
  CPortalChannel* ch = CatalogEnv().channel;
  if (ch && ch->GetResultCode() == 2016) {
    // Still not bought: the offer comes again and the options are rebuilt.
    if (OpenFeeProcess(Pages(), data, length, EFeeReply_Product) != 1) return;
  } else if (ch && ch->GetResultCode() != 0) {
    m_chapterId.clear();
  }
  if (m_bNoAutoOpen) return;
  if (file && file[0] && PalPathExists(file)) {
    OpenOrderedChapter(file);
    return;
  }
  if (!data || length <= 0) return;
  const std::u16string waiting = WaitingChapterPath();
  // Write, open, delete, in this order: the opener can use the file only until OpenOrderedChapter
  // returns.
  if (!PalWriteFile(waiting.c_str(), data, length, 0, 0, 1)) return;
  OpenOrderedChapter(waiting);
  PalDeletePath(waiting.c_str(), 0);
}

void CFeeProcessView::OnDownloadReply(int requestType, const void* data, int length, const char16_t* file) {
  CPortalChannel* ch = CatalogEnv().channel;
  if (requestType == RT_DOWNLOAD_CONTENT && ch && ch->GetResultCode() == 2016) {
    if (OpenFeeProcess(Pages(), data, length, EFeeReply_Product) != 1) return;
  }
  // These pointers lead into the view's own strings, so CloseOptions, which may clear the chapter
  // id, has to come after the download has been started.
  tagFeeContent content{OrNull(m_coverUrl),  OrNull(m_contentName), OrNull(m_authorName), OrNull(m_authorId),
                        OrNull(m_contentId), OrNull(m_description), OrNull(m_chapterId),  OrNull(m_chapterName)};
  if (StartContentDownload(Pages(), data, length, content, m_nContentKind, m_bChapterOnly, file, m_nRequesterPageId,
                           1, 1))
    CloseOptions(0);
}

void CFeeProcessView::CloseOptions(int goBack) {
  if (m_bIssueList) {
    ReleaseFascicleList(&m_issues);
    m_bIssueList = 0;
    // An issue list opened over product offers closes back to them and the page stays. Without
    // such offers it was all the page had, so the caller's wish to go back stands.
    if (m_bProductList) goBack = 0;
    else m_chapterId.clear();
    Rebuild();
  } else {
    ReleaseContentProductInfo(&m_product);
    InitContentProductInfo(&m_product);
    m_bProductList = 0;
    m_bWaitingRow = 0;
    m_chapterId.clear();
    if (m_pList) m_pList->DeleteAllItems();
  }
  m_bOpenAtOnce = 1;
  m_bChapterWaiting = 0;
  // Going back may end the page: nothing of the view is used afterwards.
  if (goBack) {
    if (CPageManager* pages = Pages()) pages->GoBack(0);
  }
}

// Returning to the page drops any follow-up still pending. If no list and no waiting row is left,
// the page closes itself too.
void CFeeProcessView::OnPageReturned() {
  ForgetStoredChapter();
  m_bOrderSucceeded = 0;
  if (!m_bProductList && !m_bIssueList && !m_bWaitingRow) {
    if (CPageManager* pages = Pages()) pages->GoBack(0);
  }
}

int CFeeProcessView::OnPenDown(int x, int y) {
  m_nPenDownX = x;
  m_nPenDownY = y;
  return CListPanel::OnPenDown(x, y);
}

int CFeeProcessView::OnPenUp(int x, int y) {
  const int dx = x - m_nPenDownX;
  // The move must be more than ten times as wide as it is high: with dx = 100, a height difference
  // of 9 passes and 10 does not.
  if (GetDragDelta() != 0 && dx > UiMetrics().m_nLen5a && dx > 10 * std::abs(y - m_nPenDownY)) {
    // A swipe to the right closes the issue list first, then the page.
    if (m_pList) m_pList->OnPenUp(x, y);
    // Reset before closing, because CloseOptions may end the page and the view with it.
    m_nDragDelta = 0;
    CloseOptions(1);
    return EResult_Handled;
  }
  return CListPanel::OnPenUp(x, y);
}

// ---- free functions ---------------------------------------------------------------------------------

int OpenFeeProcess(CPageManager* pages, const void* data, int length, int type) {
  // The view registers itself in its constructor, so making the page is enough for Instance to
  // find it. If pages is not a root view, none is made and the result is 0.
  if (!CFeeProcessView::Instance()) {
    auto* root = dynamic_cast<CRootView*>(pages);
    if (root) root->MakePage(EPage_FeeProcess);
  }
  CFeeProcessView* view = CFeeProcessView::Instance();
  if (!view) return 0;
  return view->LoadReply(type, data, length);
}

// Returns 1 when the page is shown, 0 when there is nothing to buy and the caller can go on, and
// -1 when no offer could be shown. The offer is loaded first, so the page opens with its rows in
// place.
int ShowFeeProcessFor(CPageManager* pages, const void* offer, int length, const tagFeeRequest& request,
                      int requesterPageId) {
  if (!pages) return -1;
  if (OpenFeeProcess(pages, offer, length, EFeeReply_Product) == 1) return 0;
  CFeeProcessView* view = CFeeProcessView::Instance();
  if (!view || (!view->HasProductList() && !view->HasIssueList())) {
    // An offer that cannot be read: nothing could be bought from an empty page.
    CatalogAsk(nullptr, u"掌上书苑", u"无法订购", u"确定", nullptr);
    return -1;
  }
  pages->ShowPage(EPage_FeeProcess, -1, reinterpret_cast<intptr_t>(&request), 0);
  SetOrderRequester(requesterPageId);
  return 1;
}

const char16_t* GetOrderCatalogId() {
  // The pointer leads into the view's string and is lost when the next offer is loaded or the view
  // ends.
  CFeeProcessView* v = CFeeProcessView::Instance();
  return v && !v->CatalogId().empty() ? v->CatalogId().c_str() : nullptr;
}

const char16_t* GetOrderProductId() {
  CFeeProcessView* v = CFeeProcessView::Instance();
  return v && !v->ProductId().empty() ? v->ProductId().c_str() : nullptr;
}

int SetOrderRequester(int pageId) {
  if (CFeeProcessView* v = CFeeProcessView::Instance()) v->SetRequester(pageId);
  return pageId;
}

// Returns 0 if the reply cannot be used, which makes OnDownloadReply keep the options open. It
// returns 1 once the reply was read, even if all that follows is the unsupported message.
int StartContentDownload(CPageManager* pages, const void* data, int length, const tagFeeContent& content, int kind,
                         int chapterOnly, const char16_t* file, int requesterPageId, int afterOrder, int goBack,
                         int startPage) {
  if (!data || length <= 0) return 0;
  CAppFrame* frame = pages ? pages->GetFrame() : nullptr;
  if (kind == EContent_Comic && chapterOnly) {
    tagChapterInfo info;
    InitChapterInfo(&info);
    if (!ParseGetChapterInfoRsp(data, length, &info) || !info.content || !info.content[0]) {
      ReleaseChapterInfo(&info);
      return 0;
    }
    const std::u16string chapterId = Str(content.chapterId);
    // The record borrows from info, the reply bytes and the local chapter id, so info is released
    // only after the hook returns.
    tagOrderedComicChapter chapter{content.contentId, info.content,       OrNull(chapterId), file,
                                   content.contentName, content.chapterName, afterOrder,        data,
                                   length,              startPage};
    if (FeeHooks().pfnOpenComicChapter)
      FeeHooks().pfnOpenComicChapter(frame, chapter, requesterPageId == EPage_ComicReading ? 1 : 0, goBack);
    else
      ShowUnsupportedOperation(frame);
    ReleaseChapterInfo(&info);
    return 1;
  }
  tagDownloadInfo reply{};
  if (!ParseDownloadContentRsp(data, length, &reply) || !reply.url) {
    ReleaseDownloadInfo(&reply, 0);
    return 0;
  }
  tagDownloadRequest request{};
  request.tabKey = 2;
  request.size = reply.size;
  request.url = reply.url;
  request.smallLogo = content.coverUrl;
  request.contentName = content.contentName;
  request.authorName = content.authorName;
  request.authorID = content.authorId;
  request.contentID = content.contentId;
  request.description = content.description;
  // Comics get a fixed kind whatever type the reply names; other content takes the reply's own
  // type.
  request.fileKind = kind == EContent_Comic ? u".qx" : reply.mimeType;
  request.chapterID = content.chapterId;
  request.transactionId = reply.transactionId;
  request.chapterName = content.chapterName;
  request.subTab = 1;
  // The request points into reply and content, so reply must stay unreleased until ShowPage has
  // returned.
  if (pages && pages->CanCreatePage(EPage_BookShelf))
    pages->ShowPage(EPage_BookShelf, -1, reinterpret_cast<intptr_t>(&request), 0);
  else
    ShowUnsupportedOperation(frame);
  ReleaseDownloadInfo(&reply, 0);
  return 1;
}

// ---- the page ---------------------------------------------------------------------------------------

void CFeeProcessPage::OnCreate() {
  CTitledPage::OnCreate();
  if (m_pFrame && (GetWidth() <= 0 || GetHeight() <= 0)) {
    SetPosition(0, 0);
    SetSize(m_pFrame->GetScreenWidth(), m_pFrame->GetScreenHeight());
  }
  auto* view = new (std::nothrow) CFeeProcessView();
  // If the view could not be created the page still exists, so the handlers below test View(), and
  // the left soft key then goes back by itself.
  if (view) {
    SetPanel(view);
    PlaceInnerView();
    view->LoadResources();
  }
  if (m_pTitleBar) static_cast<CTitleBar*>(m_pTitleBar)->SetZoneText(u"资费", 0);
}

void CFeeProcessPage::OnShow(intptr_t argument) {
  CContentPage::OnShow(argument);
  if (View()) View()->TakeRequest(reinterpret_cast<const tagFeeRequest*>(argument));
}

void CFeeProcessPage::OnHide(intptr_t value) {
  if (View()) View()->Forget();
  CPanelContentPage::OnHide(value);
}

void CFeeProcessPage::OnReturn(CContainerWidget* closedPage, intptr_t argument) {
  // The base class runs first, because OnPageReturned may go back and end this page.
  CContentPage::OnReturn(closedPage, argument);
  if (View()) View()->OnPageReturned();
}

int CFeeProcessPage::OnLeftSoftKey(CWidget*, const tagCommandEvent&) {
  if (View()) View()->CloseOptions(1);
  else if (m_pPageManager) m_pPageManager->GoBack(0);
  return EResult_Handled;
}

CContainerWidget* CreateFeeProcessPage(CAppFrame* frame, CRootView* rootView, int) {
  CFeeProcessPage* page = new (std::nothrow) CFeeProcessPage(rootView);
  if (!page) return nullptr;
  page->CreateFromSkin(frame, u"FeeProcess", 0);
  return page;
}
