// The window system's library (SDL2) and its sound mixer (SDL2_mixer), opened the first time a
// window or a sound needs them: a headless run never maps them, nor the tens of libraries they
// bring with them (display servers, sound servers, codecs), which made up most of the program's
// start-up work.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <string>

namespace host {

// The SDL2 functions the display uses.
struct SdlLibrary {
  decltype(&::SDL_InitSubSystem) InitSubSystem;
  decltype(&::SDL_QuitSubSystem) QuitSubSystem;
  decltype(&::SDL_GetError) GetError;
  decltype(&::SDL_SetHint) SetHint;
  decltype(&::SDL_CreateWindow) CreateWindow;
  decltype(&::SDL_DestroyWindow) DestroyWindow;
  decltype(&::SDL_ShowWindow) ShowWindow;
  decltype(&::SDL_RaiseWindow) RaiseWindow;
  decltype(&::SDL_CreateRenderer) CreateRenderer;
  decltype(&::SDL_DestroyRenderer) DestroyRenderer;
  decltype(&::SDL_RenderSetLogicalSize) RenderSetLogicalSize;
  decltype(&::SDL_RenderSetIntegerScale) RenderSetIntegerScale;
  decltype(&::SDL_RenderClear) RenderClear;
  decltype(&::SDL_RenderCopy) RenderCopy;
  decltype(&::SDL_RenderPresent) RenderPresent;
  decltype(&::SDL_CreateTexture) CreateTexture;
  decltype(&::SDL_DestroyTexture) DestroyTexture;
  decltype(&::SDL_UpdateTexture) UpdateTexture;
  decltype(&::SDL_StartTextInput) StartTextInput;
  decltype(&::SDL_StopTextInput) StopTextInput;
  decltype(&::SDL_SetTextInputRect) SetTextInputRect;
  decltype(&::SDL_RegisterEvents) RegisterEvents;
  decltype(&::SDL_WaitEventTimeout) WaitEventTimeout;
  decltype(&::SDL_PollEvent) PollEvent;
  decltype(&::SDL_PushEvent) PushEvent;
};

// The SDL2_mixer functions the sound player uses.
struct MixerLibrary {
  decltype(&::Mix_OpenAudio) OpenAudio;
  decltype(&::Mix_LoadMUS) LoadMUS;
  decltype(&::Mix_FreeMusic) FreeMusic;
  decltype(&::Mix_PlayMusic) PlayMusic;
  decltype(&::Mix_PauseMusic) PauseMusic;
  decltype(&::Mix_ResumeMusic) ResumeMusic;
  decltype(&::Mix_HaltMusic) HaltMusic;
  decltype(&::Mix_PlayingMusic) PlayingMusic;
};

// SDL2, opened on the first call (and kept until the process ends); null when it cannot be opened,
// with the reason in *error when error is given.
const SdlLibrary* Sdl(std::string* error = nullptr);
// SDL2_mixer likewise (SDL2 first).
const MixerLibrary* Mixer();

}  // namespace host
