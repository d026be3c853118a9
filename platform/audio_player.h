// The sound player of the magazine views: a small state machine over the host's sound player with an
// optional loop and an optional start delay, and the proxy the views hold, which does nothing and
// answers 0 when there is no player.
#pragma once
#include <cstdint>
#include <string>

#include "host/queue.h"

namespace host {
struct Sound;
}

enum TAudioState {
  EAudio_Created = 1,
  EAudio_Opened = 2,
  EAudio_Playing = 3,
  EAudio_Stopped = 4,
  EAudio_Paused = 5,
  EAudio_Ended = 6,
};

class CAudioPlayer {
 public:
  CAudioPlayer();
  virtual ~CAudioPlayer();
  // path: a device path. An empty or null path is refused unless both allow flags are set.
  virtual int Open(const char16_t* path, int loop, int delaySeconds, int allowEmpty, int allowEmpty2);
  virtual int Play();
  virtual int OpenAndPlay(const char16_t* path, int loop, int delaySeconds, int allowEmpty, int allowEmpty2);
  virtual int Stop();
  virtual int Pause();
  virtual void* Close();
  virtual int SetUserWord(int value);
  virtual int GetState();

 private:
  host::Sound* m_pSound;
  std::u16string m_path;
  int m_bLoop;
  int m_nDelay;
  int m_nState;
  host::TimerId m_nDelayTimer;
  int m_nUserWord;
  int StartNow();
  void KillDelayTimer();
  static void OnDelay(host::Window*, uint32_t, host::TimerId, uint32_t);
};

class CAudioProxy {
 public:
  static CAudioProxy* Create();
  explicit CAudioProxy(CAudioPlayer* player) : m_pPlayer(player) {}
  virtual ~CAudioProxy();
  virtual int Open(const char16_t* path, int loop, int delaySeconds, int allowEmpty, int allowEmpty2);
  virtual int Play();
  virtual int OpenAndPlay(const char16_t* path, int loop, int delaySeconds, int allowEmpty, int allowEmpty2);
  virtual int Stop();
  virtual int Pause();
  virtual void* Close();
  virtual int SetUserWord(int value);
  virtual int GetState();
  CAudioPlayer* GetPlayer() const { return m_pPlayer; }

 private:
  CAudioPlayer* m_pPlayer;
};
