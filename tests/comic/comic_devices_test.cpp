// The engine's own sound and vibrator services: clips go through the program's audio player from a
// private staging file in the data folder, the vibrator is the last notification LED of the host.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "comic/comic_engine.h"
#include "host/audio.h"
#include "host/notify_led.h"
#include "host/paths.h"
#include "support/temp_device_root.h"
#include "tools/fixtures/qx_builder.h"

TEST(ComicHostDevices, ClipsAreStagedPrivatelyAndPlayed) {
  testsupport::TempDeviceRoot root;
  host::UseNullAudio(true);
  // Null selects the engine's own services, so a replacement set by another test can't answer
  // here.
  CComicEngine::SetDevices(nullptr);
  IComicDevices* devices = CComicEngine::Devices();
  const std::string wav = fixtures::MakeWav(50);
  devices->PlayClip(reinterpret_cast<const uint8_t*>(wav.data()), static_cast<int>(wav.size()));
  std::string staged;
  const std::string folder = root / "Program Files/Pagoro/Lectoria/temp";
  // The staged file is still there once PlayClip has returned, and it holds the clip byte for
  // byte.
  ASSERT_TRUE(host::ReadWholeFile(folder + "/comicclip.wav", &staged));
  EXPECT_EQ(staged, wav);
  struct stat st;
  ASSERT_EQ(::stat((folder + "/comicclip.wav").c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: only the owner may read or write
  // the clip, and only the owner may enter the folder.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // PlayClip gets just bytes and a length, so the .mid extension has to come from the content
  // itself.
  const std::string midi = fixtures::MakeMidi();
  devices->PlayClip(reinterpret_cast<const uint8_t*>(midi.data()), static_cast<int>(midi.size()));
  ASSERT_TRUE(host::ReadWholeFile(folder + "/comicclip.mid", &staged));
  EXPECT_EQ(staged, midi);
  devices->StopClip();
  host::UseNullAudio(false);
}

TEST(ComicHostDevices, VibratorIsTheLastLed) {
  // Clears what other tests left behind, since the on-count checked at the end must be exactly 1.
  host::ResetNotifyLeds();
  CComicEngine::SetDevices(nullptr);
  IComicDevices* devices = CComicEngine::Devices();
  int count = 0;
  ASSERT_EQ(devices->GetLedCount(&count), 1);
  EXPECT_EQ(count, host::kNotifyLedCount);
  devices->SetLed(count - 1, 1);
  EXPECT_TRUE(host::NotifyLedIsOn(count - 1));
  EXPECT_FALSE(host::NotifyLedIsOn(0));
  devices->SetLed(count - 1, 0);
  EXPECT_FALSE(host::NotifyLedIsOn(count - 1));
  // Switching on counts once; switching off adds nothing.
  EXPECT_EQ(host::NotifyLedOnCount(count - 1), 1);
}
