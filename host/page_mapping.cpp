// Anonymous page mappings (mmap) standing in for the phone's page-file mappings.
#include "host/page_mapping.h"

#include <sys/mman.h>

#include <new>

namespace host {

// Pairs a block of memory from mmap with its length, which munmap needs again at closing.
// CreatePageMapping hands the record to the caller, who must end it with ClosePageMapping; the
// address is invalid from then on.
struct PageMapping {
  void* address;
  size_t bytes;
};

PageMapping* CreatePageMapping(size_t bytes) {
  if (bytes == 0) return nullptr;
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  PageMapping* m = new (std::nothrow) PageMapping{p, bytes};
  // Without a record nobody could unmap the pages later.
  if (m == nullptr) munmap(p, bytes);
  return m;
}

unsigned char* PageMappingAddress(PageMapping* mapping) {
  return mapping ? static_cast<unsigned char*>(mapping->address) : nullptr;
}

size_t PageMappingSize(const PageMapping* mapping) { return mapping ? mapping->bytes : 0; }

void ClosePageMapping(PageMapping* mapping) {
  if (mapping == nullptr) return;
  munmap(mapping->address, mapping->bytes);
  delete mapping;
}

}  // namespace host
