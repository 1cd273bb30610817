// Start-up speed: the runtime and the boot environment brought up in-process (what `zel` does
// before the hand-over), from the boot payload the build wrote (as zel does) and from the boot
// sources' text (as before the payload), and the whole zel process started with no script and
// an empty input (banner, then the end of the input quits) and waited for.
// The target is under 20 ms from process start to the console launch.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/collector.h"
#include "startup/boot_load.h"
#include "startup/boot_payload.h"
#include "startup/start.h"

extern char** environ;

namespace {

// state.range(0): 1 boots from the payload, 0 from the text.
void BM_Boot(benchmark::State& state) {
  zel::boot_payload::use(state.range(0) ? &zel::boot_payload::kBuilt : nullptr);
  for (auto _ : state) {
    try {
      zel::startup::boot();
    } catch (const zel::FiredError& e) {
      zel::boot_load::print_error(e);
      state.SkipWithError("the boot failed");
      break;
    }
    zel::collector::state.active = false;
  }
}
// Each boot takes fresh memory from the arena (a runtime is never torn down in-process), so the
// count of runs stays small: 20 boots in all.
BENCHMARK(BM_Boot)->ArgName("payload")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The zel executable of this build: one folder above the benchmark's own.
std::string zel_binary() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "zel";
  std::string path(self, static_cast<std::size_t>(n));
  path.erase(path.rfind('/'));
  return path.substr(0, path.rfind('/')) + "/zel";
}

// The console reads an empty input (so it prints its banner and quits at once) and keeps its
// configuration in a folder of its own, never in the real home.
void BM_ProcessWithoutScript(benchmark::State& state) {
  const std::string binary = zel_binary();
  const char* path = binary.c_str();
  char* const argv[] = {const_cast<char*>(path), nullptr};
  char folder[] = "/tmp/zel-startup-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    state.SkipWithError("cannot make a folder");
    return;
  }
  std::vector<std::string> variables{std::string("APPDATA=") + folder,
                                     std::string("HOME=") + folder};
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "APPDATA=", 8) != 0 && std::strncmp(*e, "HOME=", 5) != 0) {
      variables.emplace_back(*e);
    }
  }
  std::vector<char*> env;
  for (std::string& v : variables) env.push_back(v.data());
  env.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, path, &files, nullptr, argv, env.data()) != 0) {
      state.SkipWithError("cannot start zel");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&files);
  const std::string remove = std::string("rm -rf '") + folder + "'";
  if (std::system(remove.c_str()) != 0) state.SkipWithError("cannot remove the folder");
}
BENCHMARK(BM_ProcessWithoutScript)->Unit(benchmark::kMillisecond);

}  // namespace
