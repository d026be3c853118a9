// The registry file: sections "[key]" with lines "name=dword:N" or "name=string:text" (backslash,
// newline and carriage return escaped as \\ \n \r). The file is small, rewritten whole through a
// temporary name on each change, and read again only when it changed: what was read last is kept
// with the file's identity, size and times, and a look at those (one stat) tells whether it holds.
#include "host/registry.h"

#include <sys/stat.h>
#include <time.h>

#include <map>
#include <mutex>
#include <vector>

#include "host/paths.h"

namespace host {

namespace {

struct Value {
  std::string name;
  bool isDword = true;
  uint32_t dword = 0;
  std::string text;
};

struct Key {
  std::string name;
  std::vector<Value> values;
};

using Registry = std::vector<Key>;

std::mutex g_mutex;
std::map<std::string, uint32_t> g_events;

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

// Whether name, folded to lower case, is the already folded text.
bool FoldsTo(const std::string& name, const std::string& folded) {
  if (name.size() != folded.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != folded[i]) return false;
  }
  return true;
}

std::string FilePath() { return DeviceRoot() + "/registry.txt"; }

Registry Defaults() {
  Registry r;
  r.push_back({"HKEY_CURRENT_USER\\ControlPanel\\Backlight",
               {{"BacklightOnTap", true, 1, ""},
                {"BatteryTimeout", true, 60, ""},
                {"BatteryTimeoutUnchecked", true, 0, ""},
                {"BatteryBacklightValue", true, 126, ""}}});
  r.push_back({"HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Power\\Timeouts",
               {{"BattSuspendTimeout", true, 180, ""}}});
  return r;
}

std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char n = s[++i];
      out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    } else {
      out += s[i];
    }
  }
  return out;
}

// A broken line is skipped; the rest of the file still counts.
Registry Parse(const std::string& content) {
  Registry r;
  size_t pos = 0;
  while (pos < content.size()) {
    size_t end = content.find('\n', pos);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[' && line.back() == ']') {
      r.push_back({line.substr(1, line.size() - 2), {}});
      continue;
    }
    size_t eq = line.find('=');
    if (r.empty() || eq == std::string::npos || eq == 0) continue;
    Value v;
    v.name = line.substr(0, eq);
    std::string rest = line.substr(eq + 1);
    if (rest.compare(0, 6, "dword:") == 0) {
      char* stop = nullptr;
      unsigned long long n = strtoull(rest.c_str() + 6, &stop, 0);
      if (rest.size() == 6 || *stop || n > 0xFFFFFFFFull) continue;
      v.dword = static_cast<uint32_t>(n);
    } else if (rest.compare(0, 7, "string:") == 0) {
      v.isDword = false;
      v.text = Unescape(rest.substr(7));
    } else {
      continue;
    }
    r.back().values.push_back(v);
  }
  return r;
}

// What the file held when it was last read or written, and how the file looked then. The file's
// times come from the coarse clock: a change within the same clock step can leave them equal, so
// what was read while the clock still showed the file's own time is read again next time.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{}, changed{};
};

struct Cache {
  bool valid = false;
  bool settled = false;  // the stamp is older than the clock step the file was read in
  std::string path;
  FileStamp stamp;
  Registry registry;
};
Cache g_cache;

FileStamp Stamp(const std::string& path) {
  FileStamp stamp;
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return stamp;
  stamp.exists = true;
  stamp.device = info.st_dev;
  stamp.inode = info.st_ino;
  stamp.size = info.st_size;
  stamp.modified = info.st_mtim;
  stamp.changed = info.st_ctim;
  return stamp;
}

bool operator==(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}
bool operator<(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool SameStamp(const FileStamp& a, const FileStamp& b) {
  if (a.exists != b.exists) return false;
  if (!a.exists) return true;
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modified == b.modified && a.changed == b.changed;
}

timespec CoarseNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

// A later change gets a time at or past `now`: a stamp older than it tells that change apart.
bool Settled(const FileStamp& stamp, const timespec& now) {
  return !stamp.exists || (stamp.modified < now && stamp.changed < now);
}

// The registry as the file holds it now (the device's defaults when there is none). Under g_mutex.
Registry& Load() {
  std::string path = FilePath();
  FileStamp stamp = Stamp(path);
  if (g_cache.valid && g_cache.settled && g_cache.path == path && SameStamp(g_cache.stamp, stamp))
    return g_cache.registry;
  timespec now = CoarseNow();
  std::string content;
  g_cache.registry = ReadWholeFile(path, &content, 1u << 20) ? Parse(content) : Defaults();
  g_cache.valid = true;
  g_cache.path = path;
  g_cache.stamp = stamp;
  g_cache.settled = Settled(stamp, now);
  return g_cache.registry;
}

// Writes the registry changed in place (the one Load returned). Under g_mutex.
bool Save(Registry& r) {
  std::string out = "# Lectoria host registry\n";
  for (const Key& k : r) {
    out += "[" + k.name + "]\n";
    for (const Value& v : k.values) {
      out += v.name + "=" + (v.isDword ? "dword:" + std::to_string(v.dword) : "string:" + Escape(v.text)) + "\n";
    }
  }
  std::string path = FilePath();
  timespec now = CoarseNow();
  bool saved = EnsureDeviceRoot() && WriteFileAtomically(path, out.data(), out.size());
  // Written: what is kept is what the file now holds. Not written: the file is read again.
  g_cache.valid = saved && &r == &g_cache.registry && g_cache.path == path;
  if (g_cache.valid) {
    g_cache.stamp = Stamp(path);
    g_cache.settled = Settled(g_cache.stamp, now);
  }
  return saved;
}

Key* FindKey(Registry& r, const std::string& key) {
  std::string want = Lower(key);
  for (Key& k : r) {
    if (FoldsTo(k.name, want)) return &k;
  }
  return nullptr;
}

Value* FindValue(Registry& r, const std::string& key, const std::string& name) {
  Key* k = FindKey(r, key);
  if (!k) return nullptr;
  std::string want = Lower(name);
  for (Value& v : k->values) {
    if (FoldsTo(v.name, want)) return &v;
  }
  return nullptr;
}

bool ValidName(const std::string& s) {
  return !s.empty() && s.find_first_of("\n\r=[]") == std::string::npos;
}

Value* MakeValue(Registry& r, const std::string& key, const std::string& name) {
  Value* v = FindValue(r, key, name);
  if (v) return v;
  Key* k = FindKey(r, key);
  if (!k) {
    r.push_back({key, {}});
    k = &r.back();
  }
  k->values.push_back({name, true, 0, ""});
  return &k->values.back();
}

}  // namespace

bool RegistryKeyExists(const std::string& key) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Registry& r = Load();
  return FindKey(r, key) != nullptr;
}

bool RegistryCreateKey(const std::string& key) {
  if (!ValidName(key)) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  Registry& r = Load();
  if (FindKey(r, key)) return true;
  r.push_back({key, {}});
  return Save(r);
}

bool RegistryValueExists(const std::string& key, const std::string& name) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Registry& r = Load();
  return FindValue(r, key, name) != nullptr;
}

bool RegistryGetDword(const std::string& key, const std::string& name, uint32_t* value) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Registry& r = Load();
  Value* v = FindValue(r, key, name);
  if (!v || !v->isDword) return false;
  if (value) *value = v->dword;
  return true;
}

bool RegistryGetString(const std::string& key, const std::string& name, std::string* value) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Registry& r = Load();
  Value* v = FindValue(r, key, name);
  if (!v || v->isDword) return false;
  if (value) *value = v->text;
  return true;
}

bool RegistrySetDword(const std::string& key, const std::string& name, uint32_t value) {
  if (!ValidName(key) || !ValidName(name)) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  Registry& r = Load();
  Value* v = MakeValue(r, key, name);
  v->isDword = true;
  v->dword = value;
  v->text.clear();
  return Save(r);
}

bool RegistrySetString(const std::string& key, const std::string& name, const std::string& value) {
  if (!ValidName(key) || !ValidName(name)) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  Registry& r = Load();
  Value* v = MakeValue(r, key, name);
  v->isDword = false;
  v->dword = 0;
  v->text = value;
  return Save(r);
}

bool RegistryDeleteValue(const std::string& key, const std::string& name) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Registry& r = Load();
  Key* k = FindKey(r, key);
  if (!k) return false;
  std::string want = Lower(name);
  for (size_t i = 0; i < k->values.size(); ++i) {
    if (FoldsTo(k->values[i].name, want)) {
      k->values.erase(k->values.begin() + static_cast<std::ptrdiff_t>(i));
      return Save(r);
    }
  }
  return false;
}

void SignalNamedEvent(const std::string& name) {
  std::lock_guard<std::mutex> lock(g_mutex);
  ++g_events[name];
}

uint32_t NamedEventCount(const std::string& name) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_events.find(name);
  return it == g_events.end() ? 0 : it->second;
}

void ResetNamedEvents() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_events.clear();
}

}  // namespace host
