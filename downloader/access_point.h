// The access point search and creation of the library (used by CheckApn and by the connection
// request of a session); exported for the library's own tests.
#pragma once
#include <cstddef>
#include <cstdint>

#include "host/connection.h"

#define FETCHOR_ACCESS_API __attribute__((visibility("default")))

constexpr char16_t kWapEntryName[] = u"PagoroWAP";
constexpr char16_t kApn[] = u"qxwap";
constexpr size_t kDevConfigSize = 436;
constexpr size_t kApnOffset = 88;
constexpr size_t kApnMaxChars = 20;

// 1 with *out filled when a cellular connection of the access point was found.
FETCHOR_ACCESS_API int FindWapDestination(host::Guid* out);
// 0 with at most 20 characters of the entry's APN in buffer; an error code otherwise.
FETCHOR_ACCESS_API uint32_t ReadRasEntryApn(const char16_t* entryName, char16_t* buffer, int length);
// 0 on success; 1 for a null argument or a refused phone-book entry; else a registry error.
FETCHOR_ACCESS_API uint32_t CreateWapEntry(const char16_t* destinationName,
                                           const char16_t* entryName, const char16_t* apn);
// The destination the library connects to (all zero until found or created).
FETCHOR_ACCESS_API host::Guid FoundDestination();
FETCHOR_ACCESS_API void ForgetDestinationForTest();
