// Sessions with the real binary as a graphical interface drives it, one line
// at a time through a pipe, waiting for the engine's replies: thinking on the
// opponent's time with a hit (the ponder search's move is played without a
// new search and only the time after the hit is charged) and with a miss (the
// search stops, the opponent's move is played and searched), "?" and "."
// while the engine thinks, "ping" while it ponders and while it thinks, and
// a command refused while pondering that stops the ponder search and then
// runs. Lines arrive in bursts of one write; each is answered exactly once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>

#include "blackbox_support.h"
#include "engine_session.h"

namespace {

using Clock = std::chrono::steady_clock;

// The engine's move line, wherever the last match ended.
constexpr const char* kMoveLine = "(?:^|\n)move (\\S+)\n";

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

double Seconds(const std::string& text) { return std::atof(text.c_str()); }

// The game starts 1.e4 with the engine as Black; returns its reply after
// the hint of the move it ponders on has appeared.
std::string StartGame(EngineSession& engine, int seconds_per_move, std::string* hint) {
  engine.Send("xboard\nprotover 2\n");
  engine.WaitFor("feature done=1\n");
  engine.Send("new\npost\nst " + std::to_string(seconds_per_move) + "\ne4\n");
  const std::string reply = engine.WaitFor(kMoveLine)[1];
  *hint = engine.WaitFor("Hint: (\\S+)\n")[1];
  return reply;
}

TEST(PonderBlackBox, PonderHitPlaysThePonderSearchsMoveChargedFromTheHit) {
  BlackBoxDir dir;
  std::string hint;
  {
    EngineSession engine(dir);
    StartGame(engine, 1, &hint);
    // While pondering a ping is answered at once, "." gives one status line;
    // all of it in one burst, each answered once.
    engine.Send("ping 21\n.\nping 22\n");
    engine.WaitFor("pong 21\n", 10);
    engine.WaitFor("stat01: \\d+ \\d+ \\d+ \\d+ \\d+\n", 10);
    engine.WaitFor("pong 22\n", 10);
    // The ponder search has run well past the one second per move when the
    // predicted move arrives, with the clocks, in one burst.
    Pause(2500);
    engine.Send("time 30000\notim 30000\n" + hint + "\nping 23\n");
    engine.WaitFor(kMoveLine, 10);
    // While the engine is on move the ping waits for its move.
    EXPECT_EQ(CountOccurrences(engine.Matched(), "pong 23"), 0);
    engine.WaitFor("pong 23\n", 10);
    const std::string& out = engine.Text();
    EXPECT_EQ(CountOccurrences(out, "pong 21\n"), 1);
    EXPECT_EQ(CountOccurrences(out, "pong 22\n"), 1);
    EXPECT_EQ(CountOccurrences(out, "pong 23\n"), 1);
    EXPECT_EQ(CountOccurrences(out, "stat01:"), 1);
  }
  // The log tells the story: the ponder search goes on after the hit, no new
  // search begins, and the engine is charged only from the hit.
  const std::string log = dir.Read("log.001");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(log, match,
                                std::regex("White\\(2\\): " + hint + "\npredicted move made\\.\n"
                                           "((?:.*\n)*?)"
                                           "              time=([0-9.]+) (?:.*\n)*?"
                                           "              time used: +([0-9.]+)\n"
                                           "Black\\(2\\): (\\S+)\n"
                                           "              time used: +([0-9.]+)\n")))
      << log;
  const std::string between = match[1];
  EXPECT_EQ(between.find("depth   time  score   variation"), std::string::npos) << between;
  EXPECT_GE(Seconds(match[2]), 2.4);  // the whole search, ponder time included
  EXPECT_GE(Seconds(match[3]), 2.4);  // the opponent's time up to the hit
  EXPECT_LT(Seconds(match[5]), 1.0);  // the engine's, from the hit on
  // The move played is the one the ponder search ends with, recorded as the
  // game's fourth ply after the predicted move.
  const std::string record = dir.Read("game.001");
  ASSERT_GE(record.size(), 40u);
  EXPECT_EQ(record.substr(20, 10), std::string(9 - hint.size(), ' ') + hint + "\n");
  EXPECT_EQ(record.substr(30, 10), std::string(9 - match[4].length(), ' ') + std::string(match[4]) + "\n");
}

TEST(PonderBlackBox, PonderMissStopsTheSearchPlaysTheMoveAndSearchesAgain) {
  BlackBoxDir dir;
  std::string hint;
  std::string second_reply;
  {
    EngineSession engine(dir);
    StartGame(engine, 1, &hint);
    // A command refused while pondering stops the ponder search and runs
    // afterwards; then the engine ponders again on the same move.
    engine.Send("perft 1\n");
    engine.WaitFor("total moves=\\d+", 10);
    EXPECT_EQ(std::string(engine.WaitFor("Hint: (\\S+)\n", 10)[1]), hint);
    Pause(500);
    const std::string other = hint == "a3" ? "h3" : "a3";
    engine.Send("time 30000\notim 30000\n" + other + "\n");
    second_reply = engine.WaitFor(kMoveLine, 15)[1];
    engine.WaitFor("Hint: \\S+\n", 15);
    const std::string& out = engine.Text();
    EXPECT_EQ(CountOccurrences(out, "total moves="), 1);
    EXPECT_EQ(CountOccurrences(out, "command not legal now"), 0);
    EXPECT_EQ(CountOccurrences(out, "Illegal move"), 0) << out;
  }
  const std::string log = dir.Read("log.001");
  // The miss: no prediction, then a search of the engine's own.
  EXPECT_EQ(log.find("predicted move made"), std::string::npos);
  std::smatch match;
  ASSERT_TRUE(std::regex_search(log, match,
                                std::regex("White\\(2\\): (a3|h3)\n(?:.*\n)*?"
                                           "              depth   time  score   variation(?:.*\n)*?"
                                           "Black\\(2\\): (\\S+)\n")))
      << log;
  EXPECT_EQ(std::string(match[2]), second_reply);
  const std::string record = dir.Read("game.001");
  ASSERT_GE(record.size(), 40u);
  EXPECT_EQ(record.substr(20, 10), "       " + std::string(match[1]) + "\n");
}

TEST(PonderBlackBox, StatusAndMoveNowWhileTheEngineThinks) {
  BlackBoxDir dir;
  EngineSession engine(dir);
  engine.Send("xboard\nprotover 2\n");
  engine.WaitFor("feature done=1\n");
  engine.Send("new\npost\nst 60\ne4\n");
  // The first thinking line shows the search is under way.
  engine.WaitFor("\t ?\\d+ +-?\\d+ +\\d+ +\\d+ ");
  const auto asked = Clock::now();
  engine.Send(".\nping 31\n");
  const std::smatch status = engine.WaitFor("stat01: (\\d+) (\\d+) (\\d+) (\\d+) (\\d+)\n", 10);
  EXPECT_GT(std::stoll(status[2]), 0);               // nodes
  EXPECT_GE(std::stoi(status[3]), 1);                // depth
  EXPECT_LE(std::stoi(status[4]), std::stoi(status[5]));  // moves left of all root moves
  EXPECT_EQ(std::stoi(status[5]), 20);
  engine.Send("?\n");
  engine.WaitFor(kMoveLine, 10);
  // Far less than the minute the engine had.
  EXPECT_LT(Clock::now() - asked, std::chrono::seconds(10));
  EXPECT_EQ(CountOccurrences(engine.Matched(), "pong 31"), 0);
  engine.WaitFor("pong 31\n", 10);
}

}  // namespace
