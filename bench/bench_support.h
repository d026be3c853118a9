// What the XML benchmark programs share: a timing loop for the ratio lines they print at the end,
// and expat's least reading of a document.
#pragma once
#include <expat.h>

#include <chrono>
#include <cstddef>

namespace bench {

// Mean seconds per call of run over enough calls (doubling) to take more than minSeconds.
template <class F>
double SecondsPerCall(F run, double minSeconds) {
  using Clock = std::chrono::steady_clock;
  int calls = 1;
  for (;;) {
    auto start = Clock::now();
    for (int i = 0; i < calls; ++i) run();
    double took = std::chrono::duration<double>(Clock::now() - start).count();
    if (took > minSeconds || calls >= (1 << 20)) return took / calls;
    calls *= 2;
  }
}

// Expat parsing the bytes with element and text handlers, counting the events: the least a reader
// of them must do. Returns the count, or -1 when expat finds the bytes malformed.
inline long ExpatEvents(const char* bytes, size_t length) {
  XML_Parser parser = XML_ParserCreate("UTF-8");
  long events = 0;
  XML_SetUserData(parser, &events);
  XML_SetElementHandler(parser, [](void* u, const XML_Char*, const XML_Char**) { ++*static_cast<long*>(u); },
                        [](void*, const XML_Char*) {});
  XML_SetCharacterDataHandler(parser, [](void* u, const XML_Char*, int) { ++*static_cast<long*>(u); });
  const bool ok = XML_Parse(parser, bytes, static_cast<int>(length), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return ok ? events : -1;
}

}  // namespace bench
