// Programs, media, contacts, the input panel and input methods, threads and events, and text
// shortening. Documents are opened in an outside player started with an argument list (never through
// a shell); programs and installer packages are never run.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window_state.h"
#include "host/config.h"
#include "host/event.h"
#include "host/text.h"
#include "platform/pal.h"
#include "platform/pal_internal.h"
#include "platform/pal_test_hooks.h"

extern char** environ;

using namespace pal_internal;

namespace {

std::mutex g_launchMutex;
std::vector<PalLaunchRecord> g_launches;
pid_t g_playerPid = 0;

std::u16string Str(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

// Packages and programs that must never be started from the device's files.
bool IsExecutableName(const std::u16string& path) {
  static const char16_t* const kRefused[] = {u".exe", u".cab", u".sis", u".sisx", u".dll", u".sh",
                                             u".bat", u".com", u".msi", u".jar", u".apk"};
  size_t dot = path.find_last_of(u'.');
  size_t sep = path.find_last_of(u"\\/");
  if (dot == std::u16string::npos || (sep != std::u16string::npos && dot < sep)) return false;
  std::u16string ext = path.substr(dot);
  for (char16_t& c : ext)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  for (const char16_t* r : kRefused)
    if (ext == r) return true;
  return false;
}

void ReapPlayerLocked() {
  if (g_playerPid > 0) {
    int status;
    if (waitpid(g_playerPid, &status, WNOHANG) == g_playerPid) g_playerPid = 0;
  }
}

// Starts the configured player on a document: argv = {player, file}. 1 when it started.
int StartPlayer(const std::string& file) {
  const char* player = std::getenv("LECTORIA_PLAYER");
  if (!player || !*player) return 0;
  std::string program = player;
  std::vector<char*> argv = {program.data(), const_cast<char*>(file.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return 0;
  ReapPlayerLocked();
  if (g_playerPid > 0) {
    kill(g_playerPid, SIGTERM);
    waitpid(g_playerPid, nullptr, 0);
  }
  g_playerPid = pid;
  return 1;
}

}  // namespace

int PalLaunch(const char16_t* document, const char16_t* program, int background) {
  std::lock_guard<std::mutex> lock(g_launchMutex);
  PalLaunchRecord record{Str(document), Str(program), background, 0};
  if (document && document[0] && !program && !IsExecutableName(record.document)) {
    std::string file;
    if (MapPath(document, file)) record.started = StartPlayer(file);
  }
  // Programs (the background message service, a given handler) and packages are recorded only:
  // nothing downloaded or named by the device's files is ever executed here.
  g_launches.push_back(record);
  return record.started;
}

void PalCloseMediaPlayerWindow(const char16_t* title) {
  if (title) return;  // only the media player's own window is known here
  {
    std::lock_guard<std::mutex> lock(g_launchMutex);
    ReapPlayerLocked();
    if (g_playerPid <= 0) return;
    kill(g_playerPid, SIGTERM);
    waitpid(g_playerPid, nullptr, 0);
    g_playerPid = 0;
  }
  // Give the player a moment to let go of the staged video, then remove it.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  char16_t folder[PAL_MAX_PATH];
  if (!PalGetAppFolder(folder, PAL_MAX_PATH)) return;
  std::u16string staged = std::u16string(folder) + u"\\temp.3gp";
  PalDeletePath(staged.c_str(), 0);
}

std::vector<PalLaunchRecord> PalTakeLaunchRecords() {
  std::lock_guard<std::mutex> lock(g_launchMutex);
  std::vector<PalLaunchRecord> out;
  out.swap(g_launches);
  return out;
}

int PalIsPlayerRunning() {
  std::lock_guard<std::mutex> lock(g_launchMutex);
  ReapPlayerLocked();
  return g_playerPid > 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Contacts: the chooser offers the first entry of "contacts.txt" in the device root (UTF-8 lines
// "name<TAB>number"); no entry is the same as the user cancelling.

int PalChooseContact(PalContactChoice* choice) {
  if (!choice) return 0;
  uint8_t* data = nullptr;
  std::string file;
  if (!MapPath(u"\\contacts.txt", file) || !PalPathExists(u"\\contacts.txt")) return 0;
  int n = PalReadFile(u"\\contacts.txt", &data);
  if (n <= 0) return 0;
  std::string text(reinterpret_cast<char*>(data), static_cast<size_t>(n));
  delete[] data;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0 || tab + 1 >= line.size()) continue;
    std::u16string name = host::Utf8ToUtf16(line.substr(0, tab));
    std::u16string number = host::Utf8ToUtf16(line.substr(tab + 1));
    host::Utf16Copy(choice->szName, 20, name.c_str());      // at most 19 characters each
    host::Utf16Copy(choice->szNumber, 20, number.c_str());
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Input panel: a fixed panel along the bottom of the screen, 80 design pixels high, grown with the
// screen's shorter side as the skins' lengths are (a landscape screen keeps most of its height).

void PalGetSipRect(PalRect* rect) {
  if (!rect) return;
  int width = g_mainWnd.nScreenWidth, height = g_mainWnd.nScreenHeight;
  if (width <= 0 || height <= 0) {
    host::HostConfig config;
    std::string error;
    host::LoadHostConfig(&config, &error);
    width = config.width;
    height = config.height;
  }
  int panel = 80 * (width < height ? width : height) / 240;
  rect->left = 0;
  rect->right = width;
  rect->bottom = height;
  rect->top = height - panel;
  if (rect->bottom - rect->top < 100) rect->top = rect->bottom - 100;
}

namespace {

struct InputMethodInfo {
  const char16_t* name;
  uint8_t clsid[16];
};
const InputMethodInfo kInputMethods[] = {
    {u"拼音", {0x4C, 0x45, 0x43, 0x54, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01}},
    {u"键盘", {0x4C, 0x45, 0x43, 0x54, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02}},
};
std::mutex g_imeMutex;
uint8_t g_currentIme[16] = {0x4C, 0x45, 0x43, 0x54, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01};

}  // namespace

int PalEnumInputMethods(PalInputMethod** list, int* current) {
  if (!list) return 0;
  uint8_t cur[16];
  {
    std::lock_guard<std::mutex> lock(g_imeMutex);
    std::memcpy(cur, g_currentIme, 16);
  }
  PalInputMethod** tail = list;
  while (*tail) tail = &(*tail)->pNext;
  int index = 0, found = -1;
  for (const InputMethodInfo& im : kInputMethods) {
    PalInputMethod* entry = new (std::nothrow) PalInputMethod{};
    if (!entry) break;
    host::Utf16Copy(entry->szName, PAL_MAX_PATH, im.name);
    std::memcpy(entry->clsid, im.clsid, 16);
    *tail = entry;
    tail = &entry->pNext;
    if (found < 0 && std::memcmp(im.clsid, cur, 16) == 0) found = index;
    ++index;
  }
  if (current) *current = found < 0 ? 0 : found;
  return 0;
}

void PalSetInputMethod(const uint8_t* clsid) {
  if (!clsid) return;
  std::lock_guard<std::mutex> lock(g_imeMutex);
  std::memcpy(g_currentIme, clsid, 16);
}

// ---------------------------------------------------------------------------------------------
// Threads and events. A thread cannot be killed safely: closing with the terminate flag asks the
// thread to stop (PalThreadShouldStop) and waits a short while for it; a thread that does not end in
// time is left to finish on its own.

struct PalEvent {
  host::AutoResetEvent event;
};

struct PalThreadState {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::atomic<bool> stop{false};
  int exitCode = 0;
};

struct PalThread {
  std::thread thread;
  std::shared_ptr<PalThreadState> state;
};

PalThread* PalCreateThread(int (*proc)(void* arg), void* arg) {
  if (!proc) return nullptr;
  PalThread* t = new (std::nothrow) PalThread;
  if (!t) return nullptr;
  t->state = std::make_shared<PalThreadState>();
  std::shared_ptr<PalThreadState> state = t->state;
  t->thread = std::thread([proc, arg, state]() {
    int code = proc(arg);
    std::lock_guard<std::mutex> lock(state->mutex);
    state->exitCode = code;
    state->finished = true;
    state->done.notify_all();
  });
  return t;
}

int PalThreadShouldStop(PalThread* thread) { return thread && thread->state->stop.load() ? 1 : 0; }

void PalCloseThread(PalThread* thread, int terminate, int /*exitCode*/) {
  if (!thread) return;
  if (terminate) thread->state->stop.store(true);
  bool finished;
  {
    std::unique_lock<std::mutex> lock(thread->state->mutex);
    finished = thread->state->done.wait_for(lock, std::chrono::milliseconds(terminate ? 1000 : 0),
                                            [&] { return thread->state->finished; });
  }
  if (finished) thread->thread.join();
  else thread->thread.detach();
  delete thread;
}

PalEvent* PalCreateEvent() { return new (std::nothrow) PalEvent; }

int PalWaitEvent(PalEvent* event, uint32_t ms) {
  if (!event) return 0;
  return event->event.Wait(ms) ? 1 : 0;
}

void PalSetEvent(PalEvent* event) {
  if (event) event->event.Set();
}

void PalDeleteEvent(PalEvent* event) { delete event; }

// ---------------------------------------------------------------------------------------------

void PalEllipsizeTextWith(char16_t* text, int width, int (*measure)(void* context, const char16_t* text, int length),
                          void* context) {
  if (!text || !measure || width <= 0) return;
  int length = static_cast<int>(host::Utf16Length(text));
  int w = measure(context, text, length);
  if (w <= width) return;
  int n = static_cast<int>(static_cast<int64_t>(width) * length / w);
  if (n > length) n = length;
  if (n <= 0) {
    // Nothing fits: the text is the ellipsis alone.
    text[0] = u'\u2026';
    text[1] = 0;
    return;
  }
  text[n - 1] = u'\u2026';
  text[n] = 0;
  while (n > 1 && measure(context, text, n) > width) {
    --n;
    text[n - 1] = u'\u2026';
    text[n] = 0;
  }
}
