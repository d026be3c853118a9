// One instance per data folder; a second start hands its command line over and the first is raised.
#include "host/single_instance.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "host/messages.h"
#include "support/temp_device_root.h"

namespace host {
namespace {

TEST(SingleInstanceTest, SecondStartHandsOverItsCommandLine) {
  testsupport::TempDeviceRoot root;
  ResetMessageQueue();
  UseVirtualClock();
  Window* w = CreateWindow(nullptr);
  std::string folder = root / "Program Files/Pagoro/Lectoria";
  std::string error;

  auto first = std::make_unique<SingleInstance>();
  ASSERT_EQ(first->Acquire(folder, w, &error), InstanceRole::kFirst) << error;
  SingleInstance second;
  ASSERT_EQ(second.Acquire(folder, nullptr, &error), InstanceRole::kSecond);
  ASSERT_TRUE(second.SendCommandLine(u"\\书\\a.txt"));
  for (int i = 0; i < 500 && first->handovers() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(first->handovers(), 1);
  // Exactly two bytes per character, little-endian, no terminator.
  EXPECT_EQ(first->lastHandover(), std::string("\\\0\x66\x4e\\\0a\0.\0t\0x\0t\0", 16));
  Message m;
  ASSERT_TRUE(PeekMessage(&m, true));
  EXPECT_EQ(m.msg, WM_HOST_RAISE);
  EXPECT_EQ(m.window, w);

  // Once the first ends, the next start is first again (the old socket is cleared away).
  first.reset();
  SingleInstance third;
  EXPECT_EQ(third.Acquire(folder, nullptr, &error), InstanceRole::kFirst) << error;
  ResetMessageQueue();
}

}  // namespace
}  // namespace host
