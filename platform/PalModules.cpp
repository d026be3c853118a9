// Factories of the program's native modules (audio player, contact store, comic engine).
// Each returns null while its module is not part of the program, and every caller already copes with
// a missing module. The native edit box has its own file (NativeEdit.cpp),
// the downloader's in DownloadSession.cpp.
#include "platform/Pal.h"

CAudioPlayer* PalCreateAudioPlayer() { return nullptr; }
CContactStore* PalCreateContactStore() { return nullptr; }
void PalDestroyContactStore(CContactStore*) {}
CComicEngineProxy* PalCreateComicEngine() { return nullptr; }
void PalDestroyComicEngine(CComicEngineProxy*) {}
