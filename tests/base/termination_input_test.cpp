// Termination signals as the line reader sees them. Each case runs in a
// child process, since a signal's note lasts for the rest of a process: a
// signal ends the input at once (lines still pending included), wakes a
// reader blocked on an empty pipe whether it came before or during the
// wait, and is noticed by the test for waiting input even where that test
// otherwise never answers (console input from a pipe). A second signal ends
// the process the system's way; an interrupt ignored for a GUI, or any
// signal ignored at start, changes nothing.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "base/input.h"
#include "control/stdin_pipe.h"
#include "platform/signals.h"

namespace {

// A child's answer: 0 when every check held, else the number of the first
// that failed.
using ChildBody = int (*)(int writer);

int PendingLinesAreDropped(int writer) {
  if (write(writer, "sd 3\nsd 4\n", 10) != 10) return 1;
  char line[kLineSize];
  if (NextInputLine(1, line) != 1) return 2;
  raise(SIGTERM);
  if (TerminationSignal() != SIGTERM) return 3;
  // Console input from a pipe never counts as waiting, but the signal does.
  if (InputWaiting() == 0) return 4;
  if (NextInputLine(0, line) != -1 || NextInputLine(1, line) != -1) return 5;
  return 0;
}

int SignalBeforeTheReadEndsIt(int) {
  raise(SIGHUP);
  char line[kLineSize];
  return NextInputLine(1, line) == -1 ? 0 : 1;
}

// The parent sends SIGTERM while this waits on an empty pipe.
int SignalDuringTheReadWakesIt(int) {
  char line[kLineSize];
  return NextInputLine(1, line) == -1 && TerminationSignal() == SIGTERM ? 0 : 1;
}

int SecondSignalEndsTheProcess(int) {
  raise(SIGTERM);
  raise(SIGINT);
  return 1;  // not reached: the second signal has its default action
}

// The signal of the case, ignored before it comes: for a GUI (the
// interrupt) or by whoever started the program (nohup: the hang-up).
int ignored_signal = 0;

int IgnoredSignalChangesNothing(int writer) {
  raise(ignored_signal);
  if (TerminationSignal() != 0) return 1;
  if (write(writer, "sd 3\n", 5) != 5) return 2;
  char line[kLineSize];
  return NextInputLine(1, line) == 1 ? 0 : 3;
}

struct Case {
  const char* name;
  ChildBody body;
  int ignored;             // a signal ignored before the handlers are installed...
  bool ignored_for_gui;    // ...or after, as "xboard" ignores the interrupt
  bool parent_sends_term;
  int expected_status;       // exit status, or -signal for a death by it
};

int RunChild(const Case& c) {
  const pid_t child = fork();
  if (child == 0) {
    ignored_signal = c.ignored;
    if (c.ignored != 0 && !c.ignored_for_gui) signal(c.ignored, SIG_IGN);
    InstallTerminationHandlers();
    if (c.ignored_for_gui) IgnoreInterruptSignal();
    int saved = -1;
    const int writer = ReplaceStdinByPipe(&saved);
    _exit(c.body(writer));
  }
  if (c.parent_sends_term) {
    usleep(200000);
    kill(child, SIGTERM);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) != child) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return 1000;  // still waiting: the signal was not noticed
    }
    usleep(10000);
  }
  return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

TEST(TerminationInput, SignalsEndTheInputAtOnce) {
  const Case cases[] = {
      {"pending lines are dropped", PendingLinesAreDropped, 0, false, false, 0},
      {"a signal before the read", SignalBeforeTheReadEndsIt, 0, false, false, 0},
      {"a signal during the read", SignalDuringTheReadWakesIt, 0, false, true, 0},
      {"a second signal", SecondSignalEndsTheProcess, 0, false, false, -SIGINT},
      {"the interrupt ignored for a GUI", IgnoredSignalChangesNothing, SIGINT, true, false, 0},
      {"a hang-up ignored at start", IgnoredSignalChangesNothing, SIGHUP, false, false, 0},
  };
  std::fflush(stdout);
  for (const Case& c : cases) EXPECT_EQ(RunChild(c), c.expected_status) << c.name;
}

}  // namespace
