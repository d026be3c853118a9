// The real window under a virtual X server: at zoom 2 and 3, pointer presses, drags and releases made
// with real X events (xdotool) must reach the program at the screen pixel under the pointer.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/display.h"
#include "host/messages.h"
#include "host/queue.h"

extern char** environ;

namespace host {
namespace {

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Runs a program with its arguments (no shell) and returns its standard output; empty on failure.
std::string RunProgram(const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[256];
  ssize_t n;
  while (spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
  return text.empty() ? std::string(" ") : text;
}

// A virtual X server on a free display number, stopped when the object goes.
class VirtualX {
 public:
  bool Start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1600x24", "-nolisten", "tcp", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
      pid_ = 0;
      close(fds[0]);
      return false;
    }
    // The server writes its display number once it accepts clients.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return false;
    display_ = ":" + number;
    return true;
  }
  ~VirtualX() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

struct Pen {
  uint32_t msg;
  int x, y;
};
std::vector<Pen> g_pen;

// Runs the real message loop (which reads the window's events) for about ms milliseconds, or until
// the pen was lifted.
void Pump(Window* window, int ms) {
  SetTimer(window, 1, 20, nullptr);
  for (int ticks = 0; ticks < ms / 20;) {
    Message m;
    if (!GetMessage(&m)) break;
    if (m.msg == WM_TIMER) ++ticks;
    DispatchMessage(m);
    if (m.msg == WM_LBUTTONUP) break;
  }
  KillTimer(window, 1);
}

intptr_t Record(Window*, uint32_t msg, WPARAM, LPARAM lParam) {
  if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_MOUSEMOVE)
    g_pen.push_back({msg, PointParamX(lParam), PointParamY(lParam)});
  return 0;
}

TEST(WindowClickTest, ClicksLandWhereTheyAreDrawnAtZoomTwoAndThree) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "SDL itself is not built for the thread checker";
#endif
  if (!OnPath("Xvfb") || !OnPath("xdotool"))
    GTEST_SKIP() << "Xvfb or xdotool is missing: run scripts/setup to test the real window";
  VirtualX x;
  ASSERT_TRUE(x.Start()) << "Xvfb did not start";
  setenv("DISPLAY", x.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  ResetMessageQueue();
  UseRealClock();
  Window* window = CreateWindow(Record);
  const std::string pid = std::to_string(getpid());

  for (int zoom : {2, 3}) {
    SCOPED_TRACE(zoom);
    std::string error;
    ASSERT_TRUE(OpenDisplay(320, 480, zoom, false, window, &error)) << error;
    ASSERT_TRUE(PresentBackBuffer());
    Pump(window, 200);  // let the window be mapped
    std::string found = RunProgram({"xdotool", "search", "--sync", "--onlyvisible", "--pid", pid});
    ASSERT_FALSE(found.empty()) << "the window was not found";
    std::string id = found.substr(0, found.find('\n'));

    // Press on screen pixel (101, 203), drag to (250, 400), release there; each position at the
    // last window pixel of its screen pixel, where a doubled zoom would be furthest off.
    auto at = [zoom](int screen) { return std::to_string(screen * zoom + zoom - 1); };
    g_pen.clear();
    ASSERT_FALSE(RunProgram({"xdotool", "mousemove", "--sync", "--window", id, at(101), at(203), "mousedown", "1",
                      "mousemove", "--sync", "--window", id, at(250), at(400), "mouseup", "1"})
                     .empty());
    Pump(window, 3000);

    ASSERT_GE(g_pen.size(), 2u);
    EXPECT_EQ(g_pen.front().msg, WM_LBUTTONDOWN);
    EXPECT_EQ(g_pen.front().x, 101);
    EXPECT_EQ(g_pen.front().y, 203);
    EXPECT_EQ(g_pen.back().msg, WM_LBUTTONUP);
    EXPECT_EQ(g_pen.back().x, 250);
    EXPECT_EQ(g_pen.back().y, 400);
    bool moved = false;
    for (const Pen& p : g_pen)
      if (p.msg == WM_MOUSEMOVE && p.x == 250 && p.y == 400) moved = true;
    EXPECT_TRUE(moved) << "the drag did not arrive at (250, 400)";
    CloseDisplay();
  }
  ResetMessageQueue();
}

}  // namespace
}  // namespace host
