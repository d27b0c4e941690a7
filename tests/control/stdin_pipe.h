// Standard input replaced by a pipe the test writes lines into, so input
// arrives during a search as it does from a GUI; Restore puts it back.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "base/input.h"

// Returns the pipe's write end (non-blocking), or -1 when no pipe is made;
// `saved_stdin` receives the descriptor Restore needs.
inline int ReplaceStdinByPipe(int* saved_stdin) {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  *saved_stdin = dup(0);
  dup2(ends[0], 0);
  close(ends[0]);
  fcntl(ends[1], F_SETFL, O_NONBLOCK);
  std::clearerr(stdin);
  SetInputSource(stdin);
  ForgetAllInput();
  return ends[1];
}

inline void RestoreStdin(int writer, int saved_stdin) {
  close(writer);
  dup2(saved_stdin, 0);
  close(saved_stdin);
  std::clearerr(stdin);
  ForgetAllInput();
}
