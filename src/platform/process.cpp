/*
 * Start-up helpers that set the process-wide handling of SIGPIPE and fill path buffers owned by
 * the caller, checking each length with its closing zero before the copy.
 */
#include "platform/process.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

void IgnoreBrokenPipeSignal() { std::signal(SIGPIPE, SIG_IGN); }

bool ExecutableDirectory(char* path, size_t size) {
  char target[4096];
  // readlink adds no closing zero, so one byte of target is held back for it.
  const ssize_t length = readlink("/proc/self/exe", target, sizeof target - 1);
  if (length <= 0) return false;
  target[length] = '\0';
  char* slash = std::strrchr(target, '/');
  if (slash == nullptr) return false;
  *slash = '\0';
  if (std::strlen(target) + 1 > size) return false;
  std::strcpy(path, target);
  return true;
}

bool CreatePrivateTempDirectory(char* path, size_t size) {
  const char* base = std::getenv("TMPDIR");
  if (base == nullptr || base[0] == '\0') base = "/tmp";
  // mkdtemp overwrites the six X in place, so the length checked here is already the final one.
  std::string name = std::string(base) + "/tolvar-XXXXXX";
  if (name.size() + 1 > size) return false;
  std::strcpy(path, name.c_str());
  // mkdtemp makes the folder with mode 0700.
  if (mkdtemp(path) == nullptr) {
    path[0] = '\0';
    return false;
  }
  return true;
}
