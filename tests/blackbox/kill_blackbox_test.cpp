// Files that survive a kill. An engine killed (SIGKILL) at seeded moments
// while it writes "savepos", "savegame", "personality save" and "evaluation
// save" over and over, with two different texts in turn, leaves each target
// absent or holding one of the texts whole - never part of one - and a fresh
// engine reads it back. Killed while it plays game after game into the log
// and the game record, it leaves whole records, and the next start goes on
// with files of its own. And the other side: each of these files cut at
// seeded bytes is read whole or refused with a clear message, the state as
// it was.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "blackbox_support.h"
#include "test_support.h"

namespace {

// One kind of file written whole: the commands that write it (two versions,
// each to its own name), the name they give the file on disk, the line that
// shows a write has begun, and how a fresh engine reads it back.
struct Kind {
  const char* name;
  std::string (*round)(const std::string& first, const std::string& second);
  std::string (*file)(const std::string& name);
  const char* writing;
  std::string (*read_back)(const std::string& file);
  const char* refusal;
};

std::string SameName(const std::string& name) { return name; }
std::string CpfName(const std::string& name) { return name + ".cpf"; }

std::string PositionRound(const std::string& first, const std::string& second) {
  return "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3\nsavepos " + first +
         "\nsetboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq\nsavepos " + second + "\n";
}
std::string GameRound(const std::string& first, const std::string& second) {
  return "read one.pgn\nsavegame " + first + "\nread two.pgn\nsavegame " + second + "\n";
}
std::string PersonalityRound(const std::string& first, const std::string& second) {
  return "evaluation 1 100\npersonality save " + first + "\nevaluation 1 130\npersonality save " + second + "\n";
}
std::string TermsRound(const std::string& first, const std::string& second) {
  return "evaluation 1 100\nevaluation save " + first + "\nevaluation 1 130\nevaluation save " + second + "\n";
}

// Each read-back ends by showing the state it changes: the position, or the
// value of term 1 (100 unless a file set it).
std::string ReadPosition(const std::string& file) { return "input " + file + "\nsavepos\n"; }
std::string ReadGame(const std::string& file) { return "read " + file + "\nsavepos\n"; }
std::string ReadPersonality(const std::string& file) { return "personality load " + file + "\nevaluation list\n"; }
std::string ReadTerms(const std::string& file) { return "input " + file + "\nevaluation list\n"; }

const Kind kKinds[] = {
    {"savepos", PositionRound, SameName, "FEN save complete", ReadPosition, " is cut short (it does not end as written)"},
    {"savegame", GameRound, SameName, "PGN save complete", ReadGame, " is cut short (no result at its end)"},
    {"personality save", PersonalityRound, CpfName, "saving personality", ReadPersonality,
     " is cut short (its last line is unfinished)"},
    {"evaluation save", TermsRound, CpfName, "saving to file", ReadTerms, " is cut short (it does not end as written)"},
};

void WriteGames(const BlackBoxDir& dir) {
  // The first two games of the test collection, one to a file.
  const std::string games = ReadTestData("games.pgn");
  const size_t second = games.find("[Event ", 1);
  const size_t third = games.find("[Event ", second + 1);
  dir.Write("one.pgn", games.substr(0, second));
  dir.Write("two.pgn", games.substr(second, third - second));
}

// The whole texts a kind writes: two rounds, every save to a name of its own.
std::vector<std::string> WholeTexts(const Kind& kind) {
  BlackBoxDir dir;
  WriteGames(dir);
  dir.Run(kind.round("w1", "w2") + kind.round("w3", "w4"));
  std::vector<std::string> texts;
  for (const char* name : {"w1", "w2", "w3", "w4"}) texts.push_back(dir.Read(kind.file(name)));
  return texts;
}

int TermOneValue(const std::string& output) {
  std::smatch match;
  const std::regex term("\n  1  pawn value +(-?\\d+)\n");
  std::string last;
  for (std::sregex_iterator it(output.begin(), output.end(), term), end; it != end; ++it) last = (*it)[1];
  return last.empty() ? -1 : std::stoi(last);
}

std::string ShownPosition(const std::string& output) {
  std::smatch match;
  const std::regex position("setboard ([^\n]*)\nFEN save complete");
  std::string last;
  for (std::sregex_iterator it(output.begin(), output.end(), position), end; it != end; ++it) last = (*it)[1];
  return last;
}

// What the state shows once the read-back of `text` has run in a fresh engine.
std::string StateAfterReading(const Kind& kind, const std::string& text) {
  BlackBoxDir dir;
  dir.Write(kind.file("t"), text);
  const TolvarRun run = dir.Run(kind.read_back(kind.file("t")));
  const bool refused = run.output.find(kind.refusal) != std::string::npos;
  const bool position = kind.read_back == ReadPosition || kind.read_back == ReadGame;
  return std::string(refused ? "refused " : "read ") +
         (position ? ShownPosition(run.output) : std::to_string(TermOneValue(run.output)));
}

TEST(KillBlackBox, WholeFilesAreOldOrNewAfterAKillAtAnyMoment) {
  std::mt19937 random(24);
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const std::vector<std::string> whole = WholeTexts(kind);
    ASSERT_NE(whole[0], whole[1]);
    int found = 0;
    for (int moment = 0; moment < 4; moment++) {
      BlackBoxDir dir;
      WriteGames(dir);
      std::string input;
      for (int i = 0; i < 150; i++) input += kind.round("t", "t");
      EngineSession engine(dir, false);
      engine.Send(input);
      engine.WaitFor(kind.writing);
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
      engine.Signal(SIGKILL);
      ASSERT_NE(engine.WaitForExit(10), -1);
      if (!dir.Exists(kind.file("t"))) continue;
      found++;
      const std::string text = dir.Read(kind.file("t"));
      bool is_whole = false;
      for (const std::string& candidate : whole) is_whole = is_whole || text == candidate;
      ASSERT_TRUE(is_whole) << "moment " << moment << ", a text that was never written whole:\n" << text;
      // A fresh engine takes it.
      const std::string state = StateAfterReading(kind, text);
      EXPECT_EQ(state.rfind("read ", 0), 0u) << state;
    }
    EXPECT_GT(found, 0) << "no kill came after a file was written";
  }
}

// The reading side: a file of each kind cut at seeded bytes is refused with
// the message and nothing changed, or - where the cut left it in a form the
// writer could have left it whole (a savepos file without its "exit", a
// personality file cut at a line end) - read as far as it goes.
TEST(KillBlackBox, CutShortFilesAreRefusedOrReadWhole) {
  std::mt19937 random(2412);
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const std::string whole = WholeTexts(kind)[1];
    const std::string untouched = StateAfterReading(kind, "");
    const std::string complete = StateAfterReading(kind, whole);
    if (kind.read_back == ReadPosition)
      ASSERT_EQ(complete, "read r3k2r/8/8/8/8/8/8/R3K2R w KQkq");
    else if (kind.read_back == ReadGame)
      ASSERT_NE(complete, untouched);
    else
      ASSERT_EQ(complete, "read 130");
    std::vector<size_t> cuts = {1, whole.size() - 1};
    for (int i = 0; i < 6; i++) cuts.push_back(1 + random() % (whole.size() - 1));
    for (size_t cut : cuts) {
      const std::string text = whole.substr(0, cut);
      SCOPED_TRACE("cut at byte " + std::to_string(cut) + " of " + std::to_string(whole.size()));
      const std::string state = StateAfterReading(kind, text);
      if (state.rfind("refused ", 0) == 0) {
        EXPECT_EQ(state.substr(8), untouched.substr(5)) << "a refused file changed the state";
        continue;
      }
      // Read: only where the cut ends a line, and what it gives is right.
      if (kind.read_back == ReadPosition) {
        EXPECT_TRUE(text.back() == '\n' || (text.size() > 4 && text.substr(text.size() - 4) == "exit")) << text;
        EXPECT_EQ(state, complete);
      } else if (kind.read_back == ReadPersonality) {
        EXPECT_EQ(text.back(), '\n') << text;
      } else {
        // A game without its result and terms without their "exit" are refused.
        EXPECT_EQ(whole.substr(cut).find_first_not_of(" \n"), std::string::npos) << "read although cut: " << text;
        EXPECT_EQ(state, complete);
      }
    }
  }
}

// The log and the game record are written a piece at a time and cannot be
// put in place whole: killed while it plays game after game, the engine
// leaves every game record made of whole 10-byte records, and the next start
// takes a file pair of its own and leaves the old ones as they were.
TEST(KillBlackBox, GameFilesKeepWholeRecordsAndTheNextStartTakesNewOnes) {
  namespace fs = std::filesystem;
  std::mt19937 random(1124);
  const std::regex record("^ {0,8}[^ \n]{1,9}\n$");
  for (int moment = 0; moment < 4; moment++) {
    SCOPED_TRACE("moment " + std::to_string(moment));
    BlackBoxDir dir;
    WriteGames(dir);
    std::string input;
    for (int i = 0; i < 40; i++) input += "read one.pgn\nnew\nread two.pgn\nnew\n";
    EngineSession engine(dir, false);
    engine.Send(input);
    engine.WaitFor("NOTICE: ");
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
    engine.Signal(SIGKILL);
    ASSERT_NE(engine.WaitForExit(10), -1);

    std::map<std::string, std::string> before;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("game.", 0) == 0 || name.rfind("log.", 0) == 0) before[name] = dir.Read(name);
    }
    for (const auto& [name, text] : before) {
      if (name.rfind("game.", 0) != 0) continue;
      ASSERT_EQ(text.size() % 10, 0u) << name << " holds part of a record";
      for (size_t at = 0; at < text.size(); at += 10)
        ASSERT_TRUE(std::regex_match(text.substr(at, 10), record)) << name << " record " << at / 10;
    }

    const TolvarRun next = dir.Run("quit\n");
    EXPECT_EQ(next.exit_code, 0);
    EXPECT_EQ(next.output.find("ERROR"), std::string::npos) << next.output;
    std::vector<std::string> fresh;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("game.", 0) != 0 && name.rfind("log.", 0) != 0) continue;
      if (before.count(name) == 0) {
        fresh.push_back(name.substr(name.find('.')));
        continue;
      }
      EXPECT_EQ(dir.Read(name), before[name]) << name << " was changed by the next start";
    }
    // One new pair: log.N and game.N of a number no file had.
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(fresh[0], fresh[1]);
  }
}

}  // namespace
