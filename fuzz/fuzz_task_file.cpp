// Feeds arbitrary bytes to the task file reader; what it reads must write back and read again to
// the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "download_store/download_task.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  tagDownloadTask* t = ParseTaskFileBytes(data, static_cast<int>(size));
  if (!t) return 0;
  std::string bytes = BuildTaskFileBytes(*t);
  tagDownloadTask* again =
      ParseTaskFileBytes(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
  if (!again) std::abort();
  if (BuildTaskFileBytes(*again) != bytes) std::abort();
  FreeDownloadTask(again, 1);
  FreeDownloadTask(t, 1);
  return 0;
}
