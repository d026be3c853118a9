// The application's own background downloads after sign-on: the hot-search keyword suggested to the
// search box, and on 240x320 screens the login page's background picture. Replies are collected from
// the transfer thread, inflated when gzip-encoded and followed through a few redirects.
#include <cstring>
#include <new>
#include <string>

#include "app/main_window.h"
#include "app/reader_app.h"
#include "app/user_settings.h"
#include "gfx/orvo_image.h"
#include "platform/download_session.h"
#include "platform/pal.h"
#include "portal/content_info_reply.h"
#include "portal/list_replies.h"
#include "portal/portal_channel.h"
#include "portal/portal_support.h"
#include "core/codecs.h"
#include "host/text.h"
#include "pages/catalog/catalog_env.h"
#include "ui/framework/skin_manager.h"

namespace {

// Redirects followed for one download before it is given up.
constexpr int kMaxRedirects = 5;

int IsWebAddress(const std::u16string& url) { return url.rfind(u"http://", 0) == 0 || url.rfind(u"https://", 0) == 0; }

int EqualsNoCase(const char16_t* a, const char16_t* b) {
  for (; *a && *b; ++a, ++b) {
    char16_t x = (*a >= u'A' && *a <= u'Z') ? *a + 32 : *a, y = (*b >= u'A' && *b <= u'Z') ? *b + 32 : *b;
    if (x != y) return 0;
  }
  return *a == *b;
}

// A login background must be a picture that decodes, of a size a screen can use.
bool IsLoginPicture(const std::vector<uint8_t>& bytes) {
  COrvoImage* image = COrvoImage::CreateImage(1, 1, 16);  // keeps the imaging service up meanwhile
  if (!image) return false;
  tagGifInof info{};
  COrvoImage::GetGifInfoFromMemory(bytes.data(), bytes.size(), info);
  bool ok = info.nWidth > 0 && info.nHeight > 0 && info.nWidth <= 2048 && info.nHeight <= 2048 &&
            COrvoImage::LoadAImageFromMemory(bytes.data(), bytes.size(), image);
  COrvoImage::DeleteAImage(image);
  return ok;
}

}  // namespace

void CReaderApp::FreeHotData() {
  m_hotData.clear();
  m_hotData.shrink_to_fit();
  m_bHotOverflow = false;
}

char16_t* CReaderApp::GetHotKeywords(int* outAllocated) {
  if (outAllocated) *outAllocated = 0;
  // The portal's suggestion exists only while the user has no keyword of their own.
  if (m_pHotKeywords) return m_pHotKeywords;
  char16_t* saved = ReadUtf16File(m_szAppFolder, u"keyword.dat", 0);
  if (saved && outAllocated) *outAllocated = 1;
  return saved;
}

void CReaderApp::SaveHotKeywords(const char16_t* text) {
  if (text && text[0]) WriteUtf16File(m_szAppFolder, u"keyword.dat", text);
  DropSuggestedKeyword();
}

void CReaderApp::DropSuggestedKeyword() {
  delete[] m_pHotKeywords;
  m_pHotKeywords = nullptr;
  g_bHotKeywordFromPortal = 0;
}

void CReaderApp::RequestHotKeywords(int cancel, int) {
  if (!m_pDownloadSession) return;
  if (cancel) m_pDownloadSession->CancelDownload();
  FreeHotData();
  m_nHotRedirects = 0;
  char16_t* saved = ReadUtf16File(m_szAppFolder, u"keyword.dat", 0);
  bool haveSaved = saved && saved[0];
  delete[] saved;
  if (haveSaved) {
    DownloadLoginBackground(cancel);
    return;
  }
  if (!m_pChannel) return;
  g_bHotKeywordFromPortal = 1;
  m_pDownloadSession->SetObserver(this);
  std::u16string url, headers;
  m_pChannel->ComposeRequest(&url, &headers, u"getHotSearchInfo", nullptr, RT_GET_HOT_SEARCH_INFO, 0, nullptr);
  m_pDownloadSession->AddNewDownload(url.c_str(), static_cast<IDownLoadObserver::TDownloadType>(RT_GET_HOT_SEARCH_INFO),
                                     IDownLoadObserver::EMethod_Get, nullptr, headers.c_str(), nullptr, 0, 0);
}

void CReaderApp::DownloadLoginBackground(int cancel) {
  if (!m_pDownloadSession) return;
  if (cancel) m_pDownloadSession->CancelDownload();
  FreeHotData();
  m_nHotRedirects = 0;
  if (m_nScreenWidth != 240 || m_nScreenHeight != 320) return;
  const char16_t* address = m_loginInfo.loginPage.imageUrl;
  if (!address || !address[0] || !IsWebAddress(address)) return;
  std::u16string url(address);
  size_t slash = url.rfind(u'/');
  std::u16string head = url.substr(0, slash + 1), name = url.substr(slash + 1);
  char* encoded = UrlEncode(name.c_str());
  if (!encoded) return;
  url = head + host::Utf8ToUtf16(std::string(encoded));
  delete[] encoded;
  m_pDownloadSession->SetObserver(this);
  m_pDownloadSession->AddNewDownload(url.c_str(), static_cast<IDownLoadObserver::TDownloadType>(RT_FILE_DOWNLOAD),
                                     IDownLoadObserver::EMethod_Get, nullptr, nullptr, nullptr, 0, 0);
}

void CReaderApp::OnDownloadEvent(int event, void* data, int length, int tag, int extra) {
  switch (event) {
    case IDownLoadObserver::EDl_ContentLength:
      // An answer announced larger than what it carries may be is not read.
      if (extra > portal_support::ReplyCeiling(tag) && m_pDownloadSession) m_pDownloadSession->SetDataHasError(1);
      return;
    case IDownLoadObserver::EDl_Data: {
      if (!data || length <= 0 || m_bHotOverflow) return;
      if (static_cast<int64_t>(m_hotData.size()) + length > portal_support::ReplyCeiling(tag)) {
        // Counted while the bytes arrive: past the ceiling the answer is dropped and the transfer
        // ended; bytes that were on their way before the end are dropped too.
        FreeHotData();
        m_bHotOverflow = true;
        if (m_pDownloadSession) m_pDownloadSession->SetDataHasError(1);
        return;
      }
      const uint8_t* p = static_cast<const uint8_t*>(data);
      m_hotData.insert(m_hotData.end(), p, p + length);
      return;
    }
    case 2: case 4: case 7: case 8: case 11: case 12: case 16:
      FreeHotData();
      return;
    case IDownLoadObserver::EDl_Finished:
      FinishHotDownload(tag);
      return;
    default:
      return;
  }
}

void CReaderApp::FinishHotDownload(int tag) {
  int status = m_pDownloadSession ? m_pDownloadSession->GetStatusCode() : 0;
  std::vector<uint8_t> body;
  body.swap(m_hotData);
  const bool overflow = m_bHotOverflow;
  m_bHotOverflow = false;
  if (status == 200 && !overflow) {
    char16_t encoding[261] = {};
    m_pDownloadSession->GetHeaderInfo(IDownload::EHeader_EncodingType, encoding, 260);
    if (EqualsNoCase(encoding, u"gzip")) {
      // A body that does not inflate is an unreadable reply: nothing of it is used, and the
      // hot-search reply still leads to the login background below.
      std::vector<uint8_t> plain;
      if (!portal_support::GzipInflate(body.data(), body.size(), &plain, portal_support::ReplyCeiling(tag))) plain.clear();
      body.swap(plain);
    }
    if (tag == RT_GET_HOT_SEARCH_INFO) {
      tagHotSearchInfo info;
      InitHotSearchInfo(&info);
      if (!body.empty() && ParseGetHotSearchInfoRsp(body.data(), static_cast<int>(body.size()), &info)) {
        int count = info.topContents.m_nCount;
        // An empty list picks nothing.
        if (count > 0) {
          tagContentRef* pick = static_cast<tagContentRef*>(info.topContents.m_ppData[PalGetTickCount() % count]);
          // A keyword the user saved while the request ran wins: the suggestion is not taken.
          if (g_bHotKeywordFromPortal && pick && pick->contentName && pick->contentName[0]) {
            size_t n = std::char_traits<char16_t>::length(pick->contentName);
            char16_t* copy = new (std::nothrow) char16_t[n + 1];
            if (copy) {
              std::memcpy(copy, pick->contentName, (n + 1) * sizeof(char16_t));
              delete[] m_pHotKeywords;
              m_pHotKeywords = copy;
              // The search rows on screen take it at their next paint.
              CatalogEnv().hotKeywordChanged = 1;
              PalPostMessageThrottled(m_pWindow, EMsg_Refresh, 0, 0);
            }
          }
        }
      }
      ReleaseHotSearchInfo(&info);
      DownloadLoginBackground(0);
    } else if (tag == RT_FILE_DOWNLOAD && !body.empty() && m_pSkinManager) {
      // Only a picture that decodes replaces the background, through a temporary file; anything else
      // leaves the old one as it was.
      if (!IsLoginPicture(body)) return;
      std::u16string target = std::u16string(m_pSkinManager->GetFolder()) + u"\\LoginBG.png";
      if (body.size() <= 0x7FFFFFFF) PalWriteFile(target.c_str(), body.data(), static_cast<int>(body.size()), 0, 0, 0);
    }
    return;
  }
  if (status >= 300 && status <= 399 && m_pDownloadSession) {
    char16_t location[1025] = {};
    m_pDownloadSession->GetHeaderInfo(IDownload::EHeader_Location, location, 1024);
    std::u16string next(location);
    if (next.empty() || !IsWebAddress(next) || ++m_nHotRedirects > kMaxRedirects) return;
    m_pDownloadSession->AddNewDownload(next.c_str(), static_cast<IDownLoadObserver::TDownloadType>(tag),
                                       IDownLoadObserver::EMethod_Get, nullptr, nullptr, nullptr, 0, 0);
  }
}
