// The root view's page factory, kept pages, titles and history hooks.
#include "ui/framework/root_view.h"

#include <new>

#include "ui/framework/app_frame.h"
#include "ui/framework/container_widget.h"
#include "ui/framework/placeholder_page.h"

namespace {

// Turns page ids into pages through a fixed table and an array of creators, and decides which
// pages live as long as the root view. Creators, registrars and hooks are shared by all root
// views; the creator array is filled on first use, with the placeholder page first and the
// registrars' pages over it. ShowPage of the base class asks CanCreatePage, then reaches MakePage
// through CreatePage and OpenPage, and MakePage returns a kept page or calls the creator.
// m_apPages holds the page last made for each id, which is how a kept page is found again after it
// has left the history stack.
struct tagPageTableEntry {
  bool hasPage;
  bool kept;
  const char16_t* title;
};

// Which ids have a page, which are made once and kept, and the titles from the UI word table.
const tagPageTableEntry kPageTable[EPage_Count] = {
    /* 0 */ {true, true, u"杂志"},      /* 1 */ {true, false, u"反馈"},
    /* 2 */ {false, false, nullptr},    /* 3 */ {true, false, u"推荐"},
    /* 4 */ {true, false, u"登录"},     /* 5 */ {false, false, nullptr},
    /* 6 */ {true, true, u"目录"},      /* 7 */ {true, false, u"图书"},
    /* 8 */ {true, true, u"书架"},      /* 9 */ {true, false, u"搜索"},
    /* 10 */ {true, false, u"摘要"},    /* 11 */ {true, false, u"空间"},
    /* 12 */ {true, false, u"排行"},    /* 13 */ {true, false, nullptr},
    /* 14 */ {true, false, u"设置"},    /* 15 */ {false, false, nullptr},
    /* 16 */ {false, false, nullptr},   /* 17 */ {true, false, u"帮助"},
    /* 18 */ {false, false, nullptr},   /* 19 */ {false, false, nullptr},
    /* 20 */ {false, false, nullptr},   /* 21 */ {false, false, nullptr},
    /* 22 */ {true, false, nullptr},    /* 23 */ {false, false, nullptr},
    /* 24 */ {true, true, u"漫画"},     /* 25 */ {true, false, nullptr},
    /* 26 */ {true, false, nullptr},    /* 27 */ {true, false, nullptr},
    /* 28 */ {true, false, nullptr},    /* 29 */ {true, true, nullptr},
    /* 30 */ {false, false, nullptr},   /* 31 */ {true, false, nullptr},
    /* 32 */ {true, false, nullptr},    /* 33 */ {false, false, nullptr},
    /* 34 */ {false, false, nullptr},   /* 35 */ {false, false, nullptr},
    /* 36 */ {false, false, nullptr},   /* 37 */ {false, false, nullptr},
    /* 38 */ {false, false, nullptr},   /* 39 */ {true, false, u"消息"},
    /* 40 */ {true, false, u"帮助"},    /* 41 */ {true, false, u"漫画"},
    /* 42 */ {true, false, u"杂志"},    /* 43 */ {true, false, u"专区"},
    /* 44 */ {true, false, u"评论"},    /* 45 */ {true, false, u"用户评论"},
    /* 46 */ {true, true, u"阅读"},     /* 47 */ {true, false, u"写评论"},
    /* 48 */ {true, false, u"已下载"},  /* 49 */ {true, false, u"作者介绍"},
    /* 50 */ {true, false, nullptr},    /* 51 */ {false, false, nullptr},
    /* 52 */ {false, false, nullptr},   /* 53 */ {false, false, nullptr},
    /* 54 */ {false, false, nullptr},   /* 55 */ {true, false, nullptr},
};

// Indexed by page id. An entry can be null although kPageTable says the id has a page; such an id
// counts as one that cannot be created.
TPageCreator g_creators[EPage_Count];
bool g_creatorsReady = false;
// The folders of pages register their creators through these; the framework names no page folder.
constexpr int kMaxRegistrars = 16;
// Remembered after they have run, because ResetCreators builds the table anew from them.
TPageRegistrar g_registrars[kMaxRegistrars];
int g_registrarCount = 0;
// Entries replaced from outside a registrar (by tests) stay as they are when a registrar comes later.
bool g_replaced[EPage_Count];
// Tells SetCreator who is calling: entries set while this is true are not marked as replaced.
bool g_inRegistrar = false;

void RunRegistrar(TPageRegistrar registrar) {
  g_inRegistrar = true;
  registrar();
  g_inRegistrar = false;
}
tagRootViewHooks g_hooks;

void EnsureCreators() {
  if (g_creatorsReady) return;
  // Set before the registrars run: they call SetCreator, which calls this function again, and
  // without the flag that would never end.
  g_creatorsReady = true;
  for (auto& c : g_creators) c = nullptr;
  for (auto& r : g_replaced) r = false;
  // The framework on its own opens on a titled page drawn from the skin; the program's page
  // registrars put its splash page in its place.
  g_creators[EPage_Splash] = CreatePlaceholderPage;
  // Registrars run in the order they were added, so where two set the same id the later one wins.
  for (int i = 0; i < g_registrarCount; ++i) RunRegistrar(g_registrars[i]);
}

}  // namespace

void CRootView::AddPageRegistrar(TPageRegistrar registrar) {
  if (!registrar) return;
  // Adding the same registrar again has no effect, so a folder may register more than once.
  for (int i = 0; i < g_registrarCount; ++i)
    if (g_registrars[i] == registrar) return;
  if (g_registrarCount == kMaxRegistrars) return;
  g_registrars[g_registrarCount++] = registrar;
  // A table already in use keeps its entries (tests may have replaced some); the new folder's
  // creators go on top of it now, and into every rebuilt table from here on.
  if (g_creatorsReady) RunRegistrar(registrar);
}

void CRootView::SetCreator(int id, TPageCreator creator) {
  // The table must be filled first; filling it later would wipe out the entry set here.
  EnsureCreators();
  if (id < 0 || id >= EPage_Count || !kPageTable[id].hasPage) return;
  // An entry set from outside holds against registrars until ResetCreators clears its mark.
  if (g_inRegistrar && g_replaced[id]) return;
  g_creators[id] = creator;
  if (!g_inRegistrar) g_replaced[id] = true;
}

TPageCreator CRootView::GetCreator(int id) {
  EnsureCreators();
  return (id >= 0 && id < EPage_Count && kPageTable[id].hasPage) ? g_creators[id] : nullptr;
}

// Drops replaced entries and their marks and rebuilds the table from the placeholder and the
// registrars. The hooks are emptied as well and have to be set again.
void CRootView::ResetCreators() {
  g_creatorsReady = false;
  EnsureCreators();
  g_hooks = tagRootViewHooks();
}

tagRootViewHooks& CRootView::Hooks() { return g_hooks; }

int CRootView::IsKeptId(int id) { return (id >= 0 && id < EPage_Count && kPageTable[id].kept) ? 1 : 0; }

const char16_t* CRootView::TitleFor(int id) {
  return (id >= 0 && id < EPage_Count) ? kPageTable[id].title : nullptr;
}

// MakePage passes this number to the creator, so one creator can serve several channel ids.
int CRootView::ChannelKindFor(int id) {
  switch (id) {
    case EPage_BookChannel: return 1;
    case EPage_ComicChannel: return 2;
    case EPage_MagazineChannel: return 3;
    case EPage_ZoneChannel: return 4;
    default: return 0;
  }
}

CRootView::CRootView(CAppFrame* frame) : CPageManager(frame), m_apPages{} {}

// Pages are freed in two passes. The first takes the pages on the stack that are not kept; the
// second takes the kept ones from m_apPages, whether or not they are on the stack. Freeing kept
// pages in the first pass too would free them twice.
CRootView::~CRootView() {
  for (int i = 0; i < m_stack.m_nCount; ++i) {
    CContainerWidget* p = GetStackPage(i);
    if (!p) continue;
    bool kept = false;
    for (int id = 0; id < EPage_Count; ++id)
      if (IsKeptId(id) && m_apPages[id] == p) kept = true;
    if (!kept) FreeWidget(p);
  }
  // Emptied before the kept pages go, so that nothing running during their destruction finds a
  // freed page here.
  m_stack.RemoveAll();
  m_pCurrentPage = nullptr;
  for (int id = 0; id < EPage_Count; ++id) {
    if (IsKeptId(id) && m_apPages[id]) FreeWidget(m_apPages[id]);
    m_apPages[id] = nullptr;
  }
}

// Reaches each page on the stack with this id, which can be several instances; a kept page that is
// off the stack gets nothing.
void CRootView::SendToPage(int id, intptr_t a, intptr_t b, intptr_t c) {
  for (int i = 0; i < m_stack.m_nCount; ++i) {
    CContainerWidget* p = GetStackPage(i);
    if (p && p->GetPageId() == id) p->GetPageEvents()->OnPageMessage(a, b, c);
  }
}

CContainerWidget* CRootView::CreatePage(int id, int, intptr_t) { return OpenPage(id); }

// Only looks for a creator and makes nothing. The creator can still fail later, and ShowPage then
// returns to the old page.
int CRootView::CanCreatePage(int id) { return GetCreator(id) ? 1 : 0; }

CContainerWidget* CRootView::OpenPage(int id) {
  CContainerWidget* page = MakePage(id);
  // ShowPage clears the current page before it calls the factory and afterwards looks at that, not
  // at the returned pointer, so a page that is not set here counts as failed.
  if (page) SetCurrentPage(page);
  return page;
}

CContainerWidget* CRootView::MakePage(int id) {
  TPageCreator creator = GetCreator(id);
  if (!creator) return nullptr;
  // A kept page that was left by going back is no longer on the stack, so ShowPage cannot find it
  // there. It is handed out again here with its state intact.
  if (IsKeptId(id) && m_apPages[id]) return m_apPages[id];
  CContainerWidget* page = creator(m_pFrame, this, ChannelKindFor(id));
  if (!page) return nullptr;
  // For an id that is not kept, a second instance overwrites the first, which then is known only
  // through the stack.
  m_apPages[id] = page;
  if (id == EPage_Splash) {
    page->SetPageManager(this);
    if (g_hooks.pfnAfterSplashCreated) g_hooks.pfnAfterSplashCreated(page);
  }
  if (const char16_t* title = TitleFor(id)) {
    page->GetTitle().Free();
    page->GetTitle().Assign(title, -1);
  }
  // This makes the page manager treat the page as kept: ShowPage reuses the first one it finds,
  // and GoBack does not destroy it.
  if (IsKeptId(id)) page->SetTransient(0);
  return page;
}

void CRootView::OnScreenSizeChanged(int) {
  DeliverPending(m_pCurrentPage);
  SendRefresh(0);
}

void CRootView::DestroyPage(CContainerWidget* page) {
  if (!page) return;
  for (int id = 0; id < EPage_Count; ++id) {
    if (m_apPages[id] == page) {
      if (IsKeptId(id)) return;  // kept pages live as long as the root view
      // Cleared only if it is this very page; a newer instance of the same id keeps its entry.
      m_apPages[id] = nullptr;
    }
  }
  // The frame puts the deletion off until the outermost dispatch ends, as a handler of the page
  // may still be running. Without a frame the page is freed at once.
  if (m_pFrame) m_pFrame->DestroyWidget(page);
  else FreeWidget(page);
}

// Reason 0 comes when a page is hidden, on showing another or going back. Reason 3 comes when a
// reused page is pulled out from under next, whose back link has already been changed by then.
void CRootView::OnStackChanged(CContainerWidget* next, CContainerWidget* page, int reason) {
  if (reason == 0) {
    if (g_hooks.pfnCancelMainChannel) g_hooks.pfnCancelMainChannel(m_pFrame);
  } else if (reason == 3) {
    if (next) next->OnBackLinkChanged(page);
  }
}

CRootView* CreateRootView(CAppFrame* frame) {
  CRootView* view = new (std::nothrow) CRootView(frame);
  if (!view) return nullptr;
  // Attached before the first page is shown, so the frame already has its page manager when that
  // page is created and refreshed.
  if (frame) frame->AttachPageManager(view);
  view->ShowPage(EPage_Splash, -1, 0, 0);
  if (frame) frame->StartTimer(200, nullptr);
  return view;
}
