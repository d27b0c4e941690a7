// SIGTERM, SIGINT and SIGHUP end the engine the way a closed input does, and
// so does "quit" typed during a search: in every state - waiting, thinking
// with an hour on the clock, pondering, analysing, at one thread and at
// eight - it ends soon, with exit status 0, its own search having played its
// best move, and the log and game record complete: the log's last line names
// the signal, the game record holds the move played. A GUI's engine ignores
// SIGINT (Ctrl-C in the GUI's terminal) and still ends on SIGTERM.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <regex>
#include <string>

#include "blackbox_support.h"

namespace {

enum class State { kIdle, kThinking, kPondering, kAnalysing };

struct Case {
  int signal_number;
  bool gui;
  State state;
  int threads;
};

const char* SignalName(int signal_number) {
  switch (signal_number) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    default: return "SIGHUP";
  }
}

const char* StateName(State state) {
  switch (state) {
    case State::kIdle: return "idle";
    case State::kThinking: return "thinking";
    case State::kPondering: return "pondering";
    default: return "analysing";
  }
}

// A variation line: the GUI's thinking output (depth, score, time, nodes),
// or at the console the end of an iteration ("12->").
constexpr const char* kGuiThinkingLine = "\n\\s*\\d+\\s+-?\\d+\\s+\\d+\\s+\\d+ ";
constexpr const char* kConsoleIteration = "\\d+->";

// Drives the engine into the state; returns the move it played first (the
// pondering state only), else "".
std::string Reach(EngineSession& engine, const Case& c) {
  const std::string thinking = c.gui ? kGuiThinkingLine : kConsoleIteration;
  if (c.gui) {
    engine.Send("xboard\nprotover 2\n");
    engine.WaitFor("feature done=1\n");
    engine.Send("new\npost\nhard\n");
  } else {
    engine.WaitFor("White\\(1\\): ");
  }
  engine.Send("mt " + std::to_string(c.threads) + "\n");
  switch (c.state) {
    case State::kIdle:
      if (c.gui) {
        engine.Send("ping 1\n");
        engine.WaitFor("pong 1\n");
      } else {
        engine.Send("sd 5\n");
        engine.WaitFor("White\\(1\\): ");
      }
      return "";
    case State::kThinking:
      engine.Send("st 3600\ngo\n");
      engine.WaitFor(thinking, 60);
      return "";
    case State::kPondering: {
      engine.Send("st 1\ngo\n");
      const std::string move = engine.WaitFor("\nmove (\\S+)\n", 60)[1];
      engine.WaitFor("Hint: \\S+\n", 60);
      engine.WaitFor(thinking, 60);
      return move;
    }
    case State::kAnalysing:
      engine.Send("analyze\n");
      engine.WaitFor(thinking, 60);
      return "";
  }
  return "";
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(" \n");
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The engine ended cleanly on the signal (on "quit" when `signal_number`
// is 0): status 0, the log ends with the line that names the signal, and the
// game record holds the moves played.
void ExpectCleanEnd(EngineSession& engine, const BlackBoxDir& dir, const Case& c, const std::string& first_move) {
  const int status = engine.WaitForExit(60);
  ASSERT_NE(status, -1) << "still running long after the signal";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << engine.Text();
  const std::string log = dir.Read("log.001");
  if (c.signal_number != 0) {
    const std::string last_line = std::string("ended by ") + SignalName(c.signal_number) + "\n";
    EXPECT_TRUE(log.size() >= last_line.size() &&
                log.compare(log.size() - last_line.size(), last_line.size(), last_line) == 0)
        << log.substr(log.size() > 300 ? log.size() - 300 : 0);
  }
  const std::string record = dir.Read("game.001");
  if (c.state == State::kThinking) {
    // Its own search played the best move found so far, and recorded it.
    const std::regex played(c.gui ? "\nmove (\\S+)\n" : "White\\(1\\): (\\S+) \n");
    std::smatch match;
    const std::string& output = engine.Text();
    ASSERT_TRUE(std::regex_search(output, match, played)) << output;
    ASSERT_EQ(record.size(), 10u) << record;
    EXPECT_EQ(Trimmed(record), match[1].str());
  } else if (c.state == State::kPondering) {
    ASSERT_GE(record.size(), 10u);
    EXPECT_EQ(Trimmed(record.substr(0, 10)), first_move);
  } else {
    EXPECT_EQ(record, "");
  }
}

TEST(SignalBlackBoxThreads, TerminationSignalsEndTheEngineCleanlyInEveryState) {
  const Case cases[] = {
      {SIGTERM, false, State::kIdle, 1},       {SIGTERM, false, State::kThinking, 1},
      {SIGTERM, false, State::kThinking, 8},   {SIGTERM, true, State::kThinking, 1},
      {SIGTERM, true, State::kPondering, 1},   {SIGTERM, true, State::kPondering, 8},
      {SIGTERM, true, State::kAnalysing, 1},   {SIGHUP, false, State::kIdle, 1},
      {SIGHUP, false, State::kThinking, 1},    {SIGHUP, false, State::kThinking, 8},
      {SIGHUP, true, State::kIdle, 8},         {SIGHUP, true, State::kPondering, 1},
      {SIGHUP, true, State::kPondering, 8},    {SIGHUP, false, State::kAnalysing, 8},
      {SIGINT, false, State::kIdle, 1},        {SIGINT, false, State::kThinking, 1},
      {SIGINT, false, State::kThinking, 8},    {SIGINT, false, State::kAnalysing, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(SignalName(c.signal_number)) + ", " + (c.gui ? "GUI" : "console") + ", " +
                 StateName(c.state) + ", " + std::to_string(c.threads) + " threads");
    BlackBoxDir dir;
    EngineSession engine(dir, c.gui);
    const std::string first_move = Reach(engine, c);
    engine.Signal(c.signal_number);
    ExpectCleanEnd(engine, dir, c, first_move);
  }
}

// In GUI mode Ctrl-C at the GUI's terminal reaches the engine too; it must
// go on (here answering a ping at once while it ponders), and SIGTERM still
// ends it cleanly.
TEST(SignalBlackBoxThreads, InterruptIsIgnoredInGuiMode) {
  const Case cases[] = {{SIGINT, true, State::kIdle, 1}, {SIGINT, true, State::kPondering, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(StateName(c.state));
    BlackBoxDir dir;
    EngineSession engine(dir, c.gui);
    const std::string first_move = Reach(engine, c);
    engine.Signal(SIGINT);
    engine.Send("ping 7\n");
    engine.WaitFor("pong 7\n");
    EXPECT_EQ(engine.WaitForExit(1), -1) << "ended by SIGINT in GUI mode";
    engine.Signal(SIGTERM);
    ExpectCleanEnd(engine, dir, Case{SIGTERM, c.gui, c.state, c.threads}, first_move);
  }
}

}  // namespace

// "quit" typed during a search at eight threads ends the engine the same way:
// the search stops (its own plays its best move), the helper threads are
// joined before the process ends (the thread checker reports a thread left
// running as a leak and fails the exit status), the files are complete.
TEST(SignalBlackBoxThreads, QuitDuringASearchEndsTheSameCleanWay) {
  const Case cases[] = {
      {0, true, State::kThinking, 8},
      {0, true, State::kPondering, 8},
      {0, true, State::kAnalysing, 8},
      {0, false, State::kAnalysing, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.gui ? "GUI, " : "console, ") + StateName(c.state));
    BlackBoxDir dir;
    EngineSession engine(dir, c.gui);
    const std::string first_move = Reach(engine, c);
    engine.Send("quit\n");
    ExpectCleanEnd(engine, dir, c, first_move);
  }
}
