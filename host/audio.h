// Sound files for the program's media player: open a file, play it once or looping, stop, pause, and
// ask whether it still plays. SDL2_mixer plays them; without a display (headless runs and tests) a
// null backend keeps only the state, so a sound "plays" until it is stopped.
#pragma once
#include <string>

namespace host {

struct Sound;

// Null when the file cannot be opened (the null backend only checks that it exists).
Sound* OpenSound(const std::string& linuxPath);
void CloseSound(Sound* sound);
bool PlaySound(Sound* sound, bool loop);
void StopSound(Sound* sound);
void PauseSound(Sound* sound);
// 0 stopped, 1 paused, 2 playing.
int SoundState(Sound* sound);
// Tests: force the null backend (true) or let the display decide (false).
void UseNullAudio(bool on);
// True when sounds go to the null backend (nothing is heard, and a sound never reaches its end).
bool IsNullAudio();

}  // namespace host
