// The program itself, run headless with an event script: it shows a white screen of the chosen size,
// writes the script's shot and ends with 0; a bad script line fails the run with its number.
#include <gtest/gtest.h>

#include <set>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/png_read.h"
#include "support/temp_device_root.h"

extern char** environ;

namespace {

struct RunResult {
  int status = -1;
  std::string errors;
};

RunResult RunProgram(const testsupport::TempDeviceRoot& dir, const std::string& script, const std::string& screen) {
  std::string program = std::string(LECTORIA_BINARY_DIR) + "/lectoria";
  std::ofstream(dir / "s.txt") << script;
  std::vector<std::string> env = {"LECTORIA_HEADLESS=1", "LECTORIA_SCRIPT=" + (dir / "s.txt"),
                                  "LECTORIA_SHOTS=" + (dir / "out"), "LECTORIA_DEVICE_ROOT=" + (dir / "device")};
  if (!screen.empty()) env.push_back("LECTORIA_SCREEN=" + screen);
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("LECTORIA_", 0) != 0) env.push_back(v);
  }
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(&v[0]);
  envp.push_back(nullptr);
  char* argv[] = {&program[0], nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string errFile = dir / "stderr.txt";
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid;
  RunResult run;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) == 0) waitpid(pid, &run.status, 0);
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(errFile);
  run.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

TEST(ProgramRunTest, HeadlessScriptWritesAShotOfTheChosenScreen) {
  if (access((std::string(LECTORIA_BINARY_DIR) + "/lectoria").c_str(), X_OK) != 0) GTEST_SKIP() << "program not built";
  struct Case {
    const char* screen;
    int width, height;
  } cases[] = {{"", 240, 320}, {"480x800", 480, 800}};
  for (const Case& c : cases) {
    testsupport::TempDeviceRoot dir;
    RunResult run = RunProgram(dir, "wait 300\nshot first.png\nquit\n", c.screen);
    ASSERT_TRUE(WIFEXITED(run.status)) << run.errors;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.errors;
    testsupport::RgbImage img;
    ASSERT_TRUE(testsupport::ReadPng(dir / "out/first.png", &img)) << run.errors;
    EXPECT_EQ(img.width, c.width);
    EXPECT_EQ(img.height, c.height);
    // The splash page drew over the white start buffer: more than one colour on the screen.
    std::set<uint32_t> colours;
    for (int y = 0; y < img.height; y += 4)
      for (int x = 0; x < img.width; x += 4) colours.insert(img.At(x, y));
    EXPECT_GT(colours.size(), 4u);
    // The first start on a fresh device root put the generated skins into the program folder.
    EXPECT_EQ(0, access((dir / "device/Program Files/Pagoro/Lectoria/Skins_240_320/Skins.xml").c_str(), R_OK));
    EXPECT_EQ(0, access((dir / "device/Program Files/Pagoro/Lectoria/Skins/Skins.xml").c_str(), R_OK));
  }
}

TEST(ProgramRunTest, BadScriptLineFailsTheRunWithItsNumber) {
  if (access((std::string(LECTORIA_BINARY_DIR) + "/lectoria").c_str(), X_OK) != 0) GTEST_SKIP() << "program not built";
  testsupport::TempDeviceRoot dir;
  RunResult run = RunProgram(dir, "wait 300\n\nkey sideways\nquit\n", "");
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_NE(WEXITSTATUS(run.status), 0);
  EXPECT_NE(run.errors.find("line 3"), std::string::npos) << run.errors;
  run = RunProgram(dir, "wait 1\n", "640x480");
  EXPECT_NE(WEXITSTATUS(run.status), 0);
  EXPECT_NE(run.errors.find("LECTORIA_SCREEN"), std::string::npos) << run.errors;
}

}  // namespace
