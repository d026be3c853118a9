// Anonymous page mappings for large pixel buffers: memory that is not taken from the process heap and
// goes back to the system as soon as it is closed.
#pragma once
#include <cstddef>

namespace host {

struct PageMapping;

// Maps bytes of zero-filled, readable and writable memory. Null on failure or for zero bytes.
PageMapping* CreatePageMapping(size_t bytes);
unsigned char* PageMappingAddress(PageMapping* mapping);
size_t PageMappingSize(const PageMapping* mapping);
// Unmaps the memory and ends the mapping; null is ignored.
void ClosePageMapping(PageMapping* mapping);

}  // namespace host
