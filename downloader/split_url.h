// How the transfer worker splits a request's URL into the host it connects to, its port and the
// path it asks for (exported for the library's tests).
#pragma once

// Host (case-folded, without the port; an IPv6 literal without its brackets) and path (without
// its leading '/'; a query right after the host keeps its '?') of url; port 80 unless the host
// names one. Lengths are buffer capacities in characters, terminator included.
__attribute__((visibility("default"))) void SplitUrl(const char16_t* url, char16_t* host,
                                                     int hostLength, char16_t* path,
                                                     int pathLength, int* port);
