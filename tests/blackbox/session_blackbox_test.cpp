// A person's console session and a GUI's start seen from outside: settings
// typed wrongly, files that cannot be written, a working directory that
// cannot be written, help found from anywhere, hints and tiny clocks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "blackbox_support.h"

namespace {

TEST(SessionBlackBox, SettingsTypedWronglyAreAnsweredWithTheirUsageAndChangeNothing) {
  BlackBoxDir dir;
  const std::string long_event(200, 'e');
  TolvarRun run = dir.Run("level -40 5 0\ntime 40 five\nst -1\nsd deep\nmt -2\n"
                          "pgn Event " + long_event + "\ntags\ninfo\nquit\n");
  EXPECT_NE(run.output.find("usage:  level <nmoves> <stime> <inc>\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("usage:  time [sd|<moves> <minutes>"), std::string::npos);
  EXPECT_NE(run.output.find("usage:  st <time>\n"), std::string::npos);
  EXPECT_NE(run.output.find("usage:  sd <depth>\n"), std::string::npos);
  EXPECT_NE(run.output.find("usage:  smpmt=<threads>\n"), std::string::npos);
  // A value over the tag's 127 characters is cut, not lost.
  EXPECT_NE(run.output.find("[Event \"" + long_event.substr(0, 127) + "\"]\n"), std::string::npos);
  // The control is still the start-up one.
  EXPECT_NE(run.output.find("60 moves/30 minutes 0 seconds primary time control\n"), std::string::npos);
  EXPECT_EQ(run.exit_code, 0);
}

TEST(SessionBlackBox, SavingToAFullDiskSaysSoAndNeverReportsSuccess) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run("sd 2\ne4\nsavegame /dev/full\nsavegame saved.pgn\nquit\n");
  EXPECT_NE(run.output.find("ERROR.  unable to write /dev/full: No space left on device\n"), std::string::npos)
      << run.output;
  // Only the save that worked is reported complete.
  EXPECT_EQ(CountOccurrences(run.output, "PGN save complete."), 1);
  EXPECT_NE(dir.Read("saved.pgn").find("1. e4 "), std::string::npos);
}

// The one folder no user, root included, can create files in.
constexpr const char* kUnwritableFolder = "/proc";

TEST(SessionBlackBox, AnUnwritableWorkingDirectoryMovesLogAndGameFilesToAPrivateFolder) {
  BlackBoxDir dir;
  std::filesystem::create_directory(dir.File("tmp"));
  TolvarRun run = dir.RunIn(kUnwritableFolder, "sd 2\ne4\nnew\ne4\nquit\n", {}, {{"TMPDIR", dir.File("tmp")}});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  const std::string said = "the working directory cannot be written: log and game files go to ";
  EXPECT_EQ(CountOccurrences(run.output, said), 1) << run.output;
  EXPECT_EQ(run.output.find("unable to open game history file"), std::string::npos);
  const size_t at = run.output.find(said);
  ASSERT_NE(at, std::string::npos);
  const size_t start = at + said.size();
  const std::string folder = run.output.substr(start, run.output.find('\n', start) - start);
  EXPECT_EQ(folder.rfind(dir.File("tmp") + "/tolvar-", 0), 0u) << folder;
  // Only the user may enter it; both games have their pair there.
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  for (const char* name : {"/log.001", "/game.001", "/log.002", "/game.002"})
    EXPECT_TRUE(std::filesystem::exists(folder + name)) << name;
  EXPECT_NE(dir.Read(folder.substr(dir.path().size() + 1) + "/game.001").find("e4"), std::string::npos);
}

TEST(SessionBlackBox, LogPathOnTheCommandLineInBothForms) {
  for (const bool one_word : {true, false}) {
    BlackBoxDir dir;
    std::filesystem::create_directory(dir.File("logs"));
    const std::vector<std::string> words =
        one_word ? std::vector<std::string>{"logpath=" + dir.File("logs")}
                 : std::vector<std::string>{"logpath", dir.File("logs")};
    TolvarRun run = dir.Run("quit\n", words);
    EXPECT_EQ(run.output.find("unknown command-line option"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("usage:"), std::string::npos) << run.output;
    EXPECT_TRUE(dir.Exists("logs/log.001")) << one_word;
    EXPECT_TRUE(dir.Exists("logs/game.001")) << one_word;
    EXPECT_FALSE(dir.Exists("log.001")) << one_word;
  }
}

TEST(SessionBlackBox, LogFilesThatCannotBeOpenedDuringAGameNeitherEndTheEngineNorLoseItsMoves) {
  // A log folder typed during the game that does not exist: "log on" keeps the
  // files in use; a new game goes on in them, its record started afresh.
  struct Case {
    const char* moves_after;
    const char* record_after;
  };
  const Case cases[] = {
      {"log on\nNf3\n", "       e4\n       e5\n      Nf3\n"},
      {"new\nforce\nd4\n", "       d4\n"},
  };
  for (const Case& c : cases) {
    BlackBoxDir dir;
    const std::string missing = dir.File("missing");
    TolvarRun run = dir.Run("xboard\nforce\ne4\ne5\nlogpath " + missing + "\n" + c.moves_after + "quit\n");
    EXPECT_EQ(CountOccurrences(run.output, "ERROR, unable to open game history file " + missing +
                                               "/game.002, still using ./game.001\n"),
              1)
        << run.output;
    EXPECT_EQ(run.output.find("exiting"), std::string::npos) << run.output;
    EXPECT_EQ(run.exit_code, 0) << c.moves_after;
    EXPECT_EQ(dir.Read("game.001"), c.record_after) << c.moves_after;
    EXPECT_FALSE(dir.Exists("missing")) << c.moves_after;
  }
}

TEST(SessionBlackBox, TheFilesAGameWritesAreIgnoredByGit) {
  if (std::system("git --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no git";
  BlackBoxDir dir;
  std::filesystem::copy_file(std::filesystem::path(TOLVAR_DATA_DIR) / ".." / ".." / ".gitignore", dir.File(".gitignore"));
  dir.Run("sd 2\ne4\nnew\ne4\nquit\n");
  ASSERT_TRUE(dir.Exists("game.002"));
  const std::string command = "cd '" + dir.path() + "' && git init -q . && git status --porcelain --untracked-files=all > status";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // Only the ignore file itself and the listing are new to git.
  EXPECT_EQ(dir.Read("status"), "?? .gitignore\n?? status\n");
}

TEST(SessionBlackBox, HintAlwaysAnswers) {
  BlackBoxDir dir;
  // Before the engine has moved there is no reply to expect; after its move
  // the hint is the reply its line expects, at the console and for a GUI.
  TolvarRun run = dir.Run("hint\nsd 4\ne4\nhint\nxboard\nhint\nnew\nhint\nquit\n");
  EXPECT_EQ(CountOccurrences(run.output, "no hint available.\n"), 1) << run.output;
  EXPECT_EQ(CountOccurrences(run.output, "Hint: "), 2) << run.output;
  EXPECT_NE(run.output.find("telluser no hint available\n"), std::string::npos) << run.output;
  const size_t at = run.output.find("Hint: ");
  ASSERT_NE(at, std::string::npos);
  // The hinted move is one White can play after the engine's reply: it reads
  // back as a move, not as an illegal one.
  const std::string move = run.output.substr(at + 6, run.output.find('\n', at) - at - 6);
  TolvarRun replay = dir.Run("sd 4\ne4\n" + move + "\nquit\n");
  EXPECT_EQ(replay.output.find("Illegal move"), std::string::npos) << move << "\n" << replay.output;
}

TEST(SessionBlackBox, AClockWithAFewCentisecondsLeftMovesAtOnce) {
  BlackBoxDir dir;
  // At the console: the clock set to nothing, the engine to move.
  TolvarRun console = dir.Run("clock 0\ngo\nquit\n");
  EXPECT_NE(console.output.find("no time left: moving at once.\n"), std::string::npos) << console.output;
  EXPECT_NE(console.output.find("White(1): "), std::string::npos);
  EXPECT_EQ(console.output.find("(no moves)"), std::string::npos);
  // Under an interface with one centisecond left, also as Black: a move,
  // answered before the ping that follows it.
  for (const char* moves : {"", "e4\n"}) {
    TolvarRun gui = dir.Run(std::string("xboard\nprotover 2\nnew\nlevel 0 1 0\n") + (*moves ? "force\n" : "") + moves +
                            "time 1\notime 6000\ngo\nping 1\nquit\n");
    const size_t move = gui.output.find("\nmove ");
    ASSERT_NE(move, std::string::npos) << gui.output;
    EXPECT_LT(move, gui.output.find("pong 1\n"));
    EXPECT_EQ(gui.output.find("Illegal"), std::string::npos) << gui.output;
  }
}

// The count of the whole search, every thread's nodes together, from the
// statistics line ("n=NNN") of each search.
std::vector<long long> SearchNodeCounts(const std::string& output) {
  std::vector<long long> counts;
  for (size_t at = output.find("  n="); at != std::string::npos; at = output.find("  n=", at + 4))
    counts.push_back(std::atoll(output.c_str() + at + 4));
  return counts;
}

TEST(SessionBlackBox, TheNodeLimitCountsTheWholeSearchAtEightThreads) {
  BlackBoxDir dir;
  constexpr long long kLimit = 400000;
  TolvarRun run = dir.Run("mt 8\nsn " + std::to_string(kLimit) + "\ngo\nquit\n");
  const std::vector<long long> counts = SearchNodeCounts(run.output);
  ASSERT_EQ(counts.size(), 1u) << run.output;
  EXPECT_GE(counts[0], kLimit);
  // Polls come by thread 0's share of what is left, so the search stops
  // close to the limit (the old count of one thread overshot by 70%).
  EXPECT_LT(counts[0], kLimit * 13 / 10) << run.output;
}

// Under ThreadSanitizer (the name holds "Threads"): commands that arrive
// while eight threads search as Black lower the move number for a moment,
// and thread 0 sums every thread's nodes for the node limit, while helpers
// read both. A race there ends the sanitized run with a non-zero code.
TEST(SessionBlackBox, ThreadsSearchWhileCommandsArriveAndNodesAreCounted) {
  BlackBoxDir dir;
  std::string input = "xboard\nprotover 2\nnew\nmt 8\npost\nsn 1500000\ne4\n";
  for (int i = 0; i < 20; i++) input += "otime 6000\n";
  input += "ping 1\n";
  TolvarRun run = dir.Run(input);
  EXPECT_EQ(run.exit_code, 0) << run.errors.substr(0, 2000);
  EXPECT_NE(run.output.find("\nmove "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("pong 1\n"), std::string::npos);
}

}  // namespace
