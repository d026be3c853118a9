// The write steps of the task store, with the test hook that stops the program at any of them.
#include "download_store/store_files.h"

#include <atomic>
#include <mutex>

#include "platform/pal.h"

namespace {

std::mutex g_hookLock;
StoreStepHook g_hook;
std::atomic<bool> g_stopped{false};

// False when the step must not run: the program stopped before it, or stops now.
bool Allowed(TStoreStep step, const char16_t* path, const void* data, int size) {
  if (g_stopped.load()) return false;
  StoreStepHook hook;
  {
    std::lock_guard<std::mutex> guard(g_hookLock);
    hook = g_hook;
  }
  if (hook && hook(step, path, data, size)) {
    g_stopped = true;
    return false;
  }
  return true;
}

}  // namespace

bool StoreCreateEmpty(const char16_t* path, TStoreStep step) {
  if (!path || !Allowed(step, path, nullptr, 0)) return false;
  return PalWriteFile(path, nullptr, 0, 0, 0, 0) == 1;
}

bool StoreBook::Open(const char16_t* path) {
  Close();
  if (!path || !PalPathExists(path)) return false;
  m_pFile = PalOpenFile(path, 1, 1);
  if (m_pFile) m_path = path;
  return m_pFile != nullptr;
}

void StoreBook::Close() {
  if (m_pFile) PalCloseFile(m_pFile);
  m_pFile = nullptr;
  m_path.clear();
}

bool StoreBook::Append(const uint8_t* data, int size) {
  if (!m_pFile || !Allowed(EStore_BookAppend, m_path.c_str(), data, size)) return false;
  return size <= 0 || PalWriteFileAt(m_pFile, data, size, -1, 0, 0) == 1;
}

bool StoreBook::Sync() {
  if (!m_pFile || !Allowed(EStore_BookSync, m_path.c_str(), nullptr, 0)) return false;
  return PalSyncOpenFile(m_pFile) == 1;
}

bool StoreBook::Gone() { return !m_pFile || PalIsOpenFileUnlinked(m_pFile) == 1; }

bool StoreTruncate(const char16_t* path, int64_t size) {
  if (!path || !Allowed(EStore_BookTruncate, path, nullptr, static_cast<int>(size))) return false;
  return PalTruncateFile(path, size) == 1;
}

bool StoreWriteWhole(const char16_t* path, const void* data, int size, TStoreStep step) {
  if (!path || !Allowed(step, path, data, size)) return false;
  // Written under a name of its own and renamed inside the layer below: on the disk whole or not at all.
  return PalWriteFile(path, data, size, 0, 0, 0) == 1;
}

bool StoreRename(const char16_t* from, const char16_t* to, TStoreStep step) {
  if (!from || !to || !Allowed(step, to, nullptr, 0)) return false;
  return PalRenamePath(from, to) == 1;
}

bool StoreDelete(const char16_t* path, TStoreStep step) {
  if (!path || !Allowed(step, path, nullptr, 0)) return false;
  return PalDeleteFile(path) == 1;
}

void SetStoreStepHookForTest(StoreStepHook hook) {
  std::lock_guard<std::mutex> guard(g_hookLock);
  g_hook = std::move(hook);
}

bool StoreStopped() { return g_stopped.load(); }

void StoreRestartForTest() { g_stopped = false; }
