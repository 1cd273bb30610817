// Raw mode, terminal size and the job-control and resize signals (terminal_mode.h). The
// handlers touch only atomics, tcsetattr, write and sigaction, all async-signal-safe.
#include "platform/terminal_mode.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/fault_signals.h"
#include "platform/output_channel.h"

namespace zel::platform {

namespace {

struct termios saved_modes {};
struct termios raw_modes {};
std::atomic<bool> raw{false};
std::atomic<bool> resized{false};
std::atomic<bool> continued{false};
std::atomic<u32> screen_modes{0};  // a bit per ScreenMode set
int signal_pipe[2] = {-1, -1};

constexpr ScreenModeBytes kScreenModeBytes[] = {
    {"\x1B[?1000h\x1B[?1003h\x1B[?1015h\x1B[?1006h",
     "\x1B[?1000l\x1B[?1003l\x1B[?1015l\x1B[?1006l"},
    {"\x1B[?1049h\x1B[2J", "\x1B[?1049l"},
    {"\x1B[?25l", "\x1B[?25h"},
};
constexpr ScreenMode kScreenModes[] = {ScreenMode::mouse_reporting, ScreenMode::alternate_screen,
                                       ScreenMode::hidden_cursor};

u32 bit(ScreenMode mode) { return u32{1} << static_cast<u32>(mode); }

void write_bytes(const char* bytes) { write_all(output_fd(), bytes, std::strlen(bytes)); }

// Writes the set or reset bytes of every screen mode noted: mouse, alternate screen, cursor.
void write_screen_modes(bool on) {
  const u32 modes = screen_modes.load();
  for (const ScreenMode mode : kScreenModes) {
    if ((modes & bit(mode)) == 0) continue;
    const ScreenModeBytes& b = screen_mode_bytes(mode);
    write_bytes(on ? b.set : b.reset);
  }
}

// The one restore of every way out; the notes stay, so a continue can set the modes again.
void restore_saved() {
  if (!raw.load()) return;
  write_screen_modes(false);
  tcsetattr(0, TCSANOW, &saved_modes);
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
  write_screen_modes(true);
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
  flush_output();
  restore_saved();
  screen_modes = 0;
  raw = false;
  set_terminal_restore(nullptr);
}

const ScreenModeBytes& screen_mode_bytes(ScreenMode mode) {
  return kScreenModeBytes[static_cast<std::size_t>(mode)];
}

void set_screen_mode(ScreenMode mode, bool on) {
  if (!raw.load()) return;
  const ScreenModeBytes& b = screen_mode_bytes(mode);
  flush_output();
  write_bytes(on ? b.set : b.reset);
  if (on) {
    screen_modes.fetch_or(bit(mode));
  } else {
    screen_modes.fetch_and(~bit(mode));
  }
}

bool screen_mode_q(ScreenMode mode) { return (screen_modes.load() & bit(mode)) != 0; }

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
