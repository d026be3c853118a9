// The sound player: SDL2_mixer music when a display is open, else a null backend that keeps state.
// One sound plays at a time, as the media player of the phone did.
#include "host/audio.h"

#include <sys/stat.h>

#include <mutex>
#include <new>

#include "host/display.h"
#include "host/sdl_library.h"

namespace host {

struct Sound {
  Mix_Music* music = nullptr;  // null with the null backend
  int state = 0;
};

namespace {

// Guards the variables below and the state of every Sound. It is not recursive, so functions that
// hold it must not call the public ones.
std::mutex g_audioMutex;
bool g_forceNull = false;
bool g_mixerOpen = false;
Sound* g_current = nullptr;

// Opens the mixer on first need, and the caller must hold g_audioMutex. A failed attempt is not
// remembered, so the next call tries again.
bool MixerReady() {
  if (g_forceNull || IsDisplayHeadless()) return false;
  if (g_mixerOpen) return true;
  const SdlLibrary* sdl = Sdl();
  const MixerLibrary* mixer = Mixer();
  if (!sdl || !mixer) return false;
  if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (mixer->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
    // Undoes the InitSubSystem above, so that repeated attempts do not pile up open references.
    sdl->QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  g_mixerOpen = true;
  return true;
}

}  // namespace

void UseNullAudio(bool on) {
  std::lock_guard<std::mutex> lock(g_audioMutex);
  g_forceNull = on;
}

// Asking may itself open the mixer, through MixerReady.
bool IsNullAudio() {
  std::lock_guard<std::mutex> lock(g_audioMutex);
  return !MixerReady();
}

Sound* OpenSound(const std::string& linuxPath) {
  struct stat st;
  if (linuxPath.empty() || ::stat(linuxPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  std::lock_guard<std::mutex> lock(g_audioMutex);
  Sound* sound = new (std::nothrow) Sound;
  if (!sound) return nullptr;
  if (MixerReady()) {
    sound->music = Mixer()->LoadMUS(linuxPath.c_str());
    if (!sound->music) {
      delete sound;
      return nullptr;
    }
  }
  return sound;
}

void CloseSound(Sound* sound) {
  if (!sound) return;
  std::lock_guard<std::mutex> lock(g_audioMutex);
  // g_current must be cleared before the delete, or the next PlaySound would write to a freed
  // Sound.
  if (g_current == sound) {
    if (sound->music) Mixer()->HaltMusic();
    g_current = nullptr;
  }
  if (sound->music) Mixer()->FreeMusic(sound->music);
  delete sound;
}

bool PlaySound(Sound* sound, bool loop) {
  if (!sound) return false;
  std::lock_guard<std::mutex> lock(g_audioMutex);
  if (sound->music) {
    // A paused sound goes on from where it was, and loop is then ignored. Otherwise it starts from
    // the beginning; -1 repeats without end and 1 plays once.
    if (sound->state == 1 && g_current == sound) {
      Mixer()->ResumeMusic();
    } else if (Mixer()->PlayMusic(sound->music, loop ? -1 : 1) != 0) {
      return false;
    }
  }
  // The mixer has one music channel, so the new sound has already displaced the former one. After
  // a failed start this is not reached and the states stay unchanged.
  if (g_current && g_current != sound) g_current->state = 0;
  g_current = sound;
  sound->state = 2;
  return true;
}

void StopSound(Sound* sound) {
  if (!sound) return;
  std::lock_guard<std::mutex> lock(g_audioMutex);
  // Halting acts on the whole channel, so a sound that is not current must not do it, or it would
  // silence another.
  if (sound->music && g_current == sound) Mixer()->HaltMusic();
  sound->state = 0;
}

void PauseSound(Sound* sound) {
  if (!sound) return;
  std::lock_guard<std::mutex> lock(g_audioMutex);
  if (sound->music && g_current == sound) Mixer()->PauseMusic();
  // Pausing a stopped sound leaves it stopped.
  if (sound->state == 2) sound->state = 1;
}

int SoundState(Sound* sound) {
  if (!sound) return 0;
  std::lock_guard<std::mutex> lock(g_audioMutex);
  // A sound that reached its end is stopped.
  if (sound->music && sound->state == 2 && (g_current != sound || !Mixer()->PlayingMusic())) sound->state = 0;
  return sound->state;
}

}  // namespace host
