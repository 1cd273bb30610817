// Signal handlers of the fault report. Everything reached from a handler is async-signal-safe:
// write(2) through a fixed buffer, tcsetattr inside the restore hook, _exit.
#include "platform/fault_signals.h"

#include <pthread.h>
#include <sys/mman.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>

#include "platform/output_channel.h"
#include "runtime/runtime_errors.h"

namespace zel::platform {

namespace {

constexpr std::uintptr_t kGuardReach = std::uintptr_t{1} << 20;  // the kernel's stack guard gap
constexpr std::uintptr_t kGuardSlack = 64 * 1024;
constexpr std::size_t kAltStackSize = 64 * 1024;

// Read from signal handlers; the assert below keeps the load lock-free so a handler never waits on
// a lock.
std::atomic<void (*)()> terminal_restore{nullptr};
// Per thread, set by install_signal_stack on that thread; 0 on any other thread, where no SIGSEGV
// counts as near the stack's low end.
thread_local std::uintptr_t stack_low = 0;

static_assert(std::atomic<void (*)()>::is_always_lock_free);

// A fixed line buffer for the report; appends are bounded.
struct Report {
  char text[160];
  std::size_t size = 0;
  // Characters past 160 are dropped, so a long message truncates the report instead of overflowing
  // it.
  void add(const char* s) {
    while (*s != '\0' && size < sizeof text) text[size++] = *s++;
  }
  void add_decimal(u32 n) {
    // Ten digits hold any u32, up to 4294967295.
    char digits[10];
    int i = 0;
    do {
      digits[i++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    while (i > 0 && size < sizeof text) text[size++] = digits[--i];
  }
  void add_hex64(std::uintptr_t v) {
    // Always sixteen digits, leading zeros kept.
    for (int shift = 60; shift >= 0; shift -= 4) {
      if (size < sizeof text) text[size++] = "0123456789ABCDEF"[(v >> shift) & 0xF];
    }
  }
};

std::uintptr_t instruction_address(const void* context) {
  const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
#else
  (void)uc;
  return 0;
#endif
}

[[noreturn]] void report_and_exit(i32 code, std::uintptr_t address) {
  // The terminal is restored first; the report then goes out in one write and the process exits
  // with the error code as its status.
  restore_terminal();
  Report r;
  r.add("\n*** Runtime Error ");
  r.add_decimal(static_cast<u32>(code));
  r.add(": ");
  r.add(runtime::error_message(code));
  r.add("\n*** at: ");
  r.add_hex64(address);
  r.add("h\n");
  write_all(output_fd(), r.text, r.size);
  _exit(code);
}

void on_fault(int signal, siginfo_t* info, void* context) {
  // si_addr is the faulting data address, used for the stack test; the instruction address comes
  // from the saved context.
  const auto fault_address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  report_and_exit(fault_code(signal, info->si_code, fault_address, stack_low),
                  instruction_address(context));
}

void on_interrupt(int) {
  restore_terminal();
  // An interrupt ends the process with status 0 once the terminal is restored.
  _exit(0);
}

void on_termination(int signal) {
  restore_terminal();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  // With the default action back, the re-raised signal, blocked while this handler runs, ends the
  // process once the handler returns, so the exit status shows the signal.
  sigaction(signal, &action, nullptr);
  raise(signal);
}

void install(int signal, void (*handler)(int, siginfo_t*, void*)) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  // SA_ONSTACK runs the handler on the alternate stack, which it needs when the fault is the stack
  // itself running out.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void install_plain(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

std::uintptr_t current_stack_low() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  void* low = nullptr;
  std::size_t size = 0;
  const int got = pthread_attr_getstack(&attr, &low, &size);
  pthread_attr_destroy(&attr);
  return got == 0 ? reinterpret_cast<std::uintptr_t>(low) : 0;
}

}  // namespace

i32 fault_code(int signal, int si_code, std::uintptr_t fault_address, std::uintptr_t low) {
  switch (signal) {
    case SIGSEGV: {
      // Near the low end means from 1 MiB below it to 64 KiB above it: with low 100000h, address
      // F8000h gives 19 and address 200000h gives 1.
      const bool at_guard = low != 0 && fault_address + kGuardReach >= low &&
                            fault_address < low + kGuardSlack;
      return at_guard ? 19 : 1;
    }
    case SIGILL: return 17;
    case SIGBUS: return 34;
    case SIGFPE:
      // Integer division by zero and integer overflow get their own codes; other arithmetic faults
      // give 33.
      if (si_code == FPE_INTDIV) return 13;
      if (si_code == FPE_INTOVF) return 14;
      return 33;
    default: return runtime::kErrorUnknown;
  }
}

void install_signal_stack() {
  // Mapped for the life of the process; threads of the runtime are few and long-lived.
  void* area = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area != MAP_FAILED) {
    stack_t stack{};
    stack.ss_sp = area;
    stack.ss_size = kAltStackSize;
    // sigaltstack applies only to the calling thread, so each thread that wants the fault report
    // on stack overflow calls this itself.
    sigaltstack(&stack, nullptr);
  }
  stack_low = current_stack_low();
}

void install_fault_handlers() {
  install_signal_stack();
  for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) install(signal, on_fault);
  install_plain(SIGINT, on_interrupt);
  for (const int signal : {SIGTERM, SIGHUP, SIGQUIT}) install_plain(signal, on_termination);
  // SIGPIPE is ignored so writing to a closed pipe fails with EPIPE instead of ending the process.
  install_plain(SIGPIPE, SIG_IGN);
}

void set_terminal_restore(void (*restore)()) { terminal_restore.store(restore); }

void restore_terminal() {
  void (*restore)() = terminal_restore.load();
  if (restore != nullptr) restore();
}

}  // namespace zel::platform
