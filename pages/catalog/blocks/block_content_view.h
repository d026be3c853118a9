// The block content view: one catalogue screen made of blocks. It asks the portal for a catalogue
// (or shows a reply handed over by the page that opened it), builds one row per block in a block
// list, downloads the screen's pictures in the background, carries out the block actions by sending
// their requests and opening the pages that show the replies, pages through a block's items 20 at a
// time and subscribes book packages.
#pragma once
#include <string>

#include "core/ptr_array.h"
#include "pages/catalog/blocks/block_types.h"
#include "portal/catalog_replies.h"
#include "portal/portal_channel.h"
#include "ui/framework/page_base.h"

class CBlockListCtrl;
class CBookListBlock;
class COrvoFont;

enum TBlockViewMode { EViewMode_Channel = 0, EViewMode_CatalogInfo = 1, EViewMode_Recommend = 2, EViewMode_BlockContent = 3 };

// The page that hosts a view in a channel: catalogue choices and the selected tab.
class IBlockViewOwner {
 public:
  virtual void OnCatalogChosen(const char16_t* name, const char16_t* id, int selectTab, int refresh) = 0;
  // Told 1 when the view leaves the book-package question to the page, 0 after a subscription.
  virtual void OnSubscriptionState(int state) { (void)state; }
  // The title of the selected tab (index -1), or null.
  virtual const char16_t* GetSelectedTab(int index) = 0;

 protected:
  ~IBlockViewOwner() = default;
};

// Process-wide: the first catalogue request of the run, and the next getCatalogInfo reply refreshing
// only the pictures.
extern int g_bFirstCatalogRequest;
extern int g_bResourceRefresh;

class CBlockContentView : public CPageBase, public IBlockActionListener, public IPortalListener,
                          public IPortalDialogListener {
 public:
  enum { PAGE_SIZE = 20 };

  CBlockContentView(CPageManager* manager, int channelKind, int mode);
  ~CBlockContentView() override;

  CBlockListCtrl* GetList() const { return m_pList; }
  void RefreshList();
  // Makes the list at the view's position and size.
  void CreateList();

  void OnCreate() override;
  void OnDraw() override;
  int OnKey(int key, int action) override;
  int OnPenEvent(int action, int x, int y) override;
  int SetPosition(int x, int y) override;
  int SetSize(int cx, int cy) override;

  void SetOwner(IBlockViewOwner* owner) { m_pOwner = owner; }
  void SetChannelKind(int kind) { m_nChannelKind = kind; }
  int GetChannelKind() const { return m_nChannelKind; }
  void SetContentId(const char16_t* id) { m_contentId = id ? id : u""; }
  void SetTitle(const char16_t* title) { m_title = title ? title : u""; }
  const std::u16string& GetViewTitle() const { return m_title; }
  void SetBlockId(const char16_t* id) { m_blockId = id ? id : u""; }
  void SetCatalogId(const char16_t* id) { m_catalogId = id ? id : u""; }
  const std::u16string& GetCatalogId() const { return m_catalogId; }
  void SetDefaultName(const char16_t* name) { m_defaultName = name ? name : u""; }
  int GetMode() const { return m_nMode; }
  int GetShownPage() const { return m_nShownPage; }
  int GetCatalogType() const { return m_nCatalogType; }
  tagBlockList* GetBlockList() { return &m_blocks; }
  int GetPictureCountdown() const { return m_nPictureCountdown; }

  void RequestCatalog(const char16_t* catalogId, int noMore, int allowCache, int keepContent, int deleteStale);
  // Shows a reply handed over by the opening page or just received; 1 when it was shown.
  int ParseAndShow(CPortalChannel* channel, const void* data, int length, const char16_t* file, int recommend);
  void Refresh(int operation);
  // Deselects a search row that holds the focus; otherwise returns the current block's type.
  int DeselectSearchBlock();
  void SubscribeBookPackage(CBookListBlock* row, tagBlockControl* control);

  // IBlockActionListener
  void OnBlockAction(CBlockListCtrl* list, int action, void* row, tagBlockControl* control) override;
  void OnGotoPage(int page) override;
  // IPortalListener
  void OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                        const char16_t* file) override;
  // IPortalDialogListener (the book-package question)
  void OnDialogResult(int result) override;
  // IPageEvents
  void OnPageHide() override;
  void OnPageReturn(CContainerWidget* closedPage, intptr_t argument) override;

  // The picture downloads: single URLs and URL groups of the shown screen.
  int GetPictureUrlCount() const { return m_urls.GetCount(); }
  int GetPictureGroupCount() const { return m_groups.GetCount(); }
  const std::u16string& GetImageFolder() const { return m_imageFolder; }
  void StartPictureDownloads();

 private:
  CPortalChannel* Channel() const;
  void ClearPictureLists();
  void BuildRows(int withDownloads);
  void CollectPictures(tagBlockInfo* block, int type);
  void NextPictureStep();
  void PicturesArrived();
  void SetFolderFromFile(const char16_t* file);
  void RestorePageBar();
  void ShowPage(int id, intptr_t record);

  CBlockListCtrl* m_pList;
  tagBlockList m_blocks;
  int m_bHaveBlocks;
  int m_nCatalogType;
  COrvoFont* m_pFontA;
  COrvoFont* m_pFontB;
  int m_bHome;
  CPtrArray m_urls;    // char16_t* (owned)
  CPtrArray m_groups;  // CPtrArray* of char16_t* (owned)
  int m_nUrlIndex;
  int m_nGroupIndex;
  std::u16string m_imageFolder;
  int m_nChannelKind;
  int m_nMode;
  int m_bCatalogInfoPending;
  IBlockViewOwner* m_pOwner;
  int m_nShownPage;
  int m_nRequestedPage;
  int m_nNoMore;
  std::u16string m_contentId;
  std::u16string m_rememberedBlockId, m_rememberedBlockName, m_rememberedCatalogId, m_rememberedName;
  std::u16string m_title, m_blockId, m_catalogId, m_defaultName;
  std::u16string m_keyword;
  std::u16string m_newsId;
  int m_bDirectSubscription;
  int m_nPictureCountdown;
  int m_bRelayoutOnReturn;
  int m_bSearchRow;
  int m_bRefreshImages;
  CBookListBlock* m_pSubscriptionRow;
  std::u16string m_subscriptionCatalogId;
  int m_nPenY, m_nPenDownX, m_nPenDownY, m_bPenDown;
};

CBlockContentView* CreateBlockContentView(CAppFrame* frame, CPageManager* manager, int channelKind, int mode);
