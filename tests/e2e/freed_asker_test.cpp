// Pages that ask a question or show a timed message with themselves as the listener, closed under the
// open box: the whole program on the headless device against the in-process local portal. Each page
// asks, then leaves by one road (its key through the window procedure, then the page change that road
// makes when the box kept the key), then keys are pressed and the clock runs past every time-out.
// Under the sanitizers a box or timer that still called the freed page stops the test.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "app/main_window.h"
#include "app/reader_services.h"
#include "host/event_script.h"
#include "host/messages.h"
#include "host/queue.h"
#include "pages/catalog/social/remark_pages.h"
#include "pages/personal/feedback/feedback_page.h"
#include "pages/personal/space/message_centre.h"
#include "pages/personal/space/message_page.h"
#include "portal/account_replies.h"
#include "e2e/in_process_program.h"
#include "ui/controls/message_box.h"
#include "ui/controls/text_box.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"

namespace fs = std::filesystem;

namespace {

enum class Road { kBack, kSoftKey, kTab, kDigit };

const char* RoadName(Road r) {
  switch (r) {
    case Road::kBack: return "back key";
    case Road::kSoftKey: return "soft key";
    case Road::kTab: return "tab";
    case Road::kDigit: return "digit key";
  }
  return "";
}

class FreedAskerTest : public testsupport::ProgramTest {
 public:
  void Launch() {
    ASSERT_EQ(program_.Launch(240, 320), 1);
    ASSERT_NE(GetReaderServices(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookChannel; }));
  }
  bool BoxShown() { return App()->AppFrame()->IsMessageShown() != 0; }
  void Key(uint32_t vk) {
    host::ScriptStep step;
    step.kind = host::ScriptStep::kKey;
    step.vk = vk;
    int exitCode = 0;
    std::string error;
    host::RunEventScript({step}, program_.root.path(), &exitCode, &error);
  }
  void Show(int id, intptr_t argument = 0) {
    Pages()->ShowPage(id, 0, argument, 0);
    host::AdvanceClock(100);
  }

  // Leaves the asking page by the road: its key first; when the box kept the key and the page is
  // still on screen, the page change the road makes, inside a dispatch as an event would.
  void Leave(Road road, CContainerWidget* asker) {
    static const uint32_t kKeys[] = {host::VK_BACK, host::VK_PRIOR, host::VK_RIGHT, host::VK_0 + 1};
    Key(kKeys[static_cast<int>(road)]);
    if (!App() || Current() != asker) return;
    CAppFrame* frame = App()->AppFrame();
    frame->BeginDispatchScope();
    switch (road) {
      case Road::kBack:
      case Road::kSoftKey: Pages()->GoBack(0); break;
      case Road::kTab: Pages()->ShowPage(EPage_BookChannel, 0, 0, 1); break;
      case Road::kDigit: Pages()->ShowPage(EPage_BookShelf, 0, 0, 1); break;
    }
    frame->EndDispatchScope();
  }

};

tagMessageItem RecommendMessage() {
  tagMessage m{};
  m.messageID = const_cast<char16_t*>(u"M9");
  m.messageType = 3;
  m.time = const_cast<char16_t*>(u"2024-03-02 10:00");
  m.content = const_cast<char16_t*>(u"推荐《山间小屋的冬天》");
  m.head = const_cast<char16_t*>(u"推荐");
  m.linkText = const_cast<char16_t*>(u"山间小屋的冬天");
  m.linkTarget = const_cast<char16_t*>(u"B1001");
  return tagMessageItem(m);
}

}  // namespace

TEST_F(FreedAskerTest, APageClosedUnderItsOpenBoxIsNeverCalledAgain) {
  struct Asker {
    const char* what;
    // Opens the page and makes it ask; returns the page, or null when it could not.
    std::function<CContainerWidget*(FreedAskerTest&)> ask;
  };
  const tagMessageItem message = RecommendMessage();
  const Asker askers[] = {
      {"message page: delete question",
       [&](FreedAskerTest& t) -> CContainerWidget* {
         t.Show(EPage_Space);
         t.Show(EPage_MessageContent, reinterpret_cast<intptr_t>(&message));
         if (t.CurrentId() != EPage_MessageContent) return nullptr;
         auto* page = static_cast<CMessageContentPage*>(t.Current());
         tagCommandEvent e{};
         page->OnRightSoftKey(nullptr, e);
         return page;
       }},
      {"feedback page: leave question",
       [](FreedAskerTest& t) -> CContainerWidget* {
         t.Show(EPage_Space);
         t.Show(EPage_Feedback);
         if (t.CurrentId() != EPage_Feedback) return nullptr;
         auto* page = static_cast<CFeedbackPage*>(t.Current());
         page->GetFeedbackPanel()->GetEntryRow()->GetBox()->SetText(u"希望多些散文");
         page->OnCancel();
         return page;
       }},
      {"feedback page: timed prompt",
       [](FreedAskerTest& t) -> CContainerWidget* {
         t.Show(EPage_Space);
         t.Show(EPage_Feedback);
         if (t.CurrentId() != EPage_Feedback) return nullptr;
         auto* page = static_cast<CFeedbackPage*>(t.Current());
         page->OnSend();
         return page;
       }},
      {"comment writing: timed thanks",
       [](FreedAskerTest& t) -> CContainerWidget* {
         static const char16_t kContent[] = u"B1001";
         t.Show(EPage_RemarkWrite, reinterpret_cast<intptr_t>(kContent));
         if (t.CurrentId() != EPage_RemarkWrite) return nullptr;
         auto* page = static_cast<CRemarkWritePage*>(t.Current());
         page->Panel()->Row()->Box()->SetText(u"雪夜小屋很好看");
         page->Panel()->Publish();
         const bool thanked = t.RunUntil([&] {
           const char16_t* text = t.BoxShown() ? t.App()->GetMessageText() : nullptr;
           return text && std::u16string(text).find(u"感谢您的评论") != std::u16string::npos;
         });
         return thanked ? page : nullptr;
       }},
  };
  for (const Asker& asker : askers) {
    for (Road road : {Road::kBack, Road::kSoftKey, Road::kTab, Road::kDigit}) {
      SCOPED_TRACE(std::string(asker.what) + ", left by " + RoadName(road));
      Launch();
      CContainerWidget* page = asker.ask(*this);
      ASSERT_NE(page, nullptr);
      ASSERT_TRUE(BoxShown());
      CMessageBox* box = App()->SharedMessageBox();
      Leave(road, page);
      if (!App()) continue;  // the road ended the program: nothing is left to call the page
      ASSERT_NE(Current(), page);
      // Whatever the box shows now, it does not answer the page that went.
      if (BoxShown() && box->IsVisible()) {
        EXPECT_NE(box->GetListenerOwner(), static_cast<const void*>(page));
      }
      for (uint32_t vk : {host::VK_PRIOR, host::VK_NEXT, host::VK_RETURN, host::VK_0 + 3, host::VK_BACK}) {
        Key(vk);
        if (!App()) break;
      }
      host::AdvanceClock(5000);
      host::AdvanceClock(5000);
    }
  }
}
