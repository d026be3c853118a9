// The lectoria program as a process: a headless event script drives it to its end, and a second start
// while one runs hands its command line over and quits.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_http_server.h"

extern char** environ;

namespace {

class ProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/lectoria-prog-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::filesystem::create_directories(dir_ + "/root");
  }
  void TearDown() override {
    // A program that outlived its test would hold the test's output open and stall the whole run.
    for (pid_t pid : running_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    std::filesystem::remove_all(dir_);
  }

  pid_t Start(const std::vector<std::string>& env, const std::vector<std::string>& args = {}) {
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("LECTORIA_", 0) != 0) envStrings.push_back(*e);
    envStrings.push_back("LECTORIA_DEVICE_ROOT=" + dir_ + "/root");
    envStrings.push_back("LECTORIA_HEADLESS=1");
    for (const std::string& e : env) envStrings.push_back(e);
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = std::string(LECTORIA_BINARY_DIR) + "/lectoria";
    std::vector<std::string> argStrings = {program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
    if (pid > 0) running_.push_back(pid);
    return pid;
  }

  // Exit code of the process, or -1 when it did not end within the time limit.
  int WaitFor(pid_t pid, int seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      pid_t r = waitpid(pid, &status, WNOHANG);
      if (r == pid) {
        running_.erase(std::remove(running_.begin(), running_.end(), pid), running_.end());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

  std::string dir_;
  std::vector<pid_t> running_;
};

}  // namespace

TEST_F(ProgramTest, EventScriptDrivesTheWindowProcedureToTheEnd) {
  // The portal reports its server unreachable (result code 6000): the splash page's network prompt
  // comes up, and its right key ("退出") ends the program.
  loopback::Server portal;
  ASSERT_TRUE(portal.Start());
  loopback::Response down;
  down.headers = {{"result-code", "6000"}};
  down.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response/>";
  portal.Route("/pagoro/portalapi", down);
  std::ofstream(dir_ + "/script.txt") << "wait 300\nkey up\ntap 100 150\ndrag 10 10 60 60\nkey 5\nshot before.png\n"
                                          "wait 5000\nkey pagedown\nwait 100\nshot after.png\n";
  pid_t pid = Start({"LECTORIA_SCRIPT=" + dir_ + "/script.txt", "LECTORIA_SHOTS=" + dir_,
                     "LECTORIA_PORTAL=http://127.0.0.1:" + std::to_string(portal.Port())});
  EXPECT_EQ(WaitFor(pid, 30), 0);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/before.png"));
  // The answer to the prompt reached the application through the window procedure and ended the
  // program, so the script stopped there.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/after.png"));
  std::vector<loopback::Request> requests = portal.Requests();
  ASSERT_GE(requests.size(), 1u);
  const std::string* action = requests[0].Header("Action");
  EXPECT_TRUE(action && *action == "authenticate4");
}

TEST_F(ProgramTest, BadScreenSizeIsRefusedBeforeStart) {
  pid_t pid = Start({"LECTORIA_SCREEN=640x480"});
  EXPECT_EQ(WaitFor(pid, 30), 2);
}

TEST_F(ProgramTest, SecondStartHandsOverAndQuits) {
  pid_t first = Start({});
  std::string socket = dir_ + "/root/Program Files/Pagoro/Lectoria/.socket";
  for (int i = 0; i < 3000 && !std::filesystem::exists(socket); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(std::filesystem::exists(socket));

  pid_t second = Start({}, {"open", "book"});
  EXPECT_EQ(WaitFor(second, 60), 0);
  EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0);  // the first one still runs

  kill(first, SIGTERM);
  EXPECT_EQ(WaitFor(first, 60), 0);
}
