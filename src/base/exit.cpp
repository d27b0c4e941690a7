/*
 * Raises both stop flags before std::exit, unless shared is still null.
 */
#include "base/exit.h"

#include <cstdlib>

#include "records/shared.h"

void ShutdownAndExit(int code) {
  if (shared != nullptr) {
    shared->stop_now = 1;
    shared->quit_threads = 1;
  }
  std::exit(code);
}
