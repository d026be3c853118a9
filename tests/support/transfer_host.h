// A clean host for transfer tests on the virtual clock: an empty message queue, the default
// connection, no remembered destination and the default transfer time-outs.
#pragma once
#include "downloader/access_point.h"
#include "downloader/downloader_settings.h"
#include "host/connection.h"
#include "host/queue.h"

inline void ResetTransferHost() {
  host::ResetMessageQueue();
  host::UseVirtualClock();
  host::ResetConnectionEmulationForTest();
  ForgetDestinationForTest();
  FetchorSetTimeoutsForTest(FetchorTimeouts());
}
