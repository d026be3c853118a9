// Opening libcurl on the first transfer and looking up the functions the worker uses.
#include "downloader/curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace {

// Names in the order of the members of CurlLibrary.
const char* const kCurlNames[] = {
    "curl_global_init",      "curl_easy_init",          "curl_easy_reset",    "curl_easy_setopt",
    "curl_easy_cleanup",     "curl_multi_init",         "curl_multi_add_handle",
    "curl_multi_remove_handle", "curl_multi_perform",   "curl_multi_info_read", "curl_multi_poll",
    "curl_multi_wakeup",     "curl_multi_cleanup",      "curl_slist_append",  "curl_slist_free_all"};
static_assert(sizeof(CurlLibrary) == sizeof(kCurlNames) / sizeof(kCurlNames[0]) * sizeof(void*),
              "one name per function of the table");

CurlLibrary g_curl;
bool g_loaded = false;

bool Load() {
  // Never closed: libcurl and the libraries it opens keep state of their own until the process ends.
  void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!library) library = dlopen("libcurl.so", RTLD_NOW | RTLD_LOCAL);
  if (!library) return false;
  void** slots = reinterpret_cast<void**>(&g_curl);
  for (size_t i = 0; i < sizeof(kCurlNames) / sizeof(kCurlNames[0]); ++i) {
    slots[i] = dlsym(library, kCurlNames[i]);
    if (!slots[i]) return false;
  }
  return g_curl.GlobalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

}  // namespace

const CurlLibrary* Curl() {
  static std::once_flag once;
  std::call_once(once, [] { g_loaded = Load(); });
  return g_loaded ? &g_curl : nullptr;
}
