// An interface that goes away closes the engine's standard input (and mostly
// its standard output too). The engine must end then in every state, at one
// thread and at eight: waiting for input, thinking on its own move with an
// hour on the clock, and pondering, which has no time limit at all. The sign
// is the process's own exit, awaited with a generous bound; the engine would
// otherwise search on for an hour or for ever. Its own search plays the best
// move found so far before the end, as it would after "?".
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>

#include "blackbox_support.h"

namespace {

enum class State { kIdle, kThinking, kPondering };

struct Case {
  const char* name;
  int threads;
  State state;
  bool output_closed_too;
};

// A post line of the GUI thinking output: depth, score, time, nodes.
constexpr const char* kThinkingLine = "\n\\s*\\d+\\s+-?\\d+\\s+\\d+\\s+\\d+ ";

void Reach(EngineSession& engine, const Case& c) {
  engine.Send("xboard\nprotover 2\n");
  engine.WaitFor("feature done=1\n");
  engine.Send("new\npost\nhard\nmt " + std::to_string(c.threads) + "\n");
  switch (c.state) {
    case State::kIdle:
      engine.Send("ping 1\n");
      engine.WaitFor("pong 1\n");
      break;
    case State::kThinking:
      engine.Send("st 3600\ngo\n");
      engine.WaitFor(kThinkingLine, 60);
      break;
    case State::kPondering:
      // A quick move of its own, then the ponder search on the predicted reply.
      engine.Send("st 1\ngo\n");
      engine.WaitFor("\nmove \\S+\n", 60);
      engine.WaitFor("Hint: \\S+\n", 60);
      engine.WaitFor(kThinkingLine, 60);
      break;
  }
}

TEST(GuiGoneBlackBoxThreads, EndOfInputEndsTheEngineInEveryState) {
  const Case cases[] = {
      {"idle, 1 thread", 1, State::kIdle, false},
      {"idle, 8 threads", 8, State::kIdle, true},
      {"thinking, 1 thread", 1, State::kThinking, false},
      {"thinking, 8 threads", 8, State::kThinking, true},
      {"pondering, 1 thread", 1, State::kPondering, true},
      {"pondering, 8 threads", 8, State::kPondering, false},
      {"pondering, 8 threads, both pipes closed", 8, State::kPondering, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlackBoxDir dir;
    EngineSession engine(dir);
    Reach(engine, c);
    engine.CloseInput(c.output_closed_too);
    const int status = engine.WaitForExit(120);
    ASSERT_NE(status, -1) << "still running long after its input ended";
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    if (c.state == State::kThinking && !c.output_closed_too) {
      EXPECT_NE(engine.Text().find("\nmove "), std::string::npos) << engine.Text();
    }
  }
}

}  // namespace
