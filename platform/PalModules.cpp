// Factories of the program's native modules (audio player, contact store, comic engine). A factory
// whose module is not part of the program returns null, and every caller copes with a missing
// module. The native edit box has its own file (NativeEdit.cpp),
// the downloader's in DownloadSession.cpp.
#include "platform/Pal.h"

#include <new>

#include "platform/AudioPlayer.h"
#include "platform/Contacts.h"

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
CComicEngineProxy* PalCreateComicEngine() { return nullptr; }
void PalDestroyComicEngine(CComicEngineProxy*) {}
