// The response cache: stored replies keyed by the CRC-32 of their request, the reuse rule (fresh for
// two hours), and the temporary ".tmp" target into which a new reply is downloaded.
#include <cstdio>
#include <cstring>

#include "core/digest.h"
#include "platform/pal.h"
#include "portal/portal_channel.h"
#include "portal/portal_support.h"

using namespace portal_support;

namespace {

const int kFreshHours = 2;

bool HasTmp(const char16_t* name) { return name && std::u16string(name).find(u".tmp") != std::u16string::npos; }

// A file name given by a caller must stay inside the reply folder.
bool PlainFileName(const char16_t* name) {
  if (!name || !*name) return false;
  std::u16string n = name;
  return n.find(u'/') == std::u16string::npos && n.find(u'\\') == std::u16string::npos &&
         n.find(u"..") == std::u16string::npos;
}

int CopyKey(const std::u16string& key, char16_t* buffer, int capacity) {
  if (!buffer || capacity < static_cast<int>(key.size()) + 1) return 0;
  std::memcpy(buffer, key.c_str(), (key.size() + 1) * sizeof(char16_t));
  return 1;
}

}  // namespace

int MakeCacheKey(const char16_t* text, char16_t* buffer, int capacity) {
  if (!text || !buffer) return 0;
  return CopyKey(MakeCrc32Name(text), buffer, capacity);
}

int MakeContentInfoCacheKey(const char16_t* contentId, char16_t* buffer, int capacity, const char16_t* catalogId,
                            int count) {
  CPortalApp* app = GetPortalApp();
  if (!contentId || !buffer || !app || !app->m_pPortalUrl) return 0;
  // The same text as the getContentInfo request of these arguments, with the same value encoding.
  std::u16string text = app->m_pPortalUrl;
  if (catalogId) {
    text += u"?catalogId=" + EncodeQueryValue(catalogId) + u"&contentId=";
  } else {
    text += u"?contentId=";
  }
  text += EncodeQueryValue(contentId);
  if (count != -1) {
    std::string n = std::to_string(count);
    text += u"&count=" + std::u16string(n.begin(), n.end());
  }
  text += u"&action=getContentInfo";
  return CopyKey(MakeCrc32Name(text), buffer, capacity);
}

int CPortalChannel::LookupCache(int store, const char16_t* url, const char16_t* action, int requestType,
                                const tagRequestInfo* info, int allowCache, int deleteStale, int cacheMode) {
  if (!store || !url) return 0;
  std::u16string keyText = url;
  if (action) {
    keyText += u"&action=";
    keyText += action;
  }
  // Operations that carry their arguments in the body (the search) are told apart by the body too.
  if (info && info->body && info->bodyLength > 0) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", CCrc32::Compute(0, info->body, static_cast<size_t>(info->bodyLength)));
    keyText += u"&body=" + Utf8ToUtf16(std::string(hex));
  }
  std::u16string key = MakeCrc32Name(keyText);
  std::u16string ext = requestType == RT_FILE_DOWNLOAD ? u".img" : u".cache";
  std::u16string root = m_pApp ? m_pApp->GetCacheFolder() : std::u16string();
  std::u16string replyFolder = root + u"\\" + key;

  std::u16string file;
  if (info && info->targetFile && *info->targetFile) {
    file = info->targetFile;
  } else {
    CreateFolder(root);
    CreateFolder(replyFolder);
    if (info && PlainFileName(info->cacheFileName)) {
      file = replyFolder + u"\\" + info->cacheFileName;
    } else if (info && info->cacheFolder && *info->cacheFolder) {
      file = std::u16string(info->cacheFolder) + u"\\" + key + ext;
    } else {
      file = replyFolder + u"\\" + key + ext;
    }
  }

  if (allowCache || cacheMode) {
    bool usable = cacheMode == 1 ? PalPathExists(file.c_str()) : PalIsFileFresh(file.c_str(), EAge_Hours, kFreshHours);
    if (usable && m_pListener) {
      std::vector<uint8_t> bytes;
      if (!ReadFileBytes(file, &bytes) || bytes.empty()) {
        DeleteFileAt(file);
      } else {
        if (cacheMode != 2) {
          bytes.push_back(0);  // readers may treat the reply as a terminated text
          Deliver(EPortal_Reply, bytes.data(), static_cast<int>(bytes.size() - 1), requestType, file.c_str());
        }
        return 1;
      }
    }
  } else if (deleteStale) {
    DeleteFileAt(file);
  }

  std::u16string temp = info && HasTmp(info->targetFile) ? std::u16string(info->targetFile) : file + u".tmp";
  DeleteFileAt(temp);
  m_pTargetFile = temp;
  return 0;
}
