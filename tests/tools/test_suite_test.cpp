// The test-suite runners in the process: the title and id banners, the
// solution list with its marks and its room, the verdicts of right, wrong,
// avoided and move-less positions, the summary's arithmetic, the EPD line
// splitter, the books set aside for a run, and a whole EPD file judged
// against a count of right first moves made apart from the runner.
#include "tools/suite_parts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/input.h"
#include "base/record_setup.h"
#include "board/san_write.h"
#include "commands/processor.h"
#include "control/iterate.h"
#include "control/solution.h"
#include "search/search_test_support.h"
#include "tools/epd_suite.h"

namespace {

const std::string kFrame(70, '=');

std::string WriteTempFile(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path) << text;
  return path;
}

class SuiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSearchTestEnvironment();
    SetSharedDefaults(shared);
    InitSearchTestEnvironment();
    shared->display_flags = 0;
    previous_pv = PvLine{};
    search_depth_limit = 0;
    exitcnt = 99;
    solution_count = 0;
    solution_avoid = 0;
  }
  void TearDown() override {
    search_depth_limit = 0;
    exitcnt = 99;
    solution_count = 0;
    solution_avoid = 0;
    previous_pv = PvLine{};
    SetSharedDefaults(shared);
    shared->display_flags = 0;
  }

  // Runs one line through the command processor; returns what it printed.
  static std::string Command(const std::string& line) {
    std::snprintf(command_line, kLineSize, "%s", line.c_str());
    ::testing::internal::CaptureStdout();
    ProcessCommand(RootRecord());
    return ::testing::internal::GetCapturedStdout();
  }

  // The solution words of `line` read in the position `fen`.
  static std::string ReadSolution(const std::string& fen, const std::string& line, int read_marks) {
    SetRootPosition(fen);
    token_count = SplitTokens(line.c_str(), token_args, " ;");
    solution_count = 0;
    solution_avoid = 0;
    ::testing::internal::CaptureStdout();
    ReadSolutionMoves(read_marks);
    return ::testing::internal::GetCapturedStdout();
  }
};

TEST_F(SuiteTest, TitleBannersFillTheFrameUpToTheWidthRule) {
  struct Case {
    std::string title_line;
    std::string shown;
  } cases[] = {
      {"title mates;in one", "! mates in one " + std::string(54, ' ') + "!"},
      // 66 columns of words: the frame is filled with one blank.
      {"title " + std::string(65, 'a'), "! " + std::string(65, 'a') + "  !"},
      // Words are taken until the width passes 65; the rest is lost.
      {"title aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd eeeeeeeeee ffffffffff gggggggggg",
       "! aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd eeeeeeeeee ffffffffff  !"},
      // The word that crosses 65 moves the closing mark right.
      {"title aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd eeeeeeeeee ffffffffffffffffffff gg",
       "! aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd eeeeeeeeee ffffffffffffffffffff !"},
  };
  for (const Case& c : cases) {
    const std::string path = WriteTempFile("suite_title.txt", c.title_line + "\n");
    const std::string out = Command("test " + path);
    EXPECT_EQ(out, "\n" + kFrame + "\n" + c.shown + "\n" + kFrame + "\n") << c.title_line;
  }
}

TEST_F(SuiteTest, SolutionMarksDecideForTheWholeList) {
  const std::string fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
  EXPECT_EQ(ReadSolution(fen, "solution e4 d4?", 1), "solution 1. e4  2. d4? \n");
  EXPECT_EQ(solution_avoid, 1);
  EXPECT_EQ(solution_count, 2);
  EXPECT_EQ(ReadSolution(fen, "solution e4? Nf3!", 1), "solution 1. e4? 2. Nf3  \n");
  EXPECT_EQ(solution_avoid, 0);
  // A move named twice is listed twice; EPD words keep their marks for the reader.
  EXPECT_EQ(ReadSolution(fen, "bm e4 e4 d4?", 0), "solution 1. e4  2. e4  3. d4  \n");
  EXPECT_EQ(solution_avoid, 0);
  // A checking move is shown as the writer writes it.
  EXPECT_EQ(ReadSolution("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", "solution Rd8", 1), "solution 1. Rd8#  \n");
}

TEST_F(SuiteTest, UnreadableWordsShowTheBoardAndTheListHasRoomForSixteen) {
  const std::string fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
  std::string out = ReadSolution(fen, "solution e5 Nf3", 1);
  EXPECT_EQ(out.rfind("solution Illegal move: e5\n", 0), 0u) << out;
  EXPECT_NE(out.find("a   b   c   d   e   f   g   h"), std::string::npos) << out;
  EXPECT_NE(out.find("1. Nf3  \n"), std::string::npos) << out;
  EXPECT_EQ(solution_count, 1);

  // Twenty moves: the first sixteen are listed, the rest refused by name.
  std::string line = "solution";
  const char* moves[] = {"a3", "a4", "b3", "b4", "c3", "c4", "d3", "d4", "e3", "e4",
                         "f3", "f4", "g3", "g4", "h3", "h4", "Na3", "Nc3", "Nf3", "Nh3"};
  for (const char* move : moves) line += std::string(" ") + move;
  out = ReadSolution(fen, line, 1);
  EXPECT_EQ(solution_count, kMaxSolutionMoves);
  EXPECT_NE(out.find("16. h4  "), std::string::npos) << out;
  for (const char* move : {"Na3", "Nc3", "Nf3", "Nh3"})
    EXPECT_NE(out.find(std::string("ERROR.  more than 16 solution moves, ") + move + " ignored.\n"),
              std::string::npos)
        << out;
  EXPECT_EQ(out.find("17."), std::string::npos) << out;
}

TEST_F(SuiteTest, VerdictsForRightAvoidedAndMovelessPositions) {
  search_depth_limit = 3;
  SuiteTotals totals;
  auto judge = [&](const std::string& fen, const std::string& line) {
    ReadSolution(fen, line, 1);
    ::testing::internal::CaptureStdout();
    SearchTestPosition(&totals);
    return ::testing::internal::GetCapturedStdout();
  };
  const std::string mate = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -";
  EXPECT_EQ(judge(mate, "solution Rd8#"), "----------------------> solution correct (1/1).\n");
  EXPECT_EQ(judge(mate, "solution Rd8?"), "----------------------> solution incorrect (1/2).\n");
  EXPECT_EQ(judge(mate, "solution Kf1?"), "----------------------> solution correct (2/3).\n");
  EXPECT_EQ(totals.depth_sum, 9.0f);
  const uint64_t nodes = totals.nodes;
  const int32_t time = totals.time;

  // Checkmated: one node, no iteration and no time are counted, and the
  // absent move is right only against a list of moves to avoid.
  const std::string mated = "7k/6Q1/6K1/8/8/8/8/8 b - -";
  EXPECT_EQ(judge(mated, "solution"), "----------------------> solution incorrect (2/4).\n");
  EXPECT_EQ(totals.nodes, nodes + 1);
  EXPECT_EQ(totals.depth_sum, 9.0f);
  EXPECT_EQ(totals.time, time);
  ReadSolution(mated, "solution", 1);
  solution_avoid = 1;
  ::testing::internal::CaptureStdout();
  SearchTestPosition(&totals);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "----------------------> solution correct (3/5).\n");
}

TEST_F(SuiteTest, SummaryArithmetic) {
  ::testing::internal::CaptureStdout();
  PrintTestSummary(SuiteTotals{});
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "nothing searched, no summary";

  // Under a centisecond in all: the rate is a hundred times the nodes, past
  // what 32 bits hold.
  SuiteTotals totals{2, 1, 50000000000ull, 11.0f, 0};
  ::testing::internal::CaptureStdout();
  PrintTestSummary(totals);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\n\n\ntest results summary:\n\n"
            "total positions searched..........           3\n"
            "number right......................           2\n"
            "number wrong......................           1\n"
            "percentage right..................          66\n"
            "percentage wrong..................          33\n"
            "total nodes searched.............. 50000000000\n"
            "average search depth..............         3.7\n"
            "nodes per second..................5000000000000\n"
            "total time........................        0.00\n");
  totals = SuiteTotals{1, 0, 1234, 7.0f, 6150};
  ::testing::internal::CaptureStdout();
  PrintTestSummary(totals);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("nodes per second..................          20\n"), std::string::npos) << out;
  EXPECT_NE(out.find("total time........................        1:01\n"), std::string::npos) << out;
}

TEST_F(SuiteTest, EpdLinesSplitByTextSearch) {
  struct Case {
    const char* line;
    bool operation;
    const char* position;
    const char* operations;
    bool id;
    const char* id_text;
  } cases[] = {
      {"8/8/8/8/8/8/8/K1k5 w - - bm Kb1; id \"t-1\";", true, "8/8/8/8/8/8/8/K1k5 w - -", "bm Kb1;", true, "t-1"},
      {"fen w - - bm e4; dm 2; id \"m 2\"; pv e4;", true, "fen w - -", "bm e4; dm 2;", true, "m 2"},
      {"fen w - - am e4 d4;", true, "fen w - -", "am e4 d4;", false, ""},
      // " am " behind " bm ": a best-move line whose words include "am".
      {"fen w - - bm e4 am d4;", true, "fen w - -", "bm e4 am d4;", false, ""},
      // An id in front of the operation cuts the position part.
      {"fen w - - id \"x\"; bm e4;", true, "fen w - -", "bm e4;", true, "x"},
      // At the start of the line, or without a quote behind it, the id is
      // empty; without a closing quote its text runs to the end of the line.
      {"id \"x\" fen w - - bm e4;", true, "", "bm e4;", true, ""},
      {"fen w - - bm e4; id \"open end", true, "fen w - -", "bm e4;", true, "open end"},
      {"fen w - - bm e4; id \"", true, "fen w - -", "bm e4;", true, ""},
      {"fen w - - bm e4; id x;", true, "fen w - -", "bm e4;", true, ""},
      // "id" inside a word or a quoted text is no id.
      {"fen w - - bm e4; c0 \"valid id\"; acid 1;", true, "fen w - -", "bm e4; c0 \"valid id\"; acid 1;", false, ""},
      {"", false, "", "", false, ""},
      {"end", false, "", "", false, ""},
  };
  for (const Case& c : cases) {
    const EpdLineParts parts = SplitEpdLine(c.line);
    const std::string line = c.line;
    EXPECT_EQ(parts.has_operation, c.operation) << c.line;
    if (!parts.has_operation) continue;
    EXPECT_EQ(line.substr(0, parts.position_end), c.position) << c.line;
    EXPECT_EQ(line.substr(parts.operation_begin, parts.operation_end - parts.operation_begin), c.operations)
        << c.line;
    EXPECT_EQ(parts.has_id, c.id) << c.line;
    EXPECT_EQ(line.substr(parts.id_begin, parts.id_end - parts.id_begin), c.id_text) << c.line;
  }
}

TEST_F(SuiteTest, EpdRunnerReportsBadLinesAndJudgesMovesToAvoid) {
  search_depth_limit = 2;
  const std::string id66(66, 'i');
  const std::string file =
      "\n"
      "end\n"
      "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - am Rd8#; id \"" + id66 + "\";\n"
      "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - am Kf1 Rd8!;\n"
      "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - am Rd8#; id \"open end\n";
  const std::string out = Command("test " + WriteTempFile("suite_am.epd", file));
  const std::string expected =
      "\n"
      "Error am/bm field missing, input string follows\n\n"
      "Error am/bm field missing, input string follows\nend\n" +
      kFrame + "\n! " + id66 + " !\n" + kFrame + "\n" +
      "solution 1. Rd8#? \n"
      "----------------------> solution incorrect (0/1).\n"
      "solution 1. Kf1? 2. Rd8#? \n"
      "----------------------> solution incorrect (0/2).\n";
  EXPECT_EQ(out.substr(0, expected.size()), expected) << out;
  EXPECT_NE(out.find(kFrame + "\n! open end " + std::string(58, ' ') + "!\n" + kFrame + "\nsolution 1. Rd8#? \n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("total positions searched..........           3\n"), std::string::npos) << out;
  EXPECT_EQ(exitcnt, 99);
}

TEST_F(SuiteTest, OwnFormatLinesCommandsEndAndExitCount) {
  // exitcnt 1: every position ends after its first right iteration.
  const std::string file =
      "# title is only in this comment\n"
      "sd 6\n"
      "setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -\n"
      "solution Rd8\n"
      "end\n"
      "solution Kf1\n";
  const std::string out = Command("test " + WriteTempFile("suite_own.txt", file) + " 1");
  EXPECT_NE(out.find("solution 1. Rd8#  \n----------------------> solution correct (1/1).\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("total positions searched..........           1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("average search depth..............         1.0\n"), std::string::npos) << out;
  EXPECT_EQ(exitcnt, 99);
  EXPECT_EQ(search_depth_limit, 6) << "the file's settings stay";
  EXPECT_EQ(previous_pv.depth, 0);

  EXPECT_EQ(Command("test"), "usage:  test <filename> [exitcnt]\n");
  EXPECT_EQ(Command("test /nonexistent/suite.txt 5"), "file /nonexistent/suite.txt does not exist.\n");
  EXPECT_EQ(exitcnt, 99);
  EXPECT_EQ(Command("test " + WriteTempFile("suite_empty.epd", "")), "\n") << "an empty file is EPD";
  shared->pondering = 1;
  snprintf(command_line, kLineSize, "test x.epd");
  EXPECT_EQ(ProcessCommand(RootRecord()), CommandBusy);
  shared->pondering = 0;
}

// book.bin and the start book are closed by a run and stay so, and "new" in
// the file selects no start book meanwhile; the other start book comes back.
TEST_F(SuiteTest, BooksAreOutOfUseDuringTheRunAndClosedAfterIt) {
  const std::string file =
      "title books\n"
      "new\n"
      "sd 1\n"
      "solution e4\n";
  const std::string path = WriteTempFile("suite_books.txt", file);
  for (bool computer_start : {false, true}) {
    SCOPED_TRACE(computer_start ? "bookc.bin is the start book" : "books.bin is the start book");
    FILE* books = std::tmpfile();
    FILE* bookc = std::tmpfile();
    book_file = std::tmpfile();
    books_file = books;
    bookc_file = bookc;
    start_book_file = computer_start ? bookc : books;
    Command("test " + path);
    EXPECT_EQ(book_file, nullptr);
    EXPECT_EQ(start_book_file, nullptr);
    FILE* left = computer_start ? books : bookc;
    EXPECT_EQ(books_file, computer_start ? books : nullptr);
    EXPECT_EQ(bookc_file, computer_start ? nullptr : bookc);
    // The one left is still open: it takes a write.
    EXPECT_EQ(std::fputs("x", left), 1);
    book_file = books_file = bookc_file = start_book_file = nullptr;
    std::fclose(left);
  }
}

std::string WithoutCheckMark(std::string text) {
  while (!text.empty() && (text.back() == '+' || text.back() == '#')) text.pop_back();
  return text;
}

int Occurrences(const std::string& text, const std::string& needle) {
  int count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) count++;
  return count;
}

// Every line's first move as the search finds it, matched by its text against
// the "bm" words: a count of right answers that shares nothing with the
// runner's reading of the file or its judging.
int CountRightFirstMoves(const std::string& path) {
  std::ifstream in(path);
  int right = 0;
  for (std::string line; std::getline(in, line);) {
    const size_t bm = line.find(" bm ");
    const size_t end = line.find(';', bm);
    SetRootPosition(line.substr(0, bm));
    WipeHashTables();
    previous_pv = PvLine{};
    shared->thinking = 1;
    ::testing::internal::CaptureStdout();
    IterativeDeepening(game_wtm, SearchNormal, 0);
    ::testing::internal::GetCapturedStdout();
    shared->thinking = 0;
    const std::string chosen = WithoutCheckMark(MoveToSan(RootRecord(), 0, game_wtm, RootRecord()->pv[1].path[1]));
    std::istringstream words(line.substr(bm + 4, end - bm - 4));
    for (std::string word; words >> word;) {
      if (WithoutCheckMark(word) == chosen) right++;
    }
  }
  return right;
}

TEST_F(SuiteTest, EpdSummaryAgreesWithAnIndependentCount) {
  search_depth_limit = RunningSanitized() ? 3 : 5;
  for (const char* name : {"tactics.epd", "mates.epd"}) {
    const std::string path = TestDataPath(name);
    const std::string out = Command("test " + path);
    const int right = CountRightFirstMoves(path);
    char expected[128];
    std::snprintf(expected, sizeof expected, "number right......................%12d\n", right);
    EXPECT_NE(out.find(expected), std::string::npos) << name << " " << right << "\n" << out.substr(out.size() - 600);
    EXPECT_EQ(Occurrences(out, "solution correct"), right) << name;
  }
}

}  // namespace
