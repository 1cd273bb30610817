// Start-up speed: the runtime and the boot environment brought up in-process (what `zel` does
// before the hand-over), and the whole zel process started with no script and waited for.
// The target is under 20 ms from process start to the console launch.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "runtime/collector.h"
#include "startup/boot_load.h"
#include "startup/start.h"

extern char** environ;

namespace {

void BM_Boot(benchmark::State& state) {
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
// count of runs stays small.
BENCHMARK(BM_Boot)->Unit(benchmark::kMillisecond)->Iterations(20);

// The zel executable of this build: one folder above the benchmark's own.
std::string zel_binary() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "zel";
  std::string path(self, static_cast<std::size_t>(n));
  path.erase(path.rfind('/'));
  return path.substr(0, path.rfind('/')) + "/zel";
}

void BM_ProcessWithoutScript(benchmark::State& state) {
  const std::string binary = zel_binary();
  const char* path = binary.c_str();
  char* const argv[] = {const_cast<char*>(path), nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, path, nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start zel");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
}
BENCHMARK(BM_ProcessWithoutScript)->Unit(benchmark::kMillisecond);

}  // namespace
