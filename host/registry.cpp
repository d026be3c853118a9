// The registry file: sections "[key]" with lines "name=dword:N" or "name=string:text" (backslash,
// newline and carriage return escaped as \\ \n \r). Read and rewritten whole on each access; the file
// is small and written through a temporary name.
#include "host/registry.h"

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
Registry Load() {
  std::string content;
  if (!ReadWholeFile(FilePath(), &content, 1u << 20)) return Defaults();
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

bool Save(const Registry& r) {
  std::string out = "# Lectoria host registry\n";
  for (const Key& k : r) {
    out += "[" + k.name + "]\n";
    for (const Value& v : k.values) {
      out += v.name + "=" + (v.isDword ? "dword:" + std::to_string(v.dword) : "string:" + Escape(v.text)) + "\n";
    }
  }
  return EnsureDeviceRoot() && WriteFileAtomically(FilePath(), out.data(), out.size());
}

Key* FindKey(Registry& r, const std::string& key) {
  std::string want = Lower(key);
  for (Key& k : r) {
    if (Lower(k.name) == want) return &k;
  }
  return nullptr;
}

Value* FindValue(Registry& r, const std::string& key, const std::string& name) {
  Key* k = FindKey(r, key);
  if (!k) return nullptr;
  std::string want = Lower(name);
  for (Value& v : k->values) {
    if (Lower(v.name) == want) return &v;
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
  Registry r = Load();
  return FindKey(r, key) != nullptr;
}

bool RegistryCreateKey(const std::string& key) {
  if (!ValidName(key)) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  Registry r = Load();
  if (FindKey(r, key)) return true;
  r.push_back({key, {}});
  return Save(r);
}

bool RegistryValueExists(const std::string& key, const std::string& name) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Registry r = Load();
  return FindValue(r, key, name) != nullptr;
}

bool RegistryGetDword(const std::string& key, const std::string& name, uint32_t* value) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Registry r = Load();
  Value* v = FindValue(r, key, name);
  if (!v || !v->isDword) return false;
  if (value) *value = v->dword;
  return true;
}

bool RegistryGetString(const std::string& key, const std::string& name, std::string* value) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Registry r = Load();
  Value* v = FindValue(r, key, name);
  if (!v || v->isDword) return false;
  if (value) *value = v->text;
  return true;
}

bool RegistrySetDword(const std::string& key, const std::string& name, uint32_t value) {
  if (!ValidName(key) || !ValidName(name)) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  Registry r = Load();
  Value* v = MakeValue(r, key, name);
  v->isDword = true;
  v->dword = value;
  v->text.clear();
  return Save(r);
}

bool RegistrySetString(const std::string& key, const std::string& name, const std::string& value) {
  if (!ValidName(key) || !ValidName(name)) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  Registry r = Load();
  Value* v = MakeValue(r, key, name);
  v->isDword = false;
  v->dword = 0;
  v->text = value;
  return Save(r);
}

bool RegistryDeleteValue(const std::string& key, const std::string& name) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Registry r = Load();
  Key* k = FindKey(r, key);
  if (!k) return false;
  std::string want = Lower(name);
  for (size_t i = 0; i < k->values.size(); ++i) {
    if (Lower(k->values[i].name) == want) {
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
