// The seeded random-event run: the whole program on the headless device against the in-process local
// portal, driven by random taps, drags, keys and typed text at 240x320 and 480x800. Built under the
// sanitizers, it ends clean or not at all: a freed page or control that is called, a leak or an
// overflow stops it. The program answers its own exit question now and then; it is started again and
// the run goes on. scripts/test runs it; LECTORIA_RANDOM_SEED and LECTORIA_RANDOM_EVENTS change the
// seed and the number of events, and a failure names the seed and the event it stopped at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "host/event_script.h"
#include "host/input.h"
#include "host/messages.h"
#include "host/queue.h"
#include "e2e/in_process_program.h"
#include "ui/framework/root_view.h"

namespace fs = std::filesystem;

namespace {

uint32_t EnvNumber(const char* name, uint32_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? static_cast<uint32_t>(std::strtoul(v, nullptr, 10)) : fallback;
}

struct Size {
  int width, height;
};

class RandomEvents : public ::testing::TestWithParam<Size> {
 protected:
  void SetUp() override { program_.Prepare(); }
  void TearDown() override { program_.Close(); }
  void Launch() { ASSERT_EQ(program_.Launch(GetParam().width, GetParam().height), 1); }

  testsupport::InProcessProgram program_;
};

// One random step: mostly taps and keys, some drags, waits and typed text.
host::ScriptStep RandomStep(std::mt19937& rng, int width, int height) {
  static const uint32_t kKeys[] = {host::VK_UP,     host::VK_DOWN,  host::VK_LEFT,  host::VK_RIGHT,
                                   host::VK_RETURN, host::VK_PRIOR, host::VK_NEXT,  host::VK_BACK,
                                   host::VK_DIVIDE, host::VK_MULTIPLY};
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
  host::ScriptStep s;
  const int roll = pick(100);
  if (roll < 45) {
    s.kind = host::ScriptStep::kTap;
    s.x1 = pick(width);
    s.y1 = pick(height);
  } else if (roll < 75) {
    s.kind = host::ScriptStep::kKey;
    s.vk = pick(3) == 0 ? host::VK_0 + static_cast<uint32_t>(pick(10)) : kKeys[pick(10)];
  } else if (roll < 85) {
    s.kind = host::ScriptStep::kDrag;
    s.x1 = pick(width);
    s.y1 = pick(height);
    s.x2 = pick(width);
    s.y2 = pick(height);
  } else if (roll < 97) {
    // Mostly short; now and then long enough for timed messages and time-outs to fire.
    s.kind = host::ScriptStep::kWait;
    s.ms = static_cast<uint32_t>(20 + pick(pick(8) == 0 ? 3500 : 200));
  } else {
    s.kind = host::ScriptStep::kText;
    s.name = pick(2) ? "测试" : "12";
  }
  return s;
}

TEST_P(RandomEvents, EndClean) {
  const uint32_t seed = EnvNumber("LECTORIA_RANDOM_SEED", 20261218) + static_cast<uint32_t>(GetParam().width);
  const uint32_t events = EnvNumber("LECTORIA_RANDOM_EVENTS", 3000);
  std::mt19937 rng(seed);
  Launch();
  int restarts = 0;
  for (uint32_t i = 0; i < events; ++i) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", event " + std::to_string(i));
    const host::ScriptStep step = RandomStep(rng, GetParam().width, GetParam().height);
    int exitCode = 0;
    std::string error;
    host::RunEventScript({step}, program_.root.path(), &exitCode, &error);
    if (host::IsQuitPosted()) {
      ++restarts;
      Launch();
    }
  }
  host::AdvanceClock(5000);
  std::printf("random events: seed %u, %u events, %d restarts\n", seed, events, restarts);
}

INSTANTIATE_TEST_SUITE_P(Screens, RandomEvents, ::testing::Values(Size{240, 320}, Size{480, 800}),
                         [](const ::testing::TestParamInfo<Size>& p) {
                           return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });

}  // namespace
