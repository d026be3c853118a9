// The sound player's states, loop and start delay (a callback timer on the program's clock), and its
// proxy.
#include "platform/audio_player.h"

#include <new>

#include "host/audio.h"
#include "host/paths.h"
#include "platform/pal.h"

namespace {

// The delay timer's player: one player at a time in practice, as on the phone.
CAudioPlayer* g_delayed = nullptr;

}  // namespace

CAudioPlayer::CAudioPlayer()
    : m_pSound(nullptr), m_bLoop(1), m_nDelay(0), m_nState(EAudio_Created), m_nDelayTimer(0), m_nUserWord(0) {}

CAudioPlayer::~CAudioPlayer() {
  KillDelayTimer();
  host::CloseSound(m_pSound);
  if (g_delayed == this) g_delayed = nullptr;
}

// Clearing the id marks that no delay is pending, which GetState also relies on, and makes a
// second call harmless.
void CAudioPlayer::KillDelayTimer() {
  if (m_nDelayTimer) PalStopCallbackTimer(m_nDelayTimer);
  m_nDelayTimer = 0;
}

// With both allow flags an empty path succeeds and leaves the player opened without a sound; Play,
// Stop and Pause then answer 0.
int CAudioPlayer::Open(const char16_t* path, int loop, int delaySeconds, int allowEmpty, int allowEmpty2) {
  bool empty = !path || !path[0];
  if (empty && !(allowEmpty && allowEmpty2)) return 0;
  m_path = empty ? u"" : path;
  m_bLoop = loop;
  m_nDelay = delaySeconds;
  // The old sound goes before the new one is tried. If opening fails, the player has no sound,
  // m_nState keeps its earlier value, and the path, loop and delay are already the new ones.
  host::CloseSound(m_pSound);
  m_pSound = nullptr;
  std::string linux;
  if (!empty && host::MapPath(path, &linux)) m_pSound = host::OpenSound(linux);
  if (!m_pSound && !empty) return 0;
  m_nState = EAudio_Opened;
  return 1;
}

// Starts the sound without regard to the delay; one that is already playing is stopped first. If
// the host refuses to play, a player that was playing is left as stopped.
int CAudioPlayer::StartNow() {
  if (!m_pSound) return 0;
  if (m_nState == EAudio_Playing) {
    host::StopSound(m_pSound);
    m_nState = EAudio_Stopped;
  }
  if (!host::PlaySound(m_pSound, m_bLoop != 0)) return 0;
  m_nState = EAudio_Playing;
  return 1;
}

// The callback gets no player of its own, so it finds the waiting one through g_delayed. Timer and
// pointer are cleared before the start, so one delayed Play leads to one start.
void CAudioPlayer::OnDelay(host::Window*, uint32_t, host::TimerId, uint32_t) {
  CAudioPlayer* player = g_delayed;
  if (!player) return;
  player->KillDelayTimer();
  g_delayed = nullptr;
  // From the start of the sound: stopped first when it plays.
  host::StopSound(player->m_pSound);
  if (player->m_nState == EAudio_Playing) player->m_nState = EAudio_Stopped;
  player->StartNow();
}

// With a delay, 1 means only that the timer was started: a delay of 3 waits 3000 ms, and m_nState
// does not change until OnDelay runs.
int CAudioPlayer::Play() {
  if (!m_pSound) return 0;
  if (m_nDelay > 0) {
    KillDelayTimer();
    g_delayed = this;
    m_nDelayTimer = PalStartCallbackTimer(static_cast<uint32_t>(m_nDelay) * 1000u, &CAudioPlayer::OnDelay);
    return m_nDelayTimer ? 1 : 0;
  }
  return StartNow();
}

int CAudioPlayer::OpenAndPlay(const char16_t* path, int loop, int delaySeconds, int allowEmpty, int allowEmpty2) {
  if (m_pSound) host::StopSound(m_pSound);
  if (!Open(path, loop, delaySeconds, allowEmpty, allowEmpty2)) return 0;
  if (m_nDelay < 1) return StartNow();
  return Play();
}

int CAudioPlayer::Stop() {
  if (!m_pSound) return 0;
  KillDelayTimer();
  host::StopSound(m_pSound);
  m_nState = EAudio_Stopped;
  return 1;
}

// A later Play without delay calls PlaySound with no StopSound before it, because StartNow stops a
// sound only in the playing state.
int CAudioPlayer::Pause() {
  if (!m_pSound) return 0;
  host::PauseSound(m_pSound);
  m_nState = EAudio_Paused;
  return 1;
}

void* CAudioPlayer::Close() {
  KillDelayTimer();
  m_path.clear();
  if (m_pSound && m_nState == EAudio_Playing) host::StopSound(m_pSound);
  host::CloseSound(m_pSound);
  m_pSound = nullptr;
  m_nState = EAudio_Ended;
  return this;
}

int CAudioPlayer::SetUserWord(int value) {
  m_nUserWord = value;
  return 0;
}

// Asking can change the state: the ended state is stored, so a player stopped by Stop answers
// EAudio_Ended once the host reports 0 or 1.
int CAudioPlayer::GetState() {
  // The player reports a sound that stopped or paused (or reached its end) as ended.
  if (m_pSound && m_nState >= EAudio_Playing) {
    int s = host::SoundState(m_pSound);
    if (s == 0 || s == 1) {
      // A playing sound with a new delayed start pending keeps its state, since it is about to
      // start again.
      if (!(m_nState == EAudio_Playing && m_nDelayTimer)) m_nState = EAudio_Ended;
    }
  }
  return m_nState;
}

// If no player could be made, the proxy still exists and its calls answer 0.
CAudioProxy* CAudioProxy::Create() { return new (std::nothrow) CAudioProxy(PalCreateAudioPlayer()); }

// The proxy owns its player, so a pointer from GetPlayer ends with it.
CAudioProxy::~CAudioProxy() { delete m_pPlayer; }

int CAudioProxy::Open(const char16_t* p, int l, int d, int a, int b) { return m_pPlayer ? m_pPlayer->Open(p, l, d, a, b) : 0; }
int CAudioProxy::Play() { return m_pPlayer ? m_pPlayer->Play() : 0; }
int CAudioProxy::OpenAndPlay(const char16_t* p, int l, int d, int a, int b) {
  return m_pPlayer ? m_pPlayer->OpenAndPlay(p, l, d, a, b) : 0;
}
int CAudioProxy::Stop() { return m_pPlayer ? m_pPlayer->Stop() : 0; }
int CAudioProxy::Pause() { return m_pPlayer ? m_pPlayer->Pause() : 0; }
void* CAudioProxy::Close() { return m_pPlayer ? m_pPlayer->Close() : this; }
int CAudioProxy::SetUserWord(int v) { return m_pPlayer ? m_pPlayer->SetUserWord(v) : 0; }
int CAudioProxy::GetState() { return m_pPlayer ? m_pPlayer->GetState() : 0; }
