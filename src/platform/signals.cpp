#include "platform/signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<int> termination_signal{0};
// Written by the handler, watched by the waits on input.
int wake_pipe[2] = {-1, -1};

static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch lock-free atomics");

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnTerminationSignal(int signal_number) {
  int expected = 0;
  if (!termination_signal.compare_exchange_strong(expected, signal_number)) {
    // The clean end has not come in time for whoever sent this one: the
    // default action ends the process now.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    return;
  }
  const int saved_errno = errno;
  const char byte = 1;
  if (wake_pipe[1] >= 0) {
    ssize_t written = write(wake_pipe[1], &byte, 1);
    (void)written;
  }
  errno = saved_errno;
}

void MakeNonBlockingAndPrivate(int descriptor) {
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK);
  // Programs started by "!" must not inherit the pipe.
  fcntl(descriptor, F_SETFD, FD_CLOEXEC);
}

}  // namespace

void InstallTerminationHandlers() {
  if (wake_pipe[0] < 0 && pipe(wake_pipe) == 0) {
    MakeNonBlockingAndPrivate(wake_pipe[0]);
    MakeNonBlockingAndPrivate(wake_pipe[1]);
  }
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking read returns EINTR, so the reader looks at
  // the note at once.
  action.sa_flags = 0;
  for (int signal_number : kTerminationSignals) {
    struct sigaction previous {};
    sigaction(signal_number, nullptr, &previous);
    // A signal ignored by whoever started the process (nohup, a GUI that
    // starts its engine with SIGINT ignored) stays ignored.
    if (previous.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &action, nullptr);
  }
}

int TerminationSignal() { return termination_signal.load(std::memory_order_relaxed); }

int TerminationWakeDescriptor() { return wake_pipe[0]; }

void IgnoreInterruptSignal() { std::signal(SIGINT, SIG_IGN); }

const char* TerminationSignalName(int signal_number) {
  switch (signal_number) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "signal";
  }
}
