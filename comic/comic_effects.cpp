// Frame effects (shakes, counted shakes and silent pauses, vibration, page jumps, clips), frame sound
// clips and the vibrator of the comic engine, and the host services they run on: clips play through
// the program's audio player from a private staging file, the vibrator is the last notification LED.
#include <chrono>
#include <new>
#include <cstring>
#include <string>
#include <thread>

#include "comic/comic_engine.h"
#include "comic/comic_observer.h"
#include "host/audio.h"
#include "host/notify_led.h"
#include "host/paths.h"
#include "platform/audio_player.h"

namespace {

// Clips play through the audio player: written to a private staging file in the data folder, played
// once, and waited for (the engine's clips are synchronous). The null backend never ends a sound, so
// there a clip counts as played at once.
class CComicHostDevices : public IComicDevices {
 public:
  ~CComicHostDevices() override { delete m_pPlayer; }

  void PlayClip(const uint8_t* data, int length) override {
    if (!data || length <= 0) return;
    const bool midi = length >= 4 && std::memcmp(data, "MThd", 4) == 0;
    const std::u16string folder = std::u16string(host::kDataFolder) + u"\\temp";
    const std::u16string path = folder + (midi ? u"\\comicclip.mid" : u"\\comicclip.wav");
    std::string linuxFolder, linuxPath;
    if (!host::MapPath(folder.c_str(), &linuxFolder) || !host::MakeFolderTree(linuxFolder)) return;
    if (!host::MapPath(path.c_str(), &linuxPath)) return;
    if (!m_pPlayer) m_pPlayer = new (std::nothrow) CAudioPlayer();
    if (!m_pPlayer) return;
    // Stop before the file is rewritten: the player may still read the last clip.
    m_pPlayer->Close();
    if (!host::WriteFileAtomically(linuxPath, data, static_cast<size_t>(length))) return;
    if (!m_pPlayer->OpenAndPlay(path.c_str(), 0, 0, 0, 0)) return;
    if (host::IsNullAudio()) return;
    // Wait for the end, bounded by the clip's own length (WAVE) or a minute.
    int64_t limitMs = 60000;
    if (!midi && length >= 44) {
      const uint32_t rate = data[28] | (data[29] << 8) | (data[30] << 16) | (static_cast<uint32_t>(data[31]) << 24);
      if (rate > 0) limitMs = static_cast<int64_t>(length) * 1000 / rate + 1000;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (m_pPlayer->GetState() == EAudio_Playing && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  void StopClip() override {
    if (m_pPlayer) m_pPlayer->Stop();
  }

  int GetLedCount(int* count) override { return host::NotifyLedCount(count) ? 1 : 0; }

  void SetLed(int led, int on) override { host::NotifyLedSet(led, on != 0); }

 private:
  CAudioPlayer* m_pPlayer = nullptr;
};

IComicDevices* g_devices = nullptr;

}  // namespace

void CComicEngine::SetDevices(IComicDevices* devices) { g_devices = devices; }

IComicDevices* CComicEngine::Devices() {
  if (g_devices) return g_devices;
  static CComicHostDevices* hostDevices = new CComicHostDevices();
  return hostDevices;
}

void CComicEngine::StartFrameEffect() {
  m_bEffectActive = 0;
  m_nEffect = 0;
  m_nEffectDuration = m_nEffectElapsed = m_nShake = 0;
  m_nShakeCount = m_nShakePeriodIndex = m_nShakePeriod = m_nShakeDone = 0;
  m_bShakeVibrate = 0;
  if (m_nEffectType == 0) return;
  const int P = m_nEffectParam;
  m_nEffect = m_nEffectType;
  m_bEffectFirst = 1;
  switch (m_nEffect) {
    case 1: m_nEffectDuration = 500; m_bEffectActive = 1; break;
    case 2: m_nEffectDuration = 1000; m_bEffectActive = 1; break;
    case 3: m_nEffectDuration = 100; m_bEffectActive = 1; break;
    case 4: m_nEffectDuration = 300; m_bEffectActive = 1; break;
    case 8: case 10: case 11: m_nEffectDuration = P * 100; m_bEffectActive = 1; break;
    case 9:
      m_nShakeCount = ((P >> 4) & 15) + 1;
      m_bShakeVibrate = P & 1;
      m_nShakePeriodIndex = (P >> 1) & 3;
      m_bEffectActive = 1;
      break;
    case 12: m_bEffectActive = 1; break;
    case 13:
      if (m_bSoundsAllowed) PlayClip(P & 255, P >> 8);
      break;
    default: break;
  }
  if (m_nEffect == 9 && !m_bShakeVibrate && m_bNoPause) m_bEffectActive = 0;
  if (m_nEffect == 11 && !AskVibration()) m_bEffectActive = 0;
}

int CComicEngine::EffectStep() {
  if (!m_bEffectActive) return 0;
  m_nPendingKey = 0;
  switch (m_nEffect) {
    case 9: CountedShakeStep(); break;
    case 12:
      m_bEffectActive = 0;
      GoToPage(m_nEffectParam);
      break;
    default: ShakeStep(); break;
  }
  return 1;
}

void CComicEngine::ShakeStep() {
  if (m_bEffectFirst) {
    m_bEffectFirst = 0;
    if (m_nEffect != 10 && AskVibration()) VibrateOn();
    m_nEffectElapsed += 60;
    if (m_nEffect != 11) m_nShake = 1;
  } else {
    m_nEffectElapsed += 60;
    if (m_nEffect != 11) m_nShake = -m_nShake;
  }
  if (m_nEffectElapsed >= m_nEffectDuration) {
    if (m_nEffect != 10 && AskVibration()) VibrateOff();
    m_bEffectActive = 0;
    m_nShake = 0;
  }
  DrawIntoScreen();
}

void CComicEngine::CountedShakeStep() {
  if (m_bEffectFirst) {
    m_bEffectFirst = 0;
    m_nShakePeriod = 120 << m_nShakePeriodIndex;
    if (m_bShakeVibrate && AskVibration()) VibrateOn();
    m_nShakeDone = 0;
    if (m_bShakeVibrate) m_nShake = 1;
  } else if (m_bShakeVibrate) {
    m_nShake = -m_nShake;
  }
  m_nEffectElapsed += 40;
  if (m_nEffectElapsed >= m_nShakePeriod) {
    m_nEffectElapsed = 0;
    m_nShakeDone += 1;
    if (m_nShakeDone >= m_nShakeCount * 2) {
      if (m_bShakeVibrate && AskVibration()) VibrateOff();
      m_bEffectActive = 0;
      m_nShake = 0;
    }
  }
  DrawIntoScreen();
}

void CComicEngine::FrameSoundStep() {
  if (m_bSoundPending && m_bSoundsAllowed && AskSound()) PlayClip(m_nClip, m_nSoundFlags);
  m_bSoundPending = 0;
}

void CComicEngine::PlayClip(int n, int flags) {
  if (n == 0) {
    if (flags & 0x80) StopSound();
    return;
  }
  int length = 0;
  uint8_t* clip = GetPageChunk(m_page.nRows * m_page.nCols + m_page.nOverlayCount + n - 1, &length);
  if (!clip) return;
  StopSound();
  const bool known = length >= 4 && (std::memcmp(clip, "RIFF", 4) == 0 || std::memcmp(clip, "MThd", 4) == 0);
  if ((flags & 0x20) || known) Devices()->PlayClip(clip, length);
  delete[] clip;
}

void CComicEngine::VibrateOn() {
  int count = 0;
  const int led = Devices()->GetLedCount(&count) ? count - 1 : 1;
  Devices()->SetLed(led, 1);
}

void CComicEngine::VibrateOff() {
  int count = 0;
  const int led = Devices()->GetLedCount(&count) ? count - 1 : 1;
  Devices()->SetLed(led, 0);
}

void CComicEngine::StopSound() { Devices()->StopClip(); }
