// Headless event scripts: reading (with the number of a bad line) and running against a window.
#include "host/event_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/display.h"
#include "host/input.h"
#include "host/messages.h"
#include "host/queue.h"
#include "support/png_read.h"
#include "support/temp_device_root.h"

namespace host {
namespace {

// Parses text scripts into steps and plays them against a headless window, checking the parsed
// fields, the messages that arrive and the errors that stop a run. Parsing checks the syntax and
// the screen bounds and gives each step its line number, which a failing run puts in its error.
// The page and text probes are function pointers set before a run and cleared after it. Record
// gathers messages in a global list, so a test that counts them clears the list and resets the
// queue first.
TEST(EventScriptTest, ReadsEveryCommand) {
  std::vector<ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(ParseEventScript("# start\n\nwait 500\r\nkey select\nkey 7\nkey pound\n  tap 10 20\n"
                               "drag 0 0 239 319\nshot first.png\ntext 你好 world\nquit\n",
                               240, 320, &steps, &error))
      << error;
  ASSERT_EQ(steps.size(), 9u);
  EXPECT_EQ(steps[0].kind, ScriptStep::kWait);
  EXPECT_EQ(steps[0].ms, 500u);
  EXPECT_EQ(steps[0].line, 3);
  EXPECT_EQ(steps[1].vk, 13u);
  EXPECT_EQ(steps[2].vk, 55u);
  EXPECT_EQ(steps[3].vk, 106u);
  EXPECT_EQ(steps[4].kind, ScriptStep::kTap);
  EXPECT_EQ(steps[4].x1, 10);
  EXPECT_EQ(steps[4].y1, 20);
  EXPECT_EQ(steps[5].x2, 239);
  EXPECT_EQ(steps[5].y2, 319);
  EXPECT_EQ(steps[6].name, "first.png");
  // The text is the rest of the line, with its inner space kept.
  EXPECT_EQ(steps[7].name, "你好 world");
  EXPECT_EQ(steps[8].kind, ScriptStep::kQuit);
}

TEST(EventScriptTest, BadLineIsReportedWithItsNumber) {
  struct Case {
    const char* script;
    // The error must begin with this; lines are counted from 1.
    const char* where;
  } cases[] = {
      {"wait 10\njump 3\n", "line 2:"},
      {"wait\n", "line 1:"},
      {"wait -5\n", "line 1:"},
      {"wait 10ms\n", "line 1:"},
      {"wait 1\nwait 2\n\n# c\nkey enter\n", "line 5:"},
      {"tap 240 10\n", "line 1:"},  // outside a 240-wide screen
      {"tap 1\n", "line 1:"},
      {"drag 1 2 3\n", "line 1:"},
      {"shot ../up.png\n", "line 1:"},
      {"shot a/b.png\n", "line 1:"},
      {"shot picture.jpg\n", "line 1:"},
      {"text\n", "line 1:"},
      {"quit now\n", "line 1:"},
      {"wait 1\npage\n", "line 2:"},
      {"page news\n", "line 1:"},
      {"tapon\n", "line 1:"},
      {"tapon   \n", "line 1:"},
      {"tapnth 设置\n", "line 1:"},
      {"tapnth 0 设置\n", "line 1:"},
      {"taprow 10 -4\n", "line 1:"},
      {"taprow 240 0 设置\n", "line 1:"},
      {"taprow 10 up 设置\n", "line 1:"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_FALSE(ParseEventScript(c.script, 240, 320, &steps, &error)) << c.script;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.script << " -> " << error;
  }
  std::vector<ScriptStep> steps;
  std::string error;
  // The bounds come from the size passed in: (479, 799) is the last point of a 480 by 800 screen.
  EXPECT_TRUE(ParseEventScript("tap 479 799\n", 480, 800, &steps, &error)) << error;
}

std::vector<Message> g_got;
// Stamps each message with the clock at delivery, so the times show how far the script had
// advanced.
intptr_t Record(Window* w, uint32_t msg, WPARAM wParam, LPARAM lParam) {
  Message m;
  m.msg = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = GetTickCount();
  g_got.push_back(m);
  // Ends the loop with a code that the run must hand back, which tells this exit from the initial
  // -1.
  if (msg == WM_DESTROY) PostQuitMessage(7);
  return DefWindowProc(w, msg, wParam, lParam);
}

TEST(EventScriptTest, RunsAgainstTheWindowOnTheVirtualClock) {
  testsupport::TempDeviceRoot root;
  ResetMessageQueue();
  UseVirtualClock(5000);
  g_got.clear();
  Window* w = CreateWindow(Record);
  std::string error;
  ASSERT_TRUE(OpenDisplay(240, 320, 1, true, w, &error)) << error;
  // A shot saves the last presented frame, and nothing else in this test presents one.
  PresentBackBuffer();

  std::vector<ScriptStep> steps;
  ASSERT_TRUE(ParseEventScript("wait 300\nkey up\ntap 5 6\ndrag 0 0 100 50\ntext 书\nshot s.png\nquit\nkey down\n",
                               240, 320, &steps, &error));
  int code = -1;
  ASSERT_TRUE(RunEventScript(steps, root / "shots", &code, &error)) << error;
  EXPECT_EQ(code, 7);

  std::vector<uint32_t> msgs;
  for (const Message& m : g_got) msgs.push_back(m.msg);
  std::vector<uint32_t> expect = {WM_KEYDOWN, WM_KEYUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN};
  // A drag is a pen down, ten moves and a pen up.
  for (int i = 0; i < 10; ++i) expect.push_back(WM_MOUSEMOVE);
  expect.push_back(WM_LBUTTONUP);
  expect.push_back(WM_HOST_TEXTINPUT);
  expect.push_back(WM_DESTROY);  // the key after quit never runs
  EXPECT_EQ(msgs, expect);
  // The clock began at 5000 and the script waited 300.
  EXPECT_EQ(g_got[0].time, 5300u);
  EXPECT_EQ(g_got[0].wParam, VK_UP);
  EXPECT_EQ(g_got[2].lParam, MakePointParam(5, 6));
  // Entries 0 to 3 are the key and the tap and 4 is the drag's pen down, so 14 is the tenth move,
  // which lands exactly on the end point.
  EXPECT_EQ(g_got[14].lParam, MakePointParam(100, 50));
  // The ten moves take 200 ms of virtual time in all.
  EXPECT_EQ(g_got[14].time, 5300u + 200u);
  std::u16string text;
  // Record does not take the text, so it is still waiting after the run.
  EXPECT_TRUE(TakeTextInput(&text));
  EXPECT_EQ(text, u"书");
  testsupport::RgbImage img;
  ASSERT_TRUE(testsupport::ReadPng(root / "shots/s.png", &img));
  EXPECT_EQ(img.width, 240);
  EXPECT_EQ(img.height, 320);

  // A shot before anything was shown fails with the line number.
  ResetMessageQueue();
  // Opening the display again drops the frame presented earlier, so the shot below has nothing to
  // save.
  ASSERT_TRUE(OpenDisplay(240, 320, 1, true, w = CreateWindow(Record), &error));
  ASSERT_TRUE(ParseEventScript("wait 1\nshot early.png\n", 240, 320, &steps, &error));
  EXPECT_FALSE(RunEventScript(steps, root / "shots", &code, &error));
  EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
  CloseDisplay();
  ResetMessageQueue();
  // The clock is shared by the whole process; later tests would otherwise inherit the virtual one.
  UseRealClock();
}

// A global, because the probe takes no arguments; -1 means that no page is shown.
int g_shownPage = -1;
int ShownPage() { return g_shownPage; }

// A `page` line passes on the page shown and stops the run with its line number on another one.
TEST(EventScriptTest, PageLineChecksThePageShown) {
  std::vector<ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(ParseEventScript("page 7\nwait 1\npage 10\n", 240, 320, &steps, &error)) << error;
  EXPECT_EQ(steps[0].kind, ScriptStep::kPage);
  SetScriptPageProbe(&ShownPage);
  g_shownPage = 7;
  int code = -1;
  EXPECT_FALSE(RunEventScript(steps, "unused", &code, &error));
  EXPECT_EQ(error, "line 3: page 10 expected, page 7 is shown");
  g_shownPage = -1;
  EXPECT_FALSE(RunEventScript(steps, "unused", &code, &error));
  EXPECT_EQ(error, "line 1: page 7 expected, no page is shown");
  // "page none" holds only when no page is shown.
  ASSERT_TRUE(ParseEventScript("page none\n", 240, 320, &steps, &error)) << error;
  // A script that ends without quit also counts as a success.
  EXPECT_TRUE(RunEventScript(steps, "unused", &code, &error)) << error;
  g_shownPage = 7;
  EXPECT_FALSE(RunEventScript(steps, "unused", &code, &error));
  EXPECT_EQ(error, "line 1: no page expected, page 7 is shown");
  SetScriptPageProbe(nullptr);
  ResetMessageQueue();
}

std::u16string g_asked;
int g_askedNth = -1;
// Plays the program's text search: it notes what was asked, knows a single text at (30, 40), and
// otherwise fails with the list of shown texts that the error quotes.
bool FindText(const std::u16string& text, int nth, int* x, int* y, std::string* shown) {
  g_asked = text;
  g_askedNth = nth;
  if (text != u"更多 主题") {
    *shown = "\"设置\"";
    return false;
  }
  *x = 30;
  *y = 40;
  return true;
}

// `tapon` asks the program where the text shows and taps there; a text the screen does not show stops
// the run with the texts it does show.
TEST(EventScriptTest, TapOnTapsWhereTheTextShows) {
  ResetMessageQueue();
  g_got.clear();
  Window* w = CreateWindow(Record);
  std::string error;
  ASSERT_TRUE(OpenDisplay(240, 320, 1, true, w, &error)) << error;
  std::vector<ScriptStep> steps;
  ASSERT_TRUE(ParseEventScript("tapnth 2  更多 主题 \ntaprow 200 -50  更多 主题\ntapon 关于\n", 240, 320, &steps,
                                &error))
      << error;
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].nth, 2);
  // Spaces around the text are dropped and the inner one stays; FindText matches only this exact
  // form.
  EXPECT_EQ(steps[0].name, "更多 主题");
  EXPECT_TRUE(steps[1].onRow);
  EXPECT_EQ(steps[1].name, "更多 主题");
  // 0 means that the line gave no number; a script cannot write it itself, since tapnth refuses 0.
  EXPECT_EQ(steps[2].nth, 0);
  SetScriptTextProbe(&FindText);
  int code = -1;
  EXPECT_FALSE(RunEventScript(steps, "unused", &code, &error));
  EXPECT_EQ(g_askedNth, 0);
  EXPECT_EQ(g_asked, u"关于");
  // No page probe is set in this test, so the page is given as -1.
  EXPECT_EQ(error, "line 3: \"关于\" is not on the screen (page -1 shows: \"设置\")");
  // taprow keeps the text's row and takes its own x; a point above the screen stays on its top row.
  ASSERT_EQ(g_got.size(), 4u);
  // Two taps of two messages each; the failed tapon sent nothing.
  EXPECT_EQ(g_got[0].msg, static_cast<uint32_t>(WM_LBUTTONDOWN));
  EXPECT_EQ(g_got[0].lParam, MakePointParam(30, 40));
  // x is the script's 200, and y is 40 - 50 = -10, raised to 0.
  EXPECT_EQ(g_got[2].lParam, MakePointParam(200, 0));
  SetScriptTextProbe(nullptr);
  CloseDisplay();
  ResetMessageQueue();
}

}  // namespace
}  // namespace host
