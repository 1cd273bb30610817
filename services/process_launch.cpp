// Stream set-up, launch with the shell retry, feeding and draining, and the wait.
#include "services/process_launch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_io.h"
#include "platform/os_names.h"
#include "platform/output_channel.h"
#include "platform/process_pump.h"
#include "platform/process_spawn.h"
#include "services/call_command.h"

namespace zel::call {

namespace {

// The descriptors of one launch; every one still open is closed when the launch ends.
struct Streams {
  platform::ChildStreams child;  // what the child gets as 0, 1, 2
  int parent[3] = {-1, -1, -1};  // parent's ends of the pipes
  // Opened once on demand and shared by every stream sent to it, so close_children closes it only
  // once.
  int null_device = -1;
  bool failed = false;

  Streams() = default;
  // Copying would close the same descriptors twice.
  Streams(const Streams&) = delete;
  Streams& operator=(const Streams&) = delete;
  ~Streams() {
    close_children();
    for (int fd : parent) close_fd(fd);
  }

  static void close_fd(int fd) {
    if (fd >= 0) close(fd);
  }

  // Runs right after the launch, because while the parent held a pipe's write end the pump would
  // never see end of file on it.
  void close_children() {
    for (int& fd : child.fds) {
      if (fd != null_device) close_fd(fd);
      fd = -1;
    }
    close_fd(null_device);
    null_device = -1;
  }

  int null_fd() {
    if (null_device < 0) null_device = platform::open_null_device();
    // Failing to open the null device fails the whole launch.
    if (null_device < 0) failed = true;
    return null_device;
  }

  // A pipe whose child end becomes stream `target`.
  void make_pipe(int target) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
      failed = true;
      return;
    }
    // For standard input the child gets the pipe's read end; for output and error the child gets
    // the write end and the parent reads.
    const bool child_reads = target == 0;
    child.fds[target] = ends[child_reads ? 0 : 1];
    parent[target] = ends[child_reads ? 1 : 0];
  }
};

int open_for_append(const std::string& path) {
  const auto os_path = platform::os_from_name(path);
  // An unconvertible or empty name gives -1, which set_output turns into the null device.
  if (!os_path || os_path->empty()) return -1;
  return open(os_path->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
}

void set_input(Streams& streams, const Redirect& input) {
  if (input.kind == Redirect::Kind::file) {
    streams.child.fds[0] = simple_io::open_file(input.path, simple_io::kRead);
    // Unlike an output file, an input file that cannot be opened stops the launch.
    if (streams.child.fds[0] < 0) streams.failed = true;
  } else if (input.kind == Redirect::Kind::data) {
    streams.make_pipe(0);
  }
}

void set_output(Streams& streams, int target, const Redirect& output, bool console) {
  if (output.kind == Redirect::Kind::file) {
    const int fd = open_for_append(output.path);
    streams.child.fds[target] = fd >= 0 ? fd : streams.null_fd();
  } else if (output.kind == Redirect::Kind::data) {
    streams.make_pipe(target);
  } else if (!console) {
    streams.child.fds[target] = streams.null_fd();
  }
}

std::vector<std::string> shell_argv(const std::string& command) {
  return {"/bin/sh", "-c", command};
}

// Starts the child, retrying through the shell as the splitting rules allow.
platform::SpawnOutcome launch(const Request& request, const Streams& streams, bool& shell) {
  shell = request.shell;
  if (shell) return platform::spawn_process(shell_argv(request.command), streams.child);
  const auto argv = split_command(request.command);
  // A split failure is reported as EINVAL, and that non-zero error makes run_process give -1.
  if (!argv || argv->empty()) return platform::SpawnOutcome{-1, EINVAL};
  platform::SpawnOutcome outcome = platform::spawn_process(*argv, streams.child);
  // Only a program that is not found is retried, and never for a command holding shell
  // metacharacters; shell tells the caller about the retry.
  if (outcome.error == ENOENT && !has_shell_metacharacters(request.command)) {
    shell = true;
    outcome = platform::spawn_process(shell_argv(request.command), streams.child);
  }
  return outcome;
}

bool redirected(const Request& request) {
  return request.input.kind != Redirect::Kind::none ||
         request.output.kind != Redirect::Kind::none || request.error.kind != Redirect::Kind::none;
}

}  // namespace

Outcome run_process(const Request& request) {
  Outcome outcome;
  // An empty command returns result 0 with no descriptor opened.
  if (request.command.empty()) return outcome;
  const bool wait = request.wait || request.console || redirected(request);
  Streams streams;
  set_input(streams, request.input);
  set_output(streams, 1, request.output, request.console);
  set_output(streams, 2, request.error, request.console);
  // Every return from here until the wait keeps -1.
  outcome.result = -1;
  if (streams.failed) return outcome;
  // Flushing first puts the runtime's buffered output ahead of anything the child writes.
  platform::flush_output();
  const platform::SpawnOutcome child = launch(request, streams, outcome.shell);
  streams.close_children();
  if (child.error != 0) return outcome;
  platform::pump_streams({streams.parent[0], request.input.data, streams.parent[1], &outcome.output,
                          streams.parent[2], &outcome.error});
  // Clearing them stops the destructor from closing descriptors the pump has already closed.
  for (int& fd : streams.parent) fd = -1;  // closed by the pump
  if (wait) {
    outcome.result = platform::wait_child(child.pid);
  } else {
    outcome.result = static_cast<int>(child.pid);
    // The process id is given back, and reaping is handed off so that no zombie remains.
    platform::reap_later(child.pid);
  }
  outcome.shell_error = outcome.shell && !outcome.error.empty();
  return outcome;
}

}  // namespace zel::call
