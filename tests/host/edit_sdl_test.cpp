// Real desktop text input on SDL's dummy video driver: an input method's composition and its
// committed Chinese text travel from SDL events through the message queue into the focused box.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "host/display.h"
#include "host/edit_view.h"
#include "host/messages.h"
#include "host/queue.h"

namespace host {
namespace {

void PushTextEvent(uint32_t type, const char* utf8, int start) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = type;
  if (type == SDL_TEXTEDITING) {
    std::strncpy(e.edit.text, utf8, sizeof e.edit.text - 1);
    e.edit.start = start;
    e.edit.length = 0;
  } else {
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  }
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// Takes one message from the loop (SDL events are translated while it waits) and routes text input.
void PumpOne() {
  Message m;
  ASSERT_TRUE(GetMessage(&m));
  ASSERT_EQ(m.msg, WM_HOST_TEXTINPUT);
  RouteEditText();
}

TEST(EditSdlTest, CompositionThenCommittedChineseText) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "SDL itself is not built for the thread checker";
#endif
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ResetMessageQueue();
  UseRealClock();
  Window* window = CreateWindow(nullptr);
  std::string error;
  if (!OpenDisplay(240, 320, 1, false, window, &error)) GTEST_SKIP() << "no SDL display: " << error;
  {
    EditView box;
    box.SetRect(10, 10, 230, 34);
    box.SetVisible(true);
    box.SetFocus(true);
    ShowInputPanel(true);
    EXPECT_TRUE(SDL_IsTextInputActive());

    PushTextEvent(SDL_TEXTEDITING, "zhong", 5);
    PumpOne();
    EXPECT_EQ(box.model().composition(), u"zhong");
    EXPECT_EQ(box.model().compositionCursor(), 5);
    // The cursor counts characters: two Chinese characters in composition put it at 2 units.
    PushTextEvent(SDL_TEXTEDITING, "\xE4\xB8\xAD\xE6\x96\x87", 2);
    PumpOne();
    EXPECT_EQ(box.model().compositionCursor(), 2);
    PushTextEvent(SDL_TEXTINPUT, "\xE4\xB8\xAD\xE6\x96\x87", 0);  // 中文
    PumpOne();
    EXPECT_EQ(box.model().text(), u"中文");
    EXPECT_TRUE(box.model().composition().empty());

    ShowInputPanel(false);
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_TRUE(PresentBackBuffer());
  }
  CloseDisplay();
  ResetMessageQueue();
}

}  // namespace
}  // namespace host
