// Raw mode, terminal size and the job-control and resize signals (terminal_mode.h). The
// handlers touch only atomics, tcsetattr, write and sigaction, all async-signal-safe.
#include "platform/terminal_mode.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>

#include "platform/fault_signals.h"
#include "platform/output_channel.h"

namespace zel::platform {

namespace {

struct termios saved_modes {};
struct termios raw_modes {};
std::atomic<bool> raw{false};
std::atomic<bool> resized{false};
std::atomic<bool> continued{false};
int signal_pipe[2] = {-1, -1};

void restore_saved() {
  if (raw.load()) tcsetattr(0, TCSANOW, &saved_modes);
}

void wake() {
  const char byte = 1;
  if (signal_pipe[1] >= 0) (void)!write(signal_pipe[1], &byte, 1);
}

// Outside raw mode nobody waits for keys, and the next edit measures the window anyway.
void on_resize(int) {
  if (!raw.load()) return;
  resized = true;
  wake();
}

void on_continue(int) {
  if (!raw.load()) return;
  tcsetattr(0, TCSANOW, &raw_modes);
  continued = true;
  wake();
}

void install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

// Stops as the default action would, with the terminal as the shell expects it; on continue
// the handler is put back (and SIGCONT's handler has retaken raw mode).
void on_stop(int) {
  restore_saved();
  install(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  install(SIGTSTP, &on_stop);
}

void install_once() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  if (pipe2(signal_pipe, O_NONBLOCK | O_CLOEXEC) != 0) signal_pipe[0] = signal_pipe[1] = -1;
  install(SIGWINCH, &on_resize);
  install(SIGCONT, &on_continue);
  struct sigaction current {};
  sigaction(SIGTSTP, nullptr, &current);
  if (current.sa_handler != SIG_IGN) install(SIGTSTP, &on_stop);  // no job control: none
}

}  // namespace

bool enter_raw_mode() {
  if (raw.load()) return true;
  if (tcgetattr(0, &saved_modes) != 0) return false;
  install_once();
  raw_modes = saved_modes;
  raw_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw_modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
  raw_modes.c_cc[VMIN] = 1;
  raw_modes.c_cc[VTIME] = 0;
  if (tcsetattr(0, TCSANOW, &raw_modes) != 0) return false;
  raw = true;
  set_terminal_restore(&restore_saved);
  return true;
}

void leave_raw_mode() {
  if (!raw.load()) return;
  tcsetattr(0, TCSANOW, &saved_modes);
  raw = false;
  set_terminal_restore(nullptr);
}

bool terminal_size(i32& columns, i32& rows) {
  struct winsize ws {};
  if (ioctl(output_fd(), TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) return false;
  columns = ws.ws_col;
  rows = ws.ws_row;
  return true;
}

void request_cursor_position() {
  flush_output();
  write_all(output_fd(), "\x1B[6n", 4);
}

int signal_fd() { return signal_pipe[0]; }

void drain_signal_fd() {
  char drained[16];
  while (signal_pipe[0] >= 0 && read(signal_pipe[0], drained, sizeof drained) > 0) {
  }
}

bool take_resized() { return resized.exchange(false); }
bool take_continued() { return continued.exchange(false); }

}  // namespace zel::platform
