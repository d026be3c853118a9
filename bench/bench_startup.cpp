// Start-up of the program: the headless program started with a script, from exec to its first
// presented frame and out ("quit" as the only step), and the longer run of a shot after 100 ms of
// program time ("wait 100", "shot a.png", "quit"), at 240x320 and 480x800, on a device root whose
// skins an earlier run installed, with no portal answering. Each line gives the medians over
// several runs of the wall time, the CPU time (user and system, all threads) and the peak resident
// memory, beside a process that does nothing (the cost of starting any program here) and the goal:
// the first frame within 100 ms of CPU at 480x800. The shot's run also gives the time from the start
// to the shot's writing: what the window's thread took for its first 100 ms of program time (the
// first portal request, with the opening of libcurl, falls in them). A second program given after the run count (an
// earlier build, say) is measured beside this one, their runs taking turns, and printed after it
// with the ratio of the two CPU times.
#include <fcntl.h>
#include <spawn.h>
#include <time.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Run {
  double wall = 0;  // seconds
  double cpu = 0;   // seconds
  long peakKb = 0;
  int status = -1;
  double shot = -1;  // seconds from the start to the shot's last write; -1 without a shot
};

// Runs program with the extra environment and waits for it; the child's output goes to /dev/null.
// With a shot path, the file is removed first and its time of writing noted afterwards.
Run Spawn(const std::string& program, const std::vector<std::string>& env, const std::string& shotPath = "") {
  std::vector<std::string> all(env);
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    if (entry.compare(0, 9, "LECTORIA_") != 0) all.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& s : all) envp.push_back(&s[0]);
  envp.push_back(nullptr);
  std::string arg0 = program;
  char* argv[] = {&arg0[0], nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  Run run;
  if (!shotPath.empty()) unlink(shotPath.c_str());
  timespec started{};
  clock_gettime(CLOCK_REALTIME, &started);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) == 0) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid) {
      run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      run.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
      run.peakKb = usage.ru_maxrss;
      run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  struct stat written {};
  if (!shotPath.empty() && stat(shotPath.c_str(), &written) == 0) {
    run.shot = double(written.st_mtim.tv_sec - started.tv_sec) + double(written.st_mtim.tv_nsec - started.tv_nsec) * 1e-9;
  }
  return run;
}

template <class T>
T Median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Medians {
  double wall = 0, cpu = 0;
  long peakKb = 0;
  bool ok = false;
  double shot = -1;
};

// The medians of each program over the runs, the programs taking turns run by run.
std::vector<Medians> Measure(const std::vector<std::string>& programs, const std::vector<std::string>& env, int runs,
                             const std::string& shotPath = "") {
  std::vector<std::vector<double>> wall(programs.size()), cpu(programs.size()), shot(programs.size());
  std::vector<std::vector<long>> peak(programs.size());
  std::vector<bool> failed(programs.size(), false);
  for (int i = 0; i < runs; ++i) {
    for (size_t p = 0; p < programs.size(); ++p) {
      Run r = Spawn(programs[p], env, shotPath);
      if (r.status != 0) failed[p] = true;
      shot[p].push_back(r.shot);
      wall[p].push_back(r.wall);
      cpu[p].push_back(r.cpu);
      peak[p].push_back(r.peakKb);
    }
  }
  std::vector<Medians> out;
  for (size_t p = 0; p < programs.size(); ++p)
    out.push_back(failed[p] ? Medians{}
                            : Medians{Median(wall[p]), Median(cpu[p]), Median(peak[p]), true, Median(shot[p])});
  return out;
}

Medians Measure(const std::string& program, const std::vector<std::string>& env, int runs) {
  return Measure(std::vector<std::string>{program}, env, runs)[0];
}

void Write(const std::string& path, const char* text) { std::ofstream(path) << text; }

}  // namespace

int main(int argc, char** argv) {
  int runs = 9;
  if (argc > 1) runs = std::max(1, std::atoi(argv[1]));
  std::vector<std::string> programs = {LECTORIA_PROGRAM};
  if (argc > 2) programs.push_back(argv[2]);
  const std::string program = programs[0];
  char folder[] = "/tmp/lectoria-startup-XXXXXX";
  if (!mkdtemp(folder)) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string root = std::string(folder) + "/device", shots = std::string(folder) + "/shots";
  std::filesystem::create_directories(root);
  std::filesystem::create_directories(shots);
  const std::string firstFrame = std::string(folder) + "/first-frame.txt", shot = std::string(folder) + "/shot.txt";
  Write(firstFrame, "quit\n");
  Write(shot, "wait 100\nshot a.png\nquit\n");

  double load[1] = {0};
  if (getloadavg(load, 1) < 1) load[0] = -1;
  std::printf("load average %.2f; medians of %d runs\n", load[0], runs);
  const Medians nothing = Measure("/bin/true", {}, runs);
  std::printf("a process that does nothing (/bin/true): wall %.1f ms, CPU %.1f ms, peak %ld KB\n", nothing.wall * 1e3,
              nothing.cpu * 1e3, nothing.peakKb);

  int failures = 0;
  for (const char* screen : {"240x320", "480x800"}) {
    std::vector<std::string> env = {"LECTORIA_HEADLESS=1", std::string("LECTORIA_SCREEN=") + screen,
                                    "LECTORIA_DEVICE_ROOT=" + root, "LECTORIA_SHOTS=" + shots,
                                    "LECTORIA_PORTAL=http://127.0.0.1:9/"};
    // The first run installs the skins; it is not counted.
    std::vector<std::string> install(env);
    install.push_back("LECTORIA_SCRIPT=" + firstFrame);
    Spawn(program, install);
    for (int kind = 0; kind < 2; ++kind) {
      std::vector<std::string> e(env);
      e.push_back("LECTORIA_SCRIPT=" + (kind == 0 ? firstFrame : shot));
      const std::vector<Medians> all = Measure(programs, e, runs, kind == 0 ? "" : shots + "/a.png");
      const char* what = kind == 0 ? "start to first frame and quit" : "start, 100 ms, shot and quit";
      for (size_t p = 0; p < programs.size(); ++p) {
        const Medians& m = all[p];
        const char* who = p == 0 ? "" : " (the other program)";
        if (!m.ok) {
          std::printf("%s, %s%s: the program failed\n", screen, what, who);
          ++failures;
          continue;
        }
        const bool goal = kind == 0 && std::string(screen) == "480x800";
        std::printf("%s, %s%s: wall %.1f ms, CPU %.1f ms, peak %ld KB", screen, what, who, m.wall * 1e3,
                    m.cpu * 1e3, m.peakKb);
        if (goal) std::printf("; CPU over goal %.2f (goal: CPU 100 ms, ratio 1.00)", m.cpu / 0.1);
        if (m.shot >= 0) std::printf("; shot written at %.1f ms", m.shot * 1e3);
        if (p > 0 && all[0].ok && m.shot > 0 && all[0].shot >= 0)
          std::printf("; this program's shot time over it %.2f", all[0].shot / m.shot);
        if (p > 0 && all[0].ok) std::printf("; this program's CPU over it %.2f", all[0].cpu / m.cpu);
        std::printf("\n");
      }
    }
  }
  std::filesystem::remove_all(folder);
  return failures ? 1 : 0;
}
