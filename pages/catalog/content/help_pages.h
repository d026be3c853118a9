// The help pages: the index of topics ("帮助", one bar per top-level item of the help document in the
// data folder) and the text of one topic, line by line, left- or right-aligned.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/controls/list_panel.h"
#include "ui/controls/list_row.h"
#include "ui/framework/tab_container.h"

class COrvoImage;
class CRootView;

struct tagHelpLine {
  std::u16string text;
  int align = 0;  // 2: right-aligned
};

struct tagHelpItem {
  std::u16string id, title, text;
  std::vector<std::unique_ptr<tagHelpItem>> items;
  std::vector<tagHelpLine> lines;
};

// Reads a help document (UTF-8 XML). 0 for a missing or unreadable file or one whose root has no
// "item" child; the list is left as it was then.
int LoadHelpDocument(std::vector<std::unique_ptr<tagHelpItem>>* items, const std::u16string& path);
// The entries of a topic's text page, wrapped by wrap(text) into lines: an item's own text gives its
// first three lines; else its lines; else each sub-item's title and lines.
std::vector<tagHelpLine> HelpTextEntries(const tagHelpItem& item,
                                         const std::function<std::vector<std::u16string>(const std::u16string&)>& wrap);

class CHelpPanel : public CListPanel {
 public:
  ~CHelpPanel() override;
  void OnListShownWith(intptr_t, intptr_t) override;
  void OnPortalReply(CPortalChannel*, const void*, int, int, const char16_t*) override {}
  int OnItemActivated(CListCtrl* list, int index, CListItem* item) override;
  // Opens the topic of a bar.
  void OpenTopic(int index);
  const std::vector<std::unique_ptr<tagHelpItem>>& Items() const { return m_items; }

 private:
  std::vector<std::unique_ptr<tagHelpItem>> m_items;
  int m_bLoaded = 0;
};

class CHelpContentPanel : public CListPanel {
 public:
  void OnListShownWith(intptr_t a, intptr_t b) override;
  void OnPortalReply(CPortalChannel*, const void*, int, int, const char16_t*) override {}
  const std::vector<tagHelpLine>& Entries() const { return m_entries; }

 private:
  std::vector<tagHelpLine> m_entries;
};

class CHelpPage : public CPanelContentPage {
 public:
  explicit CHelpPage(CPageManager* manager) : CPanelContentPage(manager) {}
  void OnCreate() override;
  int OnKey(int, int) override { return 0; }
  CHelpPanel* Panel() const { return static_cast<CHelpPanel*>(m_pPanel); }
};

class CHelpContentPage : public CPanelContentPage {
 public:
  explicit CHelpContentPage(CPageManager* manager) : CPanelContentPage(manager) {}
  void OnCreate() override;
  void AttachInnerView(intptr_t argument) override;
  int OnKey(int, int) override { return 0; }
  CHelpContentPanel* Panel() const { return static_cast<CHelpContentPanel*>(m_pPanel); }
};

CContainerWidget* CreateHelpPage(CAppFrame* frame, CRootView* rootView, int kind);
CContainerWidget* CreateHelpContentPage(CAppFrame* frame, CRootView* rootView, int kind);
