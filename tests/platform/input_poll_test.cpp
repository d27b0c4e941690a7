// Waiting input on a pipe at standard input: the byte count, nothing, and a
// writer that hung up, which must read as waiting so the reader meets the end.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/input_poll.h"

namespace {

TEST(PipeBytesWaiting, CountsBytesAndTreatsAHangUpAsWaiting) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  int saved = dup(0);
  dup2(ends[0], 0);
  close(ends[0]);
  EXPECT_EQ(PipeBytesWaiting(), 0);
  ASSERT_EQ(write(ends[1], "abc", 3), 3);
  EXPECT_EQ(PipeBytesWaiting(), 3);
  EXPECT_NE(TerminalInputWaiting(), 0);
  char buffer[8];
  bool interrupted = false;
  EXPECT_EQ(ReadStreamBytes(stdin, buffer, sizeof buffer, &interrupted), 3);
  EXPECT_EQ(PipeBytesWaiting(), 0);
  close(ends[1]);
  EXPECT_EQ(PipeBytesWaiting(), -1);
  EXPECT_EQ(ReadStreamBytes(stdin, buffer, sizeof buffer, &interrupted), 0);
  dup2(saved, 0);
  close(saved);
}

}  // namespace
