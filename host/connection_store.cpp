// Storage of the connection emulation: keys and typed values kept in memory, looked up without
// regard to case as the registry does.
#include "host/connection_store.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace host {
namespace connection_store {
namespace {

struct Value {
  uint32_t type = 0;
  std::vector<uint8_t> data;
};
struct Key {
  std::u16string name;                    // as first written
  std::map<std::u16string, Value> values; // by folded name
};

std::mutex g_mutex;
std::map<std::u16string, Key> g_keys[2];  // by folded full path

std::u16string Fold(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return text;
}

std::map<std::u16string, Key>& Keys(Root root) { return g_keys[root == Root::LocalMachine ? 0 : 1]; }

Key& Make(Root root, const std::u16string& key) {
  Key& k = Keys(root)[Fold(key)];
  if (k.name.empty()) k.name = key;
  return k;
}

}  // namespace

bool CreateKey(Root root, const std::u16string& key) {
  if (key.empty()) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  Make(root, key);
  return true;
}

bool KeyExists(Root root, const std::u16string& key) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return Keys(root).count(Fold(key)) != 0;
}

bool WriteValue(Root root, const std::u16string& key, const std::u16string& name, uint32_t type,
                const std::vector<uint8_t>& data) {
  if (key.empty()) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  Value& v = Make(root, key).values[Fold(name)];
  v.type = type;
  v.data = data;
  return true;
}

bool ReadValue(Root root, const std::u16string& key, const std::u16string& name, uint32_t* type,
               std::vector<uint8_t>* data) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto k = Keys(root).find(Fold(key));
  if (k == Keys(root).end()) return false;
  auto v = k->second.values.find(Fold(name));
  if (v == k->second.values.end()) return false;
  if (type) *type = v->second.type;
  if (data) *data = v->second.data;
  return true;
}

std::vector<std::u16string> SubKeys(Root root, const std::u16string& key) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::u16string prefix = Fold(key) + u"\\";
  std::vector<std::u16string> names;
  for (const auto& entry : Keys(root)) {
    const std::u16string& path = entry.first;
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) continue;
    std::u16string rest = entry.second.name.substr(prefix.size());
    size_t slash = rest.find(u'\\');
    std::u16string child = slash == std::u16string::npos ? rest : rest.substr(0, slash);
    bool seen = std::any_of(names.begin(), names.end(),
                            [&](const std::u16string& n) { return Fold(n) == Fold(child); });
    if (!seen) names.push_back(child);
  }
  std::sort(names.begin(), names.end(),
            [](const std::u16string& a, const std::u16string& b) { return Fold(a) < Fold(b); });
  return names;
}

void Clear() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_keys[0].clear();
  g_keys[1].clear();
}

bool WriteString(Root root, const std::u16string& key, const std::u16string& name,
                 const std::u16string& value) {
  std::vector<uint8_t> data;
  for (char16_t c : value) {
    data.push_back(static_cast<uint8_t>(c & 0xFF));
    data.push_back(static_cast<uint8_t>(c >> 8));
  }
  data.push_back(0);
  data.push_back(0);
  return WriteValue(root, key, name, kTypeString, data);
}

bool WriteDword(Root root, const std::u16string& key, const std::u16string& name, uint32_t value) {
  std::vector<uint8_t> data(4);
  for (int i = 0; i < 4; ++i) data[i] = static_cast<uint8_t>(value >> (8 * i));
  return WriteValue(root, key, name, kTypeDword, data);
}

bool ReadString(Root root, const std::u16string& key, const std::u16string& name,
                std::u16string* value) {
  uint32_t type = 0;
  std::vector<uint8_t> data;
  if (!ReadValue(root, key, name, &type, &data) || type != kTypeString) return false;
  value->clear();
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (!c) break;
    *value += c;
  }
  return true;
}

bool ReadDword(Root root, const std::u16string& key, const std::u16string& name, uint32_t* value) {
  uint32_t type = 0;
  std::vector<uint8_t> data;
  if (!ReadValue(root, key, name, &type, &data) || type != kTypeDword || data.size() < 4)
    return false;
  *value = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
  return true;
}

}  // namespace connection_store
}  // namespace host
