// The sound player's states on the null backend with the virtual clock (start delay, pause read back
// as ended, proxies without a module) and the contact book over the contacts file.
#include <gtest/gtest.h>

#include "host/audio.h"
#include "host/queue.h"
#include "platform/audio_player.h"
#include "platform/contacts.h"
#include "support/temp_device_root.h"

namespace {

// Drives a player through open, play, pause and close by moving a virtual clock by hand, so a
// start delay is checked without real waiting. Setup and teardown switch clock, message queue and
// audio backend for the whole process, so teardown must undo them before another test runs. The
// same fixture lends its temporary device root to the contact tests.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::ResetMessageQueue();
    host::UseVirtualClock();
    host::UseNullAudio(true);
    // Just the opening tags of a WAV with no samples, which is enough here for opening to answer
    // 1.
    root_.WriteFile("sounds/page.wav", "RIFF....WAVEfmt ");
  }
  void TearDown() override {
    host::UseNullAudio(false);
    host::ResetMessageQueue();
    host::UseRealClock();
  }
  testsupport::TempDeviceRoot root_;
};

TEST_F(AudioTest, DelayedPlayStartsLaterAndPauseReadsAsEnded) {
  CAudioPlayer player;
  EXPECT_EQ(player.GetState(), EAudio_Created);
  EXPECT_EQ(player.Open(u"\\sounds\\missing.wav", 1, 0, 0, 0), 0);
  EXPECT_EQ(player.Open(nullptr, 1, 0, 0, 0), 0);
  ASSERT_EQ(player.Open(u"\\sounds\\page.wav", 1, 3, 0, 0), 1);
  EXPECT_EQ(player.GetState(), EAudio_Opened);

  EXPECT_EQ(player.Play(), 1);
  EXPECT_EQ(player.GetState(), EAudio_Opened);
  // The delay given to Open is 3: at 2900 ms the state is still opened, and 200 ms more, 3100 in
  // total, passes the start.
  host::AdvanceClock(2900);
  EXPECT_EQ(player.GetState(), EAudio_Opened);
  host::AdvanceClock(200);
  EXPECT_EQ(player.GetState(), EAudio_Playing);

  EXPECT_EQ(player.Pause(), 1);
  EXPECT_EQ(player.GetState(), EAudio_Ended);
  player.Close();
  EXPECT_EQ(player.GetState(), EAudio_Ended);
  EXPECT_EQ(player.Play(), 0);
}

TEST_F(AudioTest, ProxiesWithoutAModuleAnswerNothingDone) {
  CAudioProxy audio(nullptr);
  EXPECT_EQ(audio.Open(u"\\sounds\\page.wav", 1, 0, 0, 0), 0);
  EXPECT_EQ(audio.Play(), 0);
  EXPECT_EQ(audio.Stop(), 0);
  EXPECT_EQ(audio.GetState(), 0);
  EXPECT_EQ(audio.Close(), &audio);
  CContactBook book(nullptr);
  EXPECT_EQ(book.OpenContacts(), 0);
  EXPECT_EQ(book.GetCount(), 0);
}

TEST_F(AudioTest, ContactBookReadsTheContactsFile) {
  // Two of the four lines count: one has no tab and one has an empty name. Index 1 is therefore
  // the last line's number.
  root_.WriteFile("contacts.txt", "林栖\t13800000001\r\nno number line\n\t139\n小周\t13900000002\n");
  CContactBook* book = CContactBook::Create();
  ASSERT_NE(book, nullptr);
  ASSERT_NE(book->GetStore(), nullptr);
  EXPECT_EQ(book->GetCount(), 2);
  EXPECT_EQ(*book->GetStore()->NumberAt(1), u"13900000002");
  EXPECT_EQ(book->NewContact(1), 0);
  book->CloseContacts();
  EXPECT_EQ(book->GetCount(), 0);
  delete book;
}

}  // namespace
