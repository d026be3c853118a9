// Factories of the program's native modules (audio player, contact store). A factory
// whose module is not part of the program returns null, and every caller copes with a missing
// module. The native edit box has its own file (native_edit.cpp),
// the downloader's in download_session.cpp.
#include "platform/pal.h"

#include <new>

#include "platform/audio_player.h"
#include "platform/contacts.h"

CAudioPlayer* PalCreateAudioPlayer() { return new (std::nothrow) CAudioPlayer(); }

CContactStore* PalCreateContactStore() {
  CContactStore* store = new (std::nothrow) CContactStore();
  if (store) store->OpenContacts();
  return store;
}

void PalDestroyContactStore(CContactStore* store) {
  if (!store) return;
  store->CloseContacts();
  delete store;
}
