// Starting child processes with posix_spawn, waiting for them, and reaping those not waited for.
//
// The child gets each standard stream from a descriptor the caller chooses (or the parent's own
// stream). It starts with every signal at its default action and none blocked, whatever the
// interpreter itself ignores (SIGPIPE) or blocks, and it inherits no descriptor of the runtime:
// all of them are close-on-exec. The program is looked up on PATH when its name has no "/".
// Launches come from one thread at a time (the interpreter's).
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace zel::platform {

// Where each of the child's standard input, output and error come from: a descriptor of the
// parent that is duplicated onto the stream, or -1 to leave the parent's own stream.
struct ChildStreams {
  int fds[3] = {-1, -1, -1};
};

struct SpawnOutcome {
  pid_t pid = -1;  // the child, when error is 0
  int error = 0;   // errno of the failure (ENOENT: the program was not found)
};

SpawnOutcome spawn_process(const std::vector<std::string>& argv, const ChildStreams& streams);

// Waits for the child to end: its exit status, or 128 plus the signal that killed it; -1 when
// it cannot be waited for.
int wait_child(pid_t pid);

// wait_child for at most timeout_ms milliseconds: a child still running then is killed and
// reaped, and the answer is -1.
int wait_child_within(pid_t pid, int timeout_ms);

// Hands a child that nobody will wait for to a small reaper thread, so it leaves no zombie (when
// no thread can be started, the child is reaped by a later launch once it has ended).
void reap_later(pid_t pid);

// A descriptor open on /dev/null for reading and writing, close-on-exec; -1 on failure.
int open_null_device();

}  // namespace zel::platform
