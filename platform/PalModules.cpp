// Factories of the program's native modules (audio player, contact store, native edit box, comic
// engine). Each returns null while its module is not part of the program, and every caller
// already copes with a missing module. The downloader's are in DownloadSession.cpp.
#include "platform/Pal.h"

CAudioPlayer* PalCreateAudioPlayer() { return nullptr; }
CContactStore* PalCreateContactStore() { return nullptr; }
void PalDestroyContactStore(CContactStore*) {}
CNativeEdit* PalCreateEdit(PalWindow*, int, int, int, int) { return nullptr; }
void PalDeleteEdit(CNativeEdit*) {}
CComicEngineProxy* PalCreateComicEngine() { return nullptr; }
void PalDestroyComicEngine(CComicEngineProxy*) {}
