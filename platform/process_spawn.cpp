// posix_spawn with a clean signal state, waitpid, and reaping through detached threads.
#include "platform/process_spawn.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <vector>

#include "platform/deadline.h"

// Passed to posix_spawnp, so the child gets the parent's current environment.
extern char** environ;

namespace zel::platform {

namespace {

// Reaper threads only call waitpid, so a small stack is enough.
constexpr std::size_t kReaperStack = 64 * 1024;

// ready is true only when both objects were initialized, and only then does the destructor destroy
// them. When the attributes fail to initialize, the file actions are destroyed at once.
struct SpawnSetup {
  posix_spawn_file_actions_t actions{};
  posix_spawnattr_t attributes{};
  bool ready = false;

  SpawnSetup() {
    if (posix_spawn_file_actions_init(&actions) != 0) return;
    if (posix_spawnattr_init(&attributes) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return;
    }
    ready = true;
  }
  ~SpawnSetup() {
    if (!ready) return;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Every catchable signal gets its default action in the child (SIGKILL and SIGSTOP cannot be
// changed), and the mask is emptied. The two flags make those settings take effect. Returns the
// first nonzero error.
int reset_signals(posix_spawnattr_t& attributes) {
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  sigemptyset(&none);
  int failure = posix_spawnattr_setsigdefault(&attributes, &all);
  if (failure == 0) failure = posix_spawnattr_setsigmask(&attributes, &none);
  if (failure == 0) {
    failure = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  return failure;
}

// Duplicates each given descriptor onto 0, 1 and 2 in that order. This relies on lift having moved
// every given descriptor above 2 first.
int connect_streams(posix_spawn_file_actions_t& actions, const ChildStreams& streams) {
  for (int target = 0; target < 3; ++target) {
    if (streams.fds[target] < 0) continue;
    const int failure = posix_spawn_file_actions_adddup2(&actions, streams.fds[target], target);
    if (failure != 0) return failure;
  }
  return 0;
}

void* reap(void* argument) {
  // The pid travels inside the pointer argument, so nothing is allocated for the thread.
  const auto pid = static_cast<pid_t>(reinterpret_cast<std::intptr_t>(argument));
  int status = 0;
  // Retries only on EINTR; the status is discarded.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return nullptr;
}

// Descriptors that sit in 0-2 would be overwritten by another stream's dup2 before they are
// used; copies above 2 are taken for them, closed again by the caller. False when a copy fails.
bool lift(ChildStreams& streams, std::vector<int>& copies) {
  // Example: with fds {1, -1, 0}, the dup of 1 onto 0 would replace descriptor 0 before it could
  // be duplicated onto 2. Lifting makes copies at 3 or above first.
  for (int& fd : streams.fds) {
    if (fd < 0 || fd > 2) continue;
    fd = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return false;
    copies.push_back(fd);
  }
  return true;
}

// Children whose reaper thread could not be started; polled at each later launch.
std::vector<pid_t> unreaped;

void reap_finished() {
  // WNOHANG answers 0 while the child runs; a pid is dropped once waitpid has reaped it or reports
  // an error.
  std::erase_if(unreaped, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

SpawnOutcome spawn_lifted(const std::vector<std::string>& argv, const ChildStreams& streams) {
  SpawnOutcome outcome;
  // An empty argv or an empty program name answers ENOENT without calling posix_spawnp.
  if (argv.empty() || argv.front().empty()) {
    outcome.error = ENOENT;
    return outcome;
  }
  SpawnSetup setup;
  if (!setup.ready) {
    // A failure to initialize the spawn objects is reported as ENOMEM.
    outcome.error = ENOMEM;
    return outcome;
  }
  outcome.error = reset_signals(setup.attributes);
  if (outcome.error == 0) outcome.error = connect_streams(setup.actions, streams);
  if (outcome.error != 0) return outcome;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The c_str pointers stay valid because argv is const and outlives the call.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  outcome.error =
      posix_spawnp(&outcome.pid, args[0], &setup.actions, &setup.attributes, args.data(), environ);
  // Keeps pid at -1 whenever error is nonzero.
  if (outcome.error != 0) outcome.pid = -1;
  return outcome;
}

// A waited status as wait_child answers it.
int status_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Example: a child killed by SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

// Children left unreaped by earlier launches are collected first. EMFILE is the answer when lift
// cannot make a copy. The copies are closed in the parent whatever happened, since the child
// already holds its own duplicates.
SpawnOutcome spawn_process(const std::vector<std::string>& argv, const ChildStreams& given) {
  reap_finished();
  std::vector<int> copies;
  ChildStreams streams = given;
  SpawnOutcome outcome{-1, EMFILE};
  if (lift(streams, copies)) outcome = spawn_lifted(argv, streams);
  for (const int fd : copies) close(fd);
  return outcome;
}

int wait_child(pid_t pid) {
  int status = 0;
  for (;;) {
    if (waitpid(pid, &status, 0) == pid) break;
    // Any error other than EINTR answers -1, for example ECHILD for a pid that is not a child or
    // was already reaped.
    if (errno != EINTR) return -1;
  }
  return status_of(status);
}

int wait_child_within(pid_t pid, int timeout_ms) {
  const Deadline deadline(timeout_ms);
  int status = 0;
  for (;;) {
    // Polls every 5 ms instead of blocking, so the deadline can be checked between tries.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return -1;
    if (deadline.left_ms() == 0) {
      // After SIGKILL the child is waited for, so it leaves no zombie.
      kill(pid, SIGKILL);
      wait_child(pid);
      return -1;
    }
    const timespec pause{0, 5000000L};  // 5 ms
    nanosleep(&pause, nullptr);
  }
  return status_of(status);
}

void reap_later(pid_t pid) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return;
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attributes, kReaperStack);
  pthread_t thread;
  void* argument = reinterpret_cast<void*>(static_cast<std::intptr_t>(pid));
  // When no thread can start, the pid goes to unreaped, and reap_finished collects it at a later
  // spawn.
  if (pthread_create(&thread, &attributes, reap, argument) != 0) unreaped.push_back(pid);
  pthread_attr_destroy(&attributes);
}

int open_null_device() {
  int fd;
  do {
    // Retries the open when a signal interrupts it.
    fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace zel::platform
