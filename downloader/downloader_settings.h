// Library-wide settings of Fetchor that have no place in the exported class: the operator's
// gateway proxy and the time-outs, which tests shorten so that a stalled transfer ends quickly.
#pragma once
#include <cstdint>

#define FETCHOR_SETTINGS_API __attribute__((visibility("default")))

// "host:port" of the operator's WAP gateway used for requests queued with connect type 1; null
// or empty means no gateway, and such requests go straight to their host.
FETCHOR_SETTINGS_API void FetchorSetGateway(const char* hostAndPort);

// Time-outs in milliseconds: a connect, send or header step without progress; a body read
// without progress; the connection request of a session; the wait for a stopping worker.
// Zero restores the default of each (30000, 30000, 60000, 30000).
struct FetchorTimeouts {
  uint32_t stepMs = 0;
  uint32_t readMs = 0;
  uint32_t connectMs = 0;
  uint32_t stopMs = 0;
};
FETCHOR_SETTINGS_API void FetchorSetTimeoutsForTest(const FetchorTimeouts& timeouts);

// The largest response body any transfer may bring, in bytes: a larger Content-Length, or more
// bytes than that arriving without one, ends the transfer as a failed read (event 11). Callers
// keep tighter ceilings of their own; zero restores the default (1 GiB).
FETCHOR_SETTINGS_API void FetchorSetBodyCeiling(int64_t bytes);
