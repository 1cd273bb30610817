// The engine of `call`: starts a program (or a shell command) as a child process, feeds its
// standard input from bytes or a file, captures its standard output and error as bytes or
// appends them to files, optionally waits, and gives the exit status, the process id, 0 or -1.
//
// - The command is split by the rules of services/call_command.h and started with posix_spawn;
//   with `shell` it runs as "/bin/sh -c" command. A program that is not found is retried through
//   the shell when the command holds no shell metacharacters.
// - Giving any redirection implies waiting. Without waiting the child keeps running, is reaped
//   when it ends (no zombie), and its process id is the result.
// - Without /console an output or error that is not redirected goes to /dev/null; with it, the
//   child shares the interpreter's own streams (the runtime's buffered output is flushed first).
//   Standard input not redirected is the interpreter's own.
// - Input, output and error pipes are served together by one poll loop, so large outputs on both
//   streams never deadlock; SIGPIPE from a child that stops reading never kills the interpreter.
// - An output or error file is opened for appending and created when missing; one that cannot
//   be opened gives the child /dev/null for that stream and the launch goes on.
// - A child killed by a signal gives 128 plus the signal number.
// - `show` has no meaning on Linux (there is no console window to show) and is ignored.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zel::call {

// One redirected standard stream.
struct Redirect {
  enum class Kind : std::uint8_t {
    none,  // not redirected
    data,  // input: the bytes in `data` are fed; output and error: captured into the outcome
    file,  // the file at `path` (a language name) is read from or appended to
  };
  Kind kind = Kind::none;
  std::string data;
  std::string path;
};

struct Request {
  std::string command;  // UTF-8; an empty command starts nothing and gives 0
  bool wait = false;
  bool show = false;
  bool console = false;
  bool shell = false;
  Redirect input;
  Redirect output;
  Redirect error;
};

struct Outcome {
  // The exit status when waited for (128 + signal when killed), else the process id; 0 for an
  // empty command; -1 when nothing could be started (program not found and no retry, an input
  // file that cannot be opened, a quote left open, no pipe).
  int result = 0;
  std::vector<std::uint8_t> output;  // captured standard output (Kind::data)
  std::vector<std::uint8_t> error;   // captured standard error (Kind::data)
  bool shell = false;                // the command ran through the shell (asked for or retried)
  bool shell_error = false;          // it ran through the shell and wrote to a captured error
};

Outcome run_process(const Request& request);

}  // namespace zel::call
