// Opening SDL2 and SDL2_mixer when first needed and looking up the functions the host uses.
#include "host/sdl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace host {

namespace {

// Looks up every named function into the table's slots, in order; false when one is missing.
template <class Table, size_t N>
bool Resolve(void* library, const char* const (&names)[N], Table* table, std::string* missing) {
  static_assert(sizeof(Table) == N * sizeof(void*), "one name per function of the table");
  void** slots = reinterpret_cast<void**>(table);
  for (size_t i = 0; i < N; ++i) {
    slots[i] = dlsym(library, names[i]);
    if (!slots[i]) {
      *missing = names[i];
      return false;
    }
  }
  return true;
}

// Names in the order of the members of SdlLibrary and MixerLibrary.
const char* const kSdlNames[] = {
    "SDL_InitSubSystem",     "SDL_QuitSubSystem",   "SDL_GetError",          "SDL_SetHint",
    "SDL_CreateWindow",      "SDL_DestroyWindow",   "SDL_ShowWindow",        "SDL_RaiseWindow",
    "SDL_CreateRenderer",    "SDL_DestroyRenderer", "SDL_RenderSetLogicalSize", "SDL_RenderSetIntegerScale",
    "SDL_RenderClear",       "SDL_RenderCopy",      "SDL_RenderPresent",     "SDL_CreateTexture",
    "SDL_DestroyTexture",    "SDL_UpdateTexture",   "SDL_StartTextInput",    "SDL_StopTextInput",
    "SDL_SetTextInputRect",  "SDL_RegisterEvents",  "SDL_WaitEventTimeout",  "SDL_PollEvent",
    "SDL_PushEvent"};
const char* const kMixerNames[] = {"Mix_OpenAudio",  "Mix_LoadMUS",     "Mix_FreeMusic", "Mix_PlayMusic",
                                   "Mix_PauseMusic", "Mix_ResumeMusic", "Mix_HaltMusic", "Mix_PlayingMusic"};

struct Loaded {
  std::once_flag once;
  bool ok = false;
  std::string error;
};

Loaded g_sdlLoad, g_mixerLoad;
SdlLibrary g_sdl;
MixerLibrary g_mixer;

void* Open(const char* soname, std::string* error) {
  // Never closed: the libraries SDL opens itself hold blocks of their own until the process ends.
  void* library = dlopen(soname, RTLD_NOW | RTLD_GLOBAL);
  if (!library) *error = std::string("cannot load ") + soname + ": " + dlerror();
  return library;
}

}  // namespace

const SdlLibrary* Sdl(std::string* error) {
  std::call_once(g_sdlLoad.once, [] {
    void* library = Open("libSDL2-2.0.so.0", &g_sdlLoad.error);
    std::string missing;
    if (library && !Resolve(library, kSdlNames, &g_sdl, &missing)) g_sdlLoad.error = "SDL2 lacks " + missing;
    g_sdlLoad.ok = library && g_sdlLoad.error.empty();
  });
  if (!g_sdlLoad.ok && error) *error = g_sdlLoad.error;
  return g_sdlLoad.ok ? &g_sdl : nullptr;
}

const MixerLibrary* Mixer() {
  if (!Sdl()) return nullptr;
  std::call_once(g_mixerLoad.once, [] {
    void* library = Open("libSDL2_mixer-2.0.so.0", &g_mixerLoad.error);
    std::string missing;
    if (library && !Resolve(library, kMixerNames, &g_mixer, &missing)) g_mixerLoad.error = "SDL2_mixer lacks " + missing;
    g_mixerLoad.ok = library && g_mixerLoad.error.empty();
  });
  return g_mixerLoad.ok ? &g_mixer : nullptr;
}

}  // namespace host
