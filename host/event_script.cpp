// Reading and running headless event scripts.
#include "host/event_script.h"

#include <cstdlib>
#include <sstream>

#include "host/display.h"
#include "host/input.h"
#include "host/messages.h"
#include "host/paths.h"
#include "host/queue.h"
#include "host/text.h"

namespace host {

namespace {

// Turns script text into a checked list of steps and plays that list through the display's input
// translator. Parsing finishes before anything runs, so RunEventScript relies on the ranges set
// here, such as points inside the screen, and does not test them again. Each step feeds input or
// moves the clock, and the input steps then drain the message queue, so the program has reacted
// before the next step starts. The two probes must be set before a run whose steps look for text
// or a page number.
constexpr uint32_t kMaxWaitMs = 24u * 3600u * 1000u;
constexpr int kDragMoves = 10;
constexpr uint32_t kDragStepMs = 20;

// Accepts only a whole decimal word within low to high. The test on the first character refuses a
// leading plus sign or blank, which strtol would skip, and the stop test refuses tails such as
// "12x". A value too large for long comes back as the largest long and fails the range test. out
// is written only on success.
bool ParseNumber(const std::string& word, long low, long high, long* out) {
  if (word.empty()) return false;
  char* stop = nullptr;
  long v = strtol(word.c_str(), &stop, 10);
  if (*stop || v < low || v > high || (word[0] != '-' && (word[0] < '0' || word[0] > '9'))) return false;
  *out = v;
  return true;
}

// Returns 0 for an unknown name, which the parser takes as failure. Digits are computed, so "7"
// gives VK_0 + 7.
uint32_t KeyByName(const std::string& name) {
  static const struct {
    const char* name;
    uint32_t vk;
  } kKeys[] = {{"select", VK_RETURN}, {"up", VK_UP},       {"down", VK_DOWN},   {"left", VK_LEFT},
               {"right", VK_RIGHT},   {"pageup", VK_PRIOR}, {"pagedown", VK_NEXT}, {"back", VK_BACK},
               {"star", VK_DIVIDE},   {"pound", VK_MULTIPLY}};
  for (const auto& k : kKeys) {
    if (name == k.name) return k.vk;
  }
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return VK_0 + static_cast<uint32_t>(name[0] - '0');
  return 0;
}

bool ValidShotName(const std::string& name) {
  // More than four characters means at least one stands before ".png", which is matched in lower
  // case only. Both kinds of slash are refused, because the name is appended to the shots folder
  // as it is.
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0 && name[0] != '.' &&
         name.find_first_of("/\\") == std::string::npos && name.size() <= 200;
}

}  // namespace

bool ParseEventScript(const std::string& content, int screenWidth, int screenHeight, std::vector<ScriptStep>* steps,
                      std::string* error) {
  // After a failure the list still holds the steps read before the bad line, so the caller must go
  // by the result.
  steps->clear();
  std::istringstream in(content);
  std::string raw;
  int number = 0;
  // Captures number and raw by reference, so the message shows whichever line is being read when
  // it is called.
  auto fail = [&](const std::string& what) {
    if (error) *error = "line " + std::to_string(number) + ": " + what + " (\"" + raw + "\")";
    return false;
  };
  while (std::getline(in, raw)) {
    ++number;
    // getline splits at the line feed only, so a file with CRLF endings leaves a carriage return
    // that would become part of the last word.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    size_t start = raw.find_first_not_of(" \t");
    if (start == std::string::npos || raw[start] == '#') continue;
    // The command now starts at index 0, which lets the text commands find their argument by the
    // command's length.
    std::string line = raw.substr(start);
    std::istringstream words(line);
    std::string command;
    words >> command;
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    ScriptStep step;
    step.line = number;
    // Reads args[i] and args[i + 1] without a bounds check, so callers test args.size() first in
    // the same condition. On a screen 240 wide, X may be 0 to 239.
    auto point = [&](size_t i, int* x, int* y) {
      long vx, vy;
      if (!ParseNumber(args[i], 0, screenWidth - 1, &vx) || !ParseNumber(args[i + 1], 0, screenHeight - 1, &vy)) {
        return false;
      }
      *x = static_cast<int>(vx);
      *y = static_cast<int>(vy);
      return true;
    };
    if (command == "wait") {
      long ms;
      if (args.size() != 1 || !ParseNumber(args[0], 0, kMaxWaitMs, &ms)) return fail("wait needs milliseconds (0 to 86400000)");
      step.kind = ScriptStep::kWait;
      step.ms = static_cast<uint32_t>(ms);
    } else if (command == "key") {
      // The assignment is intended: it stores the key code and tests it for 0 in one go.
      if (args.size() != 1 || !(step.vk = KeyByName(args[0]))) {
        return fail("key needs one of select up down left right pageup pagedown back star pound 0-9");
      }
      step.kind = ScriptStep::kKey;
    } else if (command == "tap") {
      if (args.size() != 2 || !point(0, &step.x1, &step.y1)) {
        return fail("tap needs X Y inside the " + std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + " screen");
      }
      step.kind = ScriptStep::kTap;
    } else if (command == "drag") {
      if (args.size() != 4 || !point(0, &step.x1, &step.y1) || !point(2, &step.x2, &step.y2)) {
        return fail("drag needs X1 Y1 X2 Y2 inside the " + std::to_string(screenWidth) + "x" +
                    std::to_string(screenHeight) + " screen");
      }
      step.kind = ScriptStep::kDrag;
    } else if (command == "shot") {
      if (args.size() != 1 || !ValidShotName(args[0])) return fail("shot needs a file name ending in .png, without folders");
      step.kind = ScriptStep::kShot;
      step.name = args[0];
    } else if (command == "text") {
      // Taken from the line instead of the split words, so runs of blanks inside the text survive.
      // Blanks at the end are kept too, unlike in the tap commands, which trim them.
      size_t at = line.find_first_not_of(" \t", 4);
      if (line.size() < 5 || (line[4] != ' ' && line[4] != '\t') || at == std::string::npos) return fail("text needs the text to type");
      step.kind = ScriptStep::kText;
      step.name = line.substr(at);
    } else if (command == "tapon" || command == "tapnth" || command == "taprow") {
      size_t at = line.find_first_not_of(" \t", command.size());
      if (at == std::string::npos || at == command.size()) return fail(command + " needs the text to tap");
      std::string rest = line.substr(at);
      if (command == "taprow") {
        long x, dy;
        // DY is an offset and may be negative: on a screen 320 high it runs from -319 to 319.
        // Three words are required so that some text is left after the two numbers are skipped.
        if (args.size() < 3 || !ParseNumber(args[0], 0, screenWidth - 1, &x) ||
            !ParseNumber(args[1], -(screenHeight - 1), screenHeight - 1, &dy)) {
          return fail("taprow needs X inside the screen, DY (less than its height either way) and the text");
        }
        step.onRow = true;
        step.x1 = static_cast<int>(x);
        step.y1 = static_cast<int>(dy);
        // Each pass drops one word and the blanks after it: "10 5 More" becomes "5 More", then
        // "More". Blanks within the text stay as written.
        for (int skip = 0; skip < 2; ++skip) {
          size_t gap = rest.find_first_of(" \t");
          rest = rest.substr(rest.find_first_not_of(" \t", gap));
        }
      }
      if (command == "tapnth") {
        size_t gap = rest.find_first_of(" \t");
        long n;
        if (gap == std::string::npos || !ParseNumber(rest.substr(0, gap), 1, 1000, &n)) {
          return fail("tapnth needs N (1 to 1000) and the text to tap");
        }
        step.nth = static_cast<int>(n);
        rest = rest.substr(rest.find_first_not_of(" \t", gap));
      }
      while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
      step.kind = ScriptStep::kTapOn;
      step.name = rest;
    } else if (command == "page") {
      long id;
      // "page none": no page is shown, the program has ended.
      if (args.size() == 1 && args[0] == "none") id = -1;
      else if (args.size() != 1 || !ParseNumber(args[0], 0, 255, &id))
        return fail("page needs a page id (0 to 255) or none");
      step.kind = ScriptStep::kPage;
      step.ms = static_cast<uint32_t>(id);
    } else if (command == "quit") {
      if (!args.empty()) return fail("quit takes nothing");
      step.kind = ScriptStep::kQuit;
    } else {
      return fail("unknown command \"" + command + "\"");
    }
    steps->push_back(step);
  }
  return true;
}

bool LoadEventScript(const std::string& path, int screenWidth, int screenHeight, std::vector<ScriptStep>* steps,
                     std::string* error) {
  std::string content;
  // A file that cannot be read gets a message without a line number, as no line has been parsed
  // yet.
  if (!ReadWholeFile(path, &content, 16u << 20)) {
    if (error) *error = "cannot read the script " + path;
    return false;
  }
  return ParseEventScript(content, screenWidth, screenHeight, steps, error);
}

namespace {
// Without this probe the shown page counts as -1, so a step that expects a numbered page fails.
int (*g_pageProbe)() = nullptr;
// Without this probe the steps that tap on a text fail.
ScriptTextProbe g_textProbe = nullptr;
}  // namespace

void SetScriptPageProbe(int (*probe)()) { g_pageProbe = probe; }
void SetScriptTextProbe(ScriptTextProbe probe) { g_textProbe = probe; }

// Returns false only when a step fails, and then sets the exit code to 0. A quit by the program
// ends the run early but counts as success, with its code passed on. Both output pointers may be
// null.
bool RunEventScript(const std::vector<ScriptStep>& steps, const std::string& shotsFolder, int* exitCode,
                    std::string* error) {
  InputTranslator& input = DisplayInput();
  int code = 0;
  auto quitPosted = [&] { return IsQuitPosted(&code); };
  for (const ScriptStep& step : steps) {
    // Asked before each step, so once the program has quit the remaining steps are skipped.
    if (quitPosted()) break;
    switch (step.kind) {
      case ScriptStep::kWait:
        AdvanceClock(step.ms);
        break;
      case ScriptStep::kKey:
        input.VirtualKey(true, step.vk);
        input.VirtualKey(false, step.vk);
        DrainMessages();
        break;
      case ScriptStep::kTap:
        input.ScreenPen(WM_LBUTTONDOWN, step.x1, step.y1);
        input.ScreenPen(WM_LBUTTONUP, step.x1, step.y1);
        DrainMessages();
        break;
      case ScriptStep::kTapOn: {
        int x = 0, y = 0;
        std::string shown;
        // A missing probe and a text that is not found take the same path. Whatever the probe put
        // into shown goes into the message, with the page number, to tell where the script went
        // astray.
        if (!g_textProbe || !g_textProbe(Utf8ToUtf16(step.name), step.nth, &x, &y, &shown)) {
          if (error) {
            int page = g_pageProbe ? g_pageProbe() : -1;
            *error = "line " + std::to_string(step.line) + ": \"" + step.name + "\" is not on the screen (page " +
                     std::to_string(page) + " shows: " + shown + ")";
          }
          if (exitCode) *exitCode = 0;
          return false;
        }
        if (step.onRow) {
          // The probe supplies only the row; the column comes from the script.
          x = step.x1;
          y += step.y1;
          const HostBitmap* screen = GetBackBuffer();
          // The offset can push the point off the screen, so it is pulled back to the edge: on a
          // screen 320 high, a text at 310 with DY 40 gives 350, which becomes 319.
          if (screen && y >= screen->height) y = screen->height - 1;
          if (y < 0) y = 0;
        }
        input.ScreenPen(WM_LBUTTONDOWN, x, y);
        input.ScreenPen(WM_LBUTTONUP, x, y);
        DrainMessages();
        break;
      }
      case ScriptStep::kDrag:
        input.ScreenPen(WM_LBUTTONDOWN, step.x1, step.y1);
        // The press is handled before the clock moves, so the program sees the drag begin at its
        // starting point.
        DrainMessages();
        for (int i = 1; i <= kDragMoves; ++i) {
          AdvanceClock(kDragStepMs);
          // Multiplying before dividing spreads the rounding: from 0 to 25 the moves go 2, 5, 7,
          // 10 and so on, and the tenth lands exactly on the end point. The whole drag takes 200
          // ms of script time.
          input.ScreenPen(WM_MOUSEMOVE, step.x1 + (step.x2 - step.x1) * i / kDragMoves,
                          step.y1 + (step.y2 - step.y1) * i / kDragMoves);
          DrainMessages();
        }
        input.ScreenPen(WM_LBUTTONUP, step.x2, step.y2);
        DrainMessages();
        break;
      case ScriptStep::kShot: {
        std::string path = shotsFolder + "/" + step.name;
        // The folder is made on demand, so it need not exist before the run.
        if (!MakeFolderTree(shotsFolder) || !WriteLastFramePng(path)) {
          if (error) {
            *error = "line " + std::to_string(step.line) + ": cannot write " + path +
                     (LastPresentedFrame().empty() ? " (nothing has been shown yet)" : "");
          }
          if (exitCode) *exitCode = 0;
          return false;
        }
        break;
      }
      case ScriptStep::kText:
        // Goes to the input target as typed text, not as key presses, so it can hold characters
        // that no key name covers.
        QueueTextInput(input.target(), Utf8ToUtf16(step.name));
        DrainMessages();
        break;
      case ScriptStep::kPage: {
        int shown = g_pageProbe ? g_pageProbe() : -1;
        // A mismatch ends the run here, before later steps act on the wrong page.
        if (shown != static_cast<int>(step.ms)) {
          if (error) {
            const int expected = static_cast<int>(step.ms);
            *error = "line " + std::to_string(step.line) + ": " +
                     (expected < 0 ? std::string("no page") : "page " + std::to_string(expected)) + " expected, " +
                     (shown < 0 ? std::string("no page") : "page " + std::to_string(shown)) + " is shown";
          }
          if (exitCode) *exitCode = 0;
          return false;
        }
        break;
      }
      case ScriptStep::kQuit:
        input.CloseRequested();
        DrainMessages();
        // Posted only when the close request led to no quit, so an exit code chosen by the program
        // is not replaced by 0.
        if (!quitPosted()) PostQuitMessage(0);  // a program that ignores the close still ends here
        break;
    }
  }
  // Fetches the code once more, because a quit posted during the last step has not been seen by
  // the test at the top of the loop.
  quitPosted();
  if (exitCode) *exitCode = code;
  return true;
}

}  // namespace host
