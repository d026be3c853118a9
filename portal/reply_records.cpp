// The bookmark record and the channel and catalogue tree with its reader.
#include "portal/reply_records.h"

#include <new>

#include "portal/reply_frame.h"

// Builds, empties and frees a tree of channels, catalogues and child catalogues read from an XML
// reply, and clears a single bookmark record. The reader finds the reply element, clears the
// caller's list, then hangs each new node on its parent's array before filling in its texts, so a
// partly filled tree can still be freed from the top. Freeing walks the same tree and takes the
// lower levels before the nodes that hold them. A list must be initialised before its first read,
// because the reader begins by freeing what the list holds.
void ClearBookmark(tagBookmark* b) {
  if (!b) return;
  delete[] b->bookmarkID;
  delete[] b->contentID;
  delete[] b->contentName;
  delete[] b->chapterID;
  delete[] b->chapterName;
  delete[] b->time;
  delete[] b->smallLogo;
  *b = tagBookmark{};
}

// Overwrites the timestamp and empties the array without freeing what they refer to, so it is
// meant for a list that owns nothing yet or has just been released.
void InitTitledList(tagCatalogList* list) {
  if (!list) return;
  list->timestamp = nullptr;
  list->channels.RemoveAll();
  list->channels.m_nGrowBy = 5;
}

namespace {

void FreeChild(tagChildCatalog* c) {
  delete[] c->catalogID;
  delete[] c->catalogName;
  delete[] c->catalogType;
  delete[] c->image;
  delete c;
}

// The array stores untyped pointers, so each child is cast back and freed here before the array
// forgets it.
void FreeCatalog(tagCatalogInfo* c) {
  delete[] c->catalogID;
  delete[] c->catalogName;
  delete[] c->catalogType;
  delete[] c->image;
  for (int i = 0; i < c->children.GetCount(); ++i) FreeChild(static_cast<tagChildCatalog*>(c->children.GetAt(i)));
  c->children.RemoveAll();
  delete c;
}

void FreeChannel(tagChannelInfo* ch) {
  delete[] ch->channelID;
  delete[] ch->channelName;
  for (int i = 0; i < ch->catalogs.GetCount(); ++i) FreeCatalog(static_cast<tagCatalogInfo*>(ch->catalogs.GetAt(i)));
  ch->catalogs.RemoveAll();
  delete ch;
}

}  // namespace

void ClearCatalogList(tagCatalogList* list) {
  if (!list) return;
  FreeText(&list->timestamp);
  for (int i = 0; i < list->channels.GetCount(); ++i) FreeChannel(static_cast<tagChannelInfo*>(list->channels.GetAt(i)));
  // Empty the list but keep its storage for the next fill.
  list->channels.m_nCount = 0;
}

// The nodes go first, since RemoveAll drops the only pointers to them.
void ReleaseCatalogList(tagCatalogList* list) {
  if (!list) return;
  ClearCatalogList(list);
  list->channels.RemoveAll();
}

int ReadGetCatalogListRsp(tagCatalogList* list, const char16_t* text, int length, int embedded) {
  if (!list || !text) return 0;
  CXmlDocument document;
  if (!document.Parse(text, length)) return 0;
  CXmlElement* reply = nullptr;
  // An embedded reply is taken from the root whatever its name; otherwise either of two element
  // names is accepted.
  if (embedded) {
    reply = document.GetRoot();
  } else {
    reply = FindReplyElement(document, u"GetCatalogList");
    if (!reply) reply = FindReplyElement(document, u"GetCatalogListRsp");
  }
  if (!reply) return 0;
  // Comes after every check that can return 0, so a failed read leaves the previous list as it
  // was.
  ClearCatalogList(list);
  list->timestamp = CopyChildText(reply, u"timestamp");
  CXmlElement* channels = CXmlDocument::FindElement(reply, u"ChannelList");
  for (int i = 0; i < CXmlDocument::GetChildCount(channels); ++i) {
    CXmlElement* chNode = CXmlDocument::GetChild(channels, i);
    tagChannelInfo* ch = new (std::nothrow) tagChannelInfo{};
    if (!ch) continue;
    // A node that could not be added has no owner and no texts yet, so a plain delete is enough.
    if (!list->channels.Add(ch)) {
      delete ch;
      continue;
    }
    ch->catalogs.m_nGrowBy = 5;
    ch->channelID = CopyChildText(chNode, u"channelID");
    ch->channelName = CopyChildText(chNode, u"channelName");
    CXmlElement* catalogs = CXmlDocument::FindElement(chNode, u"CatalogList");
    for (int k = 0; k < CXmlDocument::GetChildCount(catalogs); ++k) {
      CXmlElement* node = CXmlDocument::GetChild(catalogs, k);
      tagCatalogInfo* c = new (std::nothrow) tagCatalogInfo{};
      if (!c) continue;
      if (!ch->catalogs.Add(c)) {
        delete c;
        continue;
      }
      c->children.m_nGrowBy = 5;
      c->catalogID = CopyChildText(node, u"catalogID");
      c->catalogName = CopyChildText(node, u"catalogName");
      c->catalogType = CopyChildText(node, u"catalogType");
      c->image = CopyChildText(node, u"image");
      c->hasChildCatalog = ReadChildTrueFlag(node, u"hasChildCatalog");
      c->isRecommend = ReadChildTrueFlag(node, u"isRecommend");
      CXmlElement* children = CXmlDocument::FindElement(node, u"ChildCatalogList");
      for (int m = 0; m < CXmlDocument::GetChildCount(children); ++m) {
        CXmlElement* childNode = CXmlDocument::GetChild(children, m);
        tagChildCatalog* child = new (std::nothrow) tagChildCatalog{};
        if (!child) continue;
        if (!c->children.Add(child)) {
          delete child;
          continue;
        }
        child->catalogID = CopyChildText(childNode, u"catalogID");
        child->catalogName = CopyChildText(childNode, u"catalogName");
        child->catalogType = CopyChildText(childNode, u"catalogType");
        // The portal's sense of this flag is inverted: set unless the element says "TRUE".
        const char16_t* inCatalog = CXmlDocument::GetText(CXmlDocument::FindElement(childNode, u"isInCatalog"));
        // The null test keeps an absent text from counting as "not TRUE": "FALSE" gives 1, "TRUE"
        // gives 0, and a null text gives 0.
        child->isInCatalog = inCatalog && !ReadChildTrueFlag(childNode, u"isInCatalog") ? 1 : 0;
        child->image = CopyChildText(childNode, u"image");
      }
    }
  }
  return 1;
}
