// Headless event scripts: a line-by-line list of what a user does, run on the virtual clock.
//   wait MS               let MS milliseconds pass (timers fire, the queue drains)
//   key NAME              press and release a key: select up down left right pageup pagedown back
//                         star pound 0-9
//   tap X Y               pen down and up at screen pixel X,Y
//   tapon TEXT            tap the middle of TEXT where the screen shows it (the page is drawn afresh to
//                         find it): a text drawn exactly so wins over one that only contains it, and of
//                         several the one drawn last (on top); fails when the screen does not show it
//   tapnth N TEXT         the same, at the N-th place (1 = first) that shows TEXT, top to bottom and
//                         left to right
//   taprow X DY TEXT      tap at screen x X on the row where TEXT shows, DY pixels below its middle
//                         (negative: above): a picture beside a text, such as a row's more button
//   drag X1 Y1 X2 Y2      pen down at X1,Y1, ten moves 20 ms apart to X2,Y2, pen up there
//   shot NAME.png         write the last presented frame into the shots folder
//   text UTF-8...         typed text for the focused edit box
//   quit                  close the program the way its window's close button does
//   page ID               fail the run unless the page shown is page ID (0-55), so that a walk that
//                         misses its road stops with a message instead of shooting another page
//   page none             fail the run unless no page is shown (the program has ended)
// Blank lines and lines starting with '#' are skipped. The whole script is checked before it runs; a
// bad line is reported with its number.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct ScriptStep {
  enum Kind { kWait, kKey, kTap, kDrag, kShot, kText, kQuit, kPage, kTapOn } kind = kWait;
  int line = 0;
  uint32_t ms = 0;
  uint32_t vk = 0;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::string name;  // shot file name; text as UTF-8
  int nth = 0;       // tapon: 0 for the one on top, else the N-th in reading order
  bool onRow = false;  // taprow: x1 is the screen x and y1 the distance below the text's middle
};

// Checks and reads a script for a screen of the given size. False with "line N: ..." on the first bad
// line.
bool ParseEventScript(const std::string& content, int screenWidth, int screenHeight, std::vector<ScriptStep>* steps,
                      std::string* error);
bool LoadEventScript(const std::string& path, int screenWidth, int screenHeight, std::vector<ScriptStep>* steps,
                     std::string* error);

// Runs the steps against the open display (host/display.h), whose input target receives the input.
// Stops at the end, after `quit`, when the program posts its own quit, or at a step that fails
// (message "line N: ..."). exitCode receives the program's quit code (0 when it did not quit).
// The program's answer to "which page is shown" (-1 for none), asked by `page` lines. Without one a
// `page` line fails.
void SetScriptPageProbe(int (*probe)());

// The program's answer to "where does the screen show this text" for `tapon` lines: a point inside it,
// or false, with the texts the screen does show in *shown.
using ScriptTextProbe = bool (*)(const std::u16string& text, int nth, int* x, int* y, std::string* shown);
void SetScriptTextProbe(ScriptTextProbe probe);

bool RunEventScript(const std::vector<ScriptStep>& steps, const std::string& shotsFolder, int* exitCode,
                    std::string* error);

}  // namespace host
