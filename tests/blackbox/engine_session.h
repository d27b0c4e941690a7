// A session with the real binary in GUI mode, one line at a time through
// pipes on both ends, waiting for the engine's replies.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "blackbox_support.h"

// The engine running in a temporary directory with pipes on both ends.
class EngineSession {
 public:
  explicit EngineSession(const BlackBoxDir& dir) {
    int to_engine[2];
    int from_engine[2];
    EXPECT_EQ(pipe(to_engine), 0);
    EXPECT_EQ(pipe(from_engine), 0);
    child_ = fork();
    if (child_ == 0) {
      dup2(to_engine[0], 0);
      dup2(from_engine[1], 1);
      dup2(from_engine[1], 2);
      close(to_engine[1]);
      close(from_engine[0]);
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      const char* path = std::getenv("PATH");
      const char* asan = std::getenv("ASAN_OPTIONS");
      std::string path_entry = std::string("PATH=") + (path ? path : "/usr/bin:/bin");
      std::string asan_entry = std::string("ASAN_OPTIONS=") + (asan ? asan : "");
      char* environment[] = {const_cast<char*>("TOLVAR_XBOARD=1"), path_entry.data(), asan_entry.data(), nullptr};
      execle(TOLVAR_BINARY, TOLVAR_BINARY, static_cast<char*>(nullptr), environment);
      _exit(127);
    }
    close(to_engine[0]);
    close(from_engine[1]);
    input_ = to_engine[1];
    output_ = from_engine[0];
    signal(SIGPIPE, SIG_IGN);
  }
  ~EngineSession() {
    Send("quit\n");
    close(input_);
    for (int i = 0; i < 500; ++i) {
      int status = 0;
      if (waitpid(child_, &status, WNOHANG) == child_) {
        close(output_);
        return;
      }
      Drain(10);
    }
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
    close(output_);
  }
  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;

  // One write: every line in it can arrive in one read.
  void Send(const std::string& lines) {
    ssize_t written = write(input_, lines.data(), lines.size());
    (void)written;
  }

  // Waits until `pattern` matches the output after the cursor, moves the
  // cursor past the match and returns it; fails the test on a timeout.
  std::smatch WaitFor(const std::string& pattern, int seconds = 30) {
    const std::regex re(pattern);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    std::smatch match;
    for (;;) {
      searched_ = text_.substr(cursor_);
      if (std::regex_search(searched_, match, re)) {
        cursor_ += match.position(0) + match.length(0);
        return match;
      }
      if (Clock::now() > deadline) {
        ADD_FAILURE() << "no \"" << pattern << "\" within " << seconds << " s in:\n" << text_.substr(cursor_);
        return match;
      }
      Drain(50);
    }
  }

  // The output up to the end of the last match.
  std::string Matched() const { return text_.substr(0, cursor_); }

  // Everything the engine wrote so far.
  const std::string& Text() {
    Drain(0);
    return text_;
  }

 private:
  void Drain(int milliseconds) {
    pollfd fd{output_, POLLIN, 0};
    while (poll(&fd, 1, milliseconds) > 0) {
      char buffer[4096];
      const ssize_t count = read(output_, buffer, sizeof buffer);
      if (count <= 0) return;
      text_.append(buffer, static_cast<size_t>(count));
      milliseconds = 0;
    }
  }

  pid_t child_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string text_;
  std::string searched_;  // the matches refer into it
  size_t cursor_ = 0;
};

