#include "platform/input_poll.h"

#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/signals.h"

int ReadStreamBytes(FILE* stream, char* buffer, int size, bool* interrupted) {
  const int descriptor = fileno(stream);
  // The wait watches the termination note beside the stream: a signal that
  // comes just before the read still ends the wait.
  if (const int wake = TerminationWakeDescriptor(); wake >= 0) {
    pollfd entries[2] = {{descriptor, POLLIN, 0}, {wake, POLLIN, 0}};
    const int ready = poll(entries, 2, -1);
    if ((ready < 0 && errno == EINTR) || (ready > 0 && (entries[1].revents & POLLIN))) {
      *interrupted = true;
      return -1;
    }
  }
  ssize_t count = read(descriptor, buffer, static_cast<size_t>(size));
  *interrupted = count < 0 && errno == EINTR;
  return count < 0 ? -1 : static_cast<int>(count);
}

bool StdinIsTerminal() {
  static const bool terminal = isatty(STDIN_FILENO) != 0;
  return terminal;
}

int TerminalInputWaiting() {
  pollfd entry{STDIN_FILENO, POLLIN, 0};
  return poll(&entry, 1, 0) > 0 && (entry.revents & (POLLIN | POLLHUP | POLLERR)) ? 1 : 0;
}

int PipeBytesWaiting() {
  static const bool regular_file = [] {
    struct stat info {};
    return fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode);
  }();
  if (regular_file) return -1;
  pollfd entry{STDIN_FILENO, POLLIN, 0};
  int ready = poll(&entry, 1, 0);
  if (ready < 0) return errno == EINTR ? 0 : -1;
  if (ready == 0) return 0;
  if (entry.revents & (POLLERR | POLLNVAL)) return -1;
  int bytes = 0;
  if (ioctl(STDIN_FILENO, FIONREAD, &bytes) < 0) return -1;
  // A hung-up pipe with nothing left must still count as waiting, so the
  // reader goes on to meet the end of the stream.
  if (bytes == 0 && (entry.revents & POLLHUP)) return -1;
  return bytes;
}

void DiscardTerminalInput() { tcflush(STDIN_FILENO, TCIFLUSH); }
