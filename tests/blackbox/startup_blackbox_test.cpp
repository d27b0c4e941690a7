// Start-up order, the two passes over command-line words and tolvar.rc, the
// environment paths, exit codes and the numbering of the log and game files,
// seen from outside the running program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "blackbox_support.h"

namespace {

// Expected text when neither book file can be opened under the default path. Tests also use its
// position as the divide between the first and second pass: output before it belongs to pass 1,
// output after it to pass 2.
const std::string kBookMessages =
    "unable to open book file [./book.bin].\n"
    "book is disabled\n"
    "unable to open book file [./books.bin].\n";
// Compared exactly, in the console output and in the log, so a change to the engine's version line
// has to be repeated here.
const std::string kBanner = "\nTolvar v22.1 VQ (1 cpus)\n\n";

// Position of `needle` in `text`; fails the test when it is missing.
size_t At(const std::string& text, const std::string& needle) {
  size_t at = text.find(needle);
  // A non-fatal check, because gtest's ASSERT macros need a function returning void. On a miss
  // npos goes back to the caller, and as the largest size_t it can satisfy a later EXPECT_GT; the
  // test has already failed by then.
  EXPECT_NE(at, std::string::npos) << "missing: " << needle << "\nin:\n" << text;
  return at;
}

TEST(StartupBlackBox, PlainStartPrintsBookMessagesBannerAndPrompt) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run("");
  // rfind with position 0 tests for a prefix. This looks at the raw output, because the exact
  // comparison that follows begins at the book messages.
  EXPECT_EQ(run.output.rfind("\nInitializing multiple threads.\n", 0), 0u) << run.output;
  EXPECT_EQ(WithoutThreadDiscovery(run.output), kBookMessages + kBanner + "White(1): ");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(dir.Exists("log.001"));
  EXPECT_TRUE(dir.Exists("game.001"));
  // End of input is logged as an empty line before "end" runs.
  EXPECT_EQ(dir.Read("log.001"), kBanner + "White(1): \n");
}

TEST(StartupBlackBox, FeatureDoneZeroComesFirstForTheGui) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::pair<std::string, std::string>> environment;
    bool announced;
  };
  // The variable counts by being set, even to an empty value. The word must match in case, and
  // "xboard" after "perft=1" no longer brings the announcement first.
  const Case cases[] = {
      {{}, {{"TOLVAR_XBOARD", ""}}, true},
      {{}, {{"TOLVAR_XBOARD", "1"}}, true},
      {{"xboard"}, {}, true},
      {{"perft=1", "xboard"}, {}, false},
      {{"Xboard"}, {}, false},
      {{}, {}, false},
  };
  for (const Case& c : cases) {
    BlackBoxDir dir;
    TolvarRun run = dir.Run("", c.words, c.environment);
    EXPECT_EQ(WithoutThreadDiscovery(run.output).rfind("feature done=0\n", 0) == 0, c.announced) << run.output;
    // An unannounced case only rules out the leading position; the line may still appear later,
    // but not twice.
    EXPECT_LE(CountOccurrences(run.output, "feature done=0"), 1);
  }
}

TEST(StartupBlackBox, CommandLineWordsRunInTheirPasses) {
  BlackBoxDir dir;
  // xpathq: pass 1 only; xlogq: both passes; zzz and C: pass 2; c: never.
  TolvarRun run = dir.Run("", {"xpathq", "xlogq", "zzz", "c", "C", "perft=2"});
  const std::string& out = run.output;
  // The quotes are part of the match, so a search for "c" cannot hit inside another word or match
  // "C".
  auto error = [](const std::string& word) { return "ERROR \"" + word + "\" is unknown command-line option\n"; };
  EXPECT_EQ(CountOccurrences(out, error("xpathq")), 1);
  EXPECT_EQ(CountOccurrences(out, error("xlogq")), 2);
  EXPECT_EQ(CountOccurrences(out, error("zzz")), 1);
  EXPECT_EQ(CountOccurrences(out, error("C")), 1);
  EXPECT_EQ(CountOccurrences(out, "\"c\""), 0);
  size_t books = At(out, kBookMessages);
  size_t banner = At(out, kBanner);
  EXPECT_LT(At(out, error("xpathq")), books);
  EXPECT_LT(At(out, error("xlogq")), books);
  // At finds the first report and rfind the last. With the count of two, this puts one report on
  // each side of the book messages.
  EXPECT_GT(out.rfind(error("xlogq")), books);
  EXPECT_GT(At(out, error("zzz")), books);
  EXPECT_LT(At(out, error("zzz")), At(out, error("C")));
  // A command word runs after start-up initialisation, before the banner.
  size_t perft = At(out, "total moves=400  time=");
  EXPECT_GT(perft, books);
  EXPECT_LT(perft, banner);
  EXPECT_EQ(run.exit_code, 0);
}

TEST(StartupBlackBox, StartupFileRunsPathLinesFirstAndTheRestAfter) {
  BlackBoxDir dir;
  // The last line has no newline: it still runs, on its own.
  dir.Write("tolvar.rc", "xpathline\nzzzline\r\nperft 1\ne4\n\n# comment\nperft 2");
  TolvarRun run = dir.Run("perft 1\n");
  const std::string& out = run.output;
  auto error = [](const std::string& line) { return "ERROR \"" + line + "\" is unknown rc-file option\n"; };
  size_t books = At(out, kBookMessages);
  size_t banner = At(out, kBanner);
  EXPECT_EQ(CountOccurrences(out, error("xpathline")), 1);
  EXPECT_LT(At(out, error("xpathline")), books);
  // The carriage return reads as a blank.
  EXPECT_GT(At(out, error("zzzline ")), books);
  EXPECT_LT(At(out, error("e4")), banner);
  // The starting position has 20 legal moves, and 20 * 20 = 400 two-move sequences, so the total
  // tells which perft ran. The blanks after the number keep 20 from matching a longer figure.
  EXPECT_LT(At(out, "total moves=20  time="), banner);
  EXPECT_LT(At(out, "total moves=400  time="), banner);
  // The standard input's own line after the banner is not glued to the rc tail.
  EXPECT_GT(out.rfind("total moves=20  time="), banner);
  // One count comes from the startup file and one from the standard input.
  EXPECT_EQ(CountOccurrences(out, "total moves=20  time="), 2);
  // The three are xpathline, zzzline and e4: the empty line and the # line raise no error, and
  // neither do the perft lines.
  EXPECT_EQ(CountOccurrences(out, "ERROR \""), 3) << out;
  EXPECT_EQ(run.exit_code, 0);
}

TEST(StartupBlackBox, StartupFileIsTakenFromTheRcPath) {
  BlackBoxDir dir;
  std::filesystem::create_directory(dir.File("rc"));
  // The two files ask for different depths, so a total of 20 shows this one was read and a total
  // of 400 would betray the other.
  dir.Write("rc/tolvar.rc", "perft 1\n");
  dir.Write("tolvar.rc", "perft 2\n");
  TolvarRun run = dir.Run("", {}, {{"TOLVAR_RC_PATH", dir.File("rc")}});
  EXPECT_EQ(CountOccurrences(run.output, "total moves=20  time="), 1);
  EXPECT_EQ(CountOccurrences(run.output, "total moves=400"), 0);
}

TEST(StartupBlackBox, EnvironmentPathsSteerBooksAndLogs) {
  BlackBoxDir dir;
  // The log folder has to exist beforehand, since a game file that cannot be created ends the
  // start with code 1. The book folder may be missing, as that only disables the book.
  std::filesystem::create_directory(dir.File("logs"));
  TolvarRun run = dir.Run("", {}, {{"TOLVAR_BOOK_PATH", "/nonexistent/books"}, {"TOLVAR_LOG_PATH", dir.File("logs")}});
  EXPECT_NE(run.output.find("unable to open book file [/nonexistent/books/book.bin].\nbook is disabled\n"
                            "unable to open book file [/nonexistent/books/books.bin].\n"),
            std::string::npos);
  EXPECT_TRUE(dir.Exists("logs/log.001"));
  EXPECT_TRUE(dir.Exists("logs/game.001"));
  EXPECT_FALSE(dir.Exists("log.001"));
}

TEST(StartupBlackBox, OverLongPathVariableIsRefusedAndTheDefaultKept) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run("", {}, {{"TOLVAR_BOOK_PATH", std::string(200, 'x')}});
  EXPECT_NE(run.output.find("ERROR.  TOLVAR_BOOK_PATH is longer than 127 characters, ignored.\n"), std::string::npos);
  // The default path appears here, so the long value is dropped whole and not cut to 127
  // characters.
  EXPECT_NE(run.output.find("[./book.bin]"), std::string::npos);
  EXPECT_EQ(run.exit_code, 0);
}

TEST(StartupBlackBox, GameFileThatCannotBeCreatedEndsWithCodeOne) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run("perft 1\n", {}, {{"TOLVAR_LOG_PATH", dir.File("missing")}});
  EXPECT_NE(run.output.find("ERROR, unable to open game history file, exiting\n"), std::string::npos);
  // The engine ends before it reads its input, so the perft waiting there never runs.
  EXPECT_EQ(run.output.find("total moves"), std::string::npos);
  EXPECT_EQ(run.exit_code, 1);
}

TEST(StartupBlackBox, ExitCodeIsZeroAtQuitEndAndEndOfInput) {
  // The perft after "quit", "end" and "q" would show a total if reading went on. The last input
  // has no newline and must still run before the end of input stops the engine.
  const char* inputs[] = {"quit\nperft 1\n", "end\nperft 1\n", "q\nperft 1\n", "en\n", "", "perft 1"};
  for (const char* input : inputs) {
    BlackBoxDir dir;
    TolvarRun run = dir.Run(input);
    EXPECT_EQ(run.exit_code, 0) << input;
    bool counts = std::string(input) == "perft 1";
    EXPECT_EQ(run.output.find("total moves") != std::string::npos, counts) << input;
    EXPECT_TRUE(run.errors.empty()) << run.errors;
  }
}

TEST(StartupBlackBox, LogNumberingSkipsEveryExistingLogOrGameFile) {
  BlackBoxDir dir;
  dir.Write("log.001", "old log\n");
  dir.Write("game.002", "old game\n");
  dir.Write("log.004", "old log four\n");
  dir.Run("quit\n");
  // Numbers 1 and 2 are each taken by one file of the pair, so 3 is the first with both free. The
  // second run finds 3 used and log.004 present, and takes 5.
  EXPECT_TRUE(dir.Exists("log.003"));
  EXPECT_TRUE(dir.Exists("game.003"));
  dir.Run("quit\n");
  EXPECT_TRUE(dir.Exists("log.005"));
  EXPECT_TRUE(dir.Exists("game.005"));
  EXPECT_EQ(dir.Read("log.001"), "old log\n");
  EXPECT_EQ(dir.Read("game.002"), "old game\n");
  EXPECT_EQ(dir.Read("log.004"), "old log four\n");
  // The name game.004 was free, but log and game file share one number, so it must stay unused.
  EXPECT_FALSE(dir.Exists("game.004"));
}

TEST(StartupBlackBox, LogHoldsEveryLineReadAndAlwaysShownMessages) {
  BlackBoxDir dir;
  dir.Run("perft 1\nnosuchcommand\nquit\n");
  std::string log = dir.Read("log.001");
  EXPECT_NE(log.find("White(1): perft 1\n"), std::string::npos);
  // The prompt still reads White(1) because a refused line does not advance the game.
  EXPECT_NE(log.find("White(1): nosuchcommand\nIllegal move (unrecognizable): nosuchcommand\n"), std::string::npos);
  EXPECT_NE(log.find("White(1): quit\n"), std::string::npos);
  // perft's count is a plain console line, never logged.
  EXPECT_EQ(log.find("total moves"), std::string::npos);
}

}  // namespace
