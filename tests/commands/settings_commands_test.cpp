// Personality files (saved and loaded back, self-loading refused), the
// evaluation term listing, changes and file, skill, draw score and the four
// directory settings.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/input.h"
#include "command_fixture.h"
#include "commands/processor.h"
#include "commands/settings_commands.h"
#include "eval/term_edit.h"
#include "eval/terms.h"
#include "records/globals.h"
#include "records/shared.h"
#include "search/settings.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;


// The stream buffer is copied whole, line breaks included. A file that cannot be opened yields an
// empty string, so a missing save shows up as a failed text comparison and not as an error here.
std::string ReadFile(const fs::path& name) {
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every value of every term row, in row order.
std::vector<int32_t> AllTermValues() {
  // The values are flattened with no row markers, so the result can be read back only by a walk
  // that skips the same null rows and uses the same TermValueCount, as RestoreTerms does.
  std::vector<int32_t> values;
  for (int row = 0; row < kEvalTermRows; row++) {
    const EvalTerm& term = eval_terms[row];
    if (term.values == nullptr) continue;
    const int count = TermValueCount(row);
    values.insert(values.end(), term.values, term.values + count);
  }
  return values;
}

// The first entry with this name decides. An unknown name and an entry with a null handler both
// give false, which lets a test skip checks that depend on that command.
bool HandlerConnected(const char* name) {
  const CommandEntry* chain = CommandChain();
  for (int i = 0; i < CommandChainLength(); i++)
    if (std::strcmp(chain[i].name, name) == 0) return chain[i].handler != nullptr;
  return false;
}

// Each test runs inside its own empty directory, so relative file names in commands land there.
// SetUp records the evaluation terms, the search settings and the working directory, and TearDown
// puts them back, since the commands under test change globals that outlive a test.
class SettingsCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    InitTestEnvironment();
    shared->display_flags = 0xcff;
    dir_ = fs::path(testing::TempDir()) /
           ("tolvar_settings_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Files left by an interrupted run are removed first. Otherwise an old save could satisfy an
    // existence check.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    saved_cwd_ = fs::current_path();
    fs::current_path(dir_);
    saved_terms_ = AllTermValues();
    // The order matters: TearDown restores by index, and the load test reads index 0 as
    // extension_check and index 3 as null_min.
    saved_search_ = {extension_check, extension_onerep, extension_mate, null_min, null_max, reduce_value};
    std::strcpy(perspath, ".");
  }
  void TearDown() override {
    // Leave the directory before deleting it, because some platforms refuse to remove the current
    // working directory.
    fs::current_path(saved_cwd_);
    fs::remove_all(dir_);
    RestoreTerms(saved_terms_);
    extension_check = saved_search_[0];
    extension_onerep = saved_search_[1];
    extension_mate = saved_search_[2];
    null_min = saved_search_[3];
    null_max = saved_search_[4];
    reduce_value = saved_search_[5];
    // The skill command refuses a change once skill has moved away from 100, so a leftover value
    // would make later tests fail.
    skill = 100;
    drawscore = 1;
    // Either flag left set would make evaluation changes and personality loads answer CommandBusy
    // in the next test.
    shared->thinking = 0;
    shared->pondering = 0;
    std::strcpy(perspath, ".");
    std::strcpy(bookpath, ".");
    std::strcpy(tbpath, "./TB");
  }

  // Expects a vector made by AllTermValues from the same table. The index runs on across rows and
  // is not checked against the size of the vector.
  static void RestoreTerms(const std::vector<int32_t>& values) {
    size_t at = 0;
    for (int row = 0; row < kEvalTermRows; row++) {
      const EvalTerm& term = eval_terms[row];
      if (term.values == nullptr) continue;
      for (int i = 0; i < TermValueCount(row); i++) term.values[i] = values[at++];
    }
    // The loop writes straight into the term storage, bypassing the evaluation command, so tables
    // computed from the terms have to be rebuilt here.
    RebuildDerivedEvalTables();
  }

  fs::path dir_;
  fs::path saved_cwd_;
  std::vector<int32_t> saved_terms_;
  std::vector<int32_t> saved_search_;
};

TEST_F(SettingsCommandTest, PersonalitySaveWritesTheSettingsAndEveryTerm) {
  // The bare name gains the perspath prefix and the .cpf ending: "." and "test" become
  // "./test.cpf".
  EXPECT_EQ(RunLine("personality save test"), "saving personality to file \"./test.cpf\"\n");
  const std::string text = ReadFile(dir_ / "test.cpf");
  // Calling rfind with position 0 can match only at the start, so a result of 0 means the text
  // begins with this block. The last line also shows the layout of a single-value term.
  EXPECT_EQ(text.rfind(
                "# Tolvar v22.1 VQ personality file\n"
                "skill                 100\n"
                "extension/onerep      0.75\n"
                "extension/check       1.00\n"
                "extension/mate        0.75\n"
                "selective             2 3\n"
                "evaluation   1     100  -> " +
                    std::string(eval_terms[1].name) + "\n",
                0),
            0u)
      << text;
  // A board is written rank 8 first.
  const EvalTerm& board = eval_terms[19];
  std::string expected = "evaluation  19 ";
  // Squares are stored as rank * 8 + file, so the first number written is index 56 and the last is
  // index 7.
  for (int rank = 7; rank >= 0; rank--)
    for (int file = 0; file < 8; file++) expected += std::to_string(board.values[rank * 8 + file]) + " ";
  expected += "  -> " + std::string(board.name) + "\n";
  EXPECT_NE(text.find(expected), std::string::npos);
  // One line per row with values, none for sections.
  int rows = 0;
  // Rows without values are section headings. They get no line in the file and are left out of the
  // count.
  for (int row = 0; row < kEvalTermRows; row++) rows += eval_terms[row].values != nullptr && eval_terms[row].name != nullptr;
  int lines = 0;
  // The leading newline ties the match to the start of a line. The first evaluation line is found
  // too, because the settings lines stand before it.
  for (size_t at = text.find("\nevaluation "); at != std::string::npos; at = text.find("\nevaluation ", at + 1)) lines++;
  EXPECT_EQ(lines, rows);
  EXPECT_EQ(text.find("------"), std::string::npos);
}

TEST_F(SettingsCommandTest, PersonalityFileNames) {
  fs::create_directories(dir_ / "dir");
  // An ending that is already there is not doubled.
  EXPECT_EQ(RunLine("personality save my.cpf"), "saving personality to file \"./my.cpf\"\n");
  // A name containing a slash is used as it stands, without perspath in front: "dir/x" becomes
  // "dir/x.cpf", not "./dir/x.cpf".
  EXPECT_EQ(RunLine("personality save dir/x"), "saving personality to file \"dir/x.cpf\"\n");
  EXPECT_TRUE(fs::exists(dir_ / "my.cpf"));
  EXPECT_TRUE(fs::exists(dir_ / "dir" / "x.cpf"));
  // The error repeats the name as typed, without the added ending.
  EXPECT_EQ(RunLine("personality save no/such/dir/x"),
            "ERROR.  Unable to open personality file no/such/dir/x for writing\n");
  std::strcpy(perspath, "dir");
  EXPECT_EQ(RunLine("personality save y"), "saving personality to file \"dir/y.cpf\"\n");
  // Loading appends nothing: the missing file is reported by the Loading line only.
  EXPECT_EQ(RunLine("personality load y"), "Loading personality file dir/y\n");
  // A missing or unknown subcommand is silently ignored, while a known one without a file name
  // gets the usage line.
  EXPECT_EQ(RunLine("personality"), "");
  EXPECT_EQ(RunLine("personality keep x"), "");
  EXPECT_EQ(RunLine("personality save"), "usage:  personality load|save <filename>\n");
}

TEST_F(SettingsCommandTest, ASavedPersonalityLoadsBackTheSameSettingsAndTerms) {
  RunLine("evaluation 1 120");
  RunLine("evaluation 13 1 2 3 4 5 6 7 8 9");
  std::string board_line = "evaluation 19";
  // The 64 values run from -20 to 43 and are all different, so a swapped rank or file in saving or
  // loading cannot go unnoticed.
  for (int i = 0; i < 64; i++) board_line.append(" ").append(std::to_string(i - 20));
  RunLine(board_line);
  const std::vector<int32_t> changed = AllTermValues();
  RunLine("personality save mine");
  // The terms go back to their starting values, and the assertion below proves they differ, so a
  // later match can come only from the load.
  RestoreTerms(saved_terms_);
  ASSERT_NE(AllTermValues(), changed);

  // Both settings are moved off their saved values so that the load has something to put back.
  extension_check = 0;
  null_min = 4;
  const std::string out = RunLine("personality load mine.cpf");
  EXPECT_EQ(out.rfind("Loading personality file ./mine.cpf\nskill level set to 100%\n", 0), 0u) << out;
  // The term confirmations are kept quiet while loading.
  EXPECT_EQ(out.find("old:"), std::string::npos);
  EXPECT_EQ(AllTermValues(), changed);
  EXPECT_EQ(eval_terms[19].values[56], -20);  // a8 came first
  EXPECT_EQ(eval_terms[19].values[7], 43);    // h1 came last
  // The loading state must end at zero, or later evaluation commands would stay quiet as they do
  // inside a file.
  EXPECT_EQ(loading_personality, 0);
  // The extension and selective lines of the file take effect only through these two commands.
  // Without both handlers the restored values cannot be expected.
  if (HandlerConnected("extensions") && HandlerConnected("selective")) {
    EXPECT_EQ(extension_check, saved_search_[0]);
    EXPECT_EQ(null_min, saved_search_[3]);
  }
}

TEST_F(SettingsCommandTest, APersonalityThatLoadsItselfIsStopped) {
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the command reads it.
  std::ofstream(dir_ / "self.cpf") << "drawscore 7\npersonality load ./self.cpf\n";
  const std::string out = RunLine("personality load self.cpf");
  // The draw score line appears once: the second attempt prints its Loading line and is then
  // refused before the file's commands run again.
  EXPECT_EQ(out,
            "Loading personality file ./self.cpf\ndraw score set to    0.07 pawns.\n"
            "Loading personality file ./self.cpf\n"
            "ERROR.  personality file ./self.cpf loads itself, not loaded again.\n");
  std::ofstream(dir_ / "a.cpf") << "personality load b.cpf\n";
  std::ofstream(dir_ / "b.cpf") << "personality load a.cpf\n";
  // The ring is found through an intermediate file as well, so the check has to cover the files
  // still being loaded and not just the current one.
  EXPECT_EQ(RunLine("personality load a.cpf"),
            "Loading personality file ./a.cpf\nLoading personality file ./b.cpf\nLoading personality file ./a.cpf\n"
            "ERROR.  personality file ./a.cpf loads itself, not loaded again.\n");
  // Loading the same file twice in a row is no ring.
  std::ofstream(dir_ / "c.cpf") << "drawscore 3\n";
  // A finished file must no longer count as being loaded, otherwise the second c.cpf here would be
  // refused.
  std::ofstream(dir_ / "d.cpf") << "personality load c.cpf\npersonality load c.cpf\n";
  EXPECT_EQ(RunLine("personality load d.cpf"),
            "Loading personality file ./d.cpf\nLoading personality file ./c.cpf\ndraw score set to    0.03 pawns.\n"
            "Loading personality file ./c.cpf\ndraw score set to    0.03 pawns.\n");
}

TEST_F(SettingsCommandTest, ALoadedLineIsCutAtItsArrow) {
  // Without the cut, the words after the arrow would count as further values, and term 1 accepts
  // exactly one. The carriage return stands behind the arrow and goes with them.
  std::ofstream(dir_ / "cut.cpf") << "evaluation   1     110  -> pawn value 999\r\n";
  RunLine("personality load cut.cpf");
  EXPECT_EQ(pawn_value, 110);
}

TEST_F(SettingsCommandTest, EvaluationListShowsEveryRow) {
  const std::string out = RunLine("evaluation list");
  // Row 0 is a section heading, shown with dashes and no number. Term 1 follows with its value on
  // the same line, whereas terms 13 and 19 start theirs on a new line.
  EXPECT_EQ(out.rfind("------------" + std::string(eval_terms[0].name) + "\n  1  " + eval_terms[1].name + "     100\n", 0),
            0u)
      << out.substr(0, 200);
  EXPECT_NE(out.find(" 13  " + std::string(eval_terms[13].name) + "\n    "), std::string::npos);
  EXPECT_NE(out.find(" 19  " + std::string(eval_terms[19].name) + "\n"), std::string::npos);
  EXPECT_NE(out.find("      a   b   c   d   e   f   g   h\n"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 2), "\n\n");
}

TEST_F(SettingsCommandTest, EvaluationChangesOneTerm) {
  struct Case {
    std::string line;
    std::string printed;
  };
  std::string sixty_three = "evaluation 19";
  for (int i = 0; i < 63; i++) sixty_three += " 1";
  // The rows run in order on the same state. The first sets term 1 to 120 and the refused lines
  // leave it there, which is why the -9999 row reports old:120 and the last row old:-9999. A bare
  // "evaluation" is taken as term 0, a section heading without values.
  const Case cases[] = {
      {"evaluation 1 120", std::string(eval_terms[1].name) + " old:100  new:120\n"},
      {"evaluation 1 120 130", "this eval term requires exactly 1 value.\n"},
      {"evaluation 1", "usage:  evaluation <n> <value(s)>\n"},
      {"evaluation 0 5", "ERROR.  evaluation term 0 is not defined\n"},
      {"evaluation 300 5", "ERROR.  evaluation term 300 is not defined\n"},
      {"evaluation -1 5", "ERROR.  evaluation term -1 is not defined\n"},
      {"evaluation", "ERROR.  evaluation term 0 is not defined\n"},
      {sixty_three, "this eval term (" + std::string(eval_terms[19].name) + " [19]) requires exactly 64 values.\n"},
      // Values the evaluation's sums could not hold change nothing.
      {"evaluation 1 -812157304", "ERROR, evaluation values must be between -9999 and 9999.\n"},
      {"evaluation 1 10000", "ERROR, evaluation values must be between -9999 and 9999.\n"},
      {"evaluation 13 1 2 3 4 99999999999999 6 7 8 9", "ERROR, evaluation values must be between -9999 and 9999.\n"},
      {"evaluation 1 -9999", std::string(eval_terms[1].name) + " old:120  new:-9999\n"},
      {"evaluation 1 120", std::string(eval_terms[1].name) + " old:-9999  new:120\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunLine(c.line), c.printed) << c.line;
  EXPECT_EQ(pawn_value, 120);
  const std::string list = RunLine("evaluation 13 9 8 7 6 5 4 3 2 1");
  EXPECT_EQ(list.rfind("13  " + std::string(eval_terms[13].name) + "\nold:\n", 0), 0u) << list;
  EXPECT_NE(list.find("new:\n      9   8   7   6   5   4   3   2   1 \n"), std::string::npos) << list;
  // The nine numbers are stored in the order typed: the first goes to index 0 and the last to
  // index 8.
  EXPECT_EQ(pawn_weak[0], 9);
  EXPECT_EQ(pawn_weak[8], 1);
}

TEST_F(SettingsCommandTest, TermsDoNotChangeWhileTheEngineSearches) {
  // The two passes set one flag at a time, thinking first and then pondering, to show that either
  // alone blocks the change.
  for (int pondering : {0, 1}) {
    shared->thinking = 1 - pondering;
    shared->pondering = pondering;
    for (const char* line : {"evaluation 1 150", "personality load x.cpf", "skill 50"}) {
      std::strcpy(command_line, line);
      // ProcessCommand is called directly because the return code matters here. The file x.cpf
      // does not exist, yet the answer is CommandBusy and not a load attempt.
      EXPECT_EQ(ProcessCommand(RootRecord()), CommandBusy) << line;
    }
  }
  EXPECT_EQ(pawn_value, 100);
  EXPECT_EQ(skill, 100);
  // Reading the table and saving it are harmless and go ahead.
  std::strcpy(command_line, "personality save during");
  testing::internal::CaptureStdout();
  EXPECT_EQ(ProcessCommand(RootRecord()), CommandDone);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(fs::exists(dir_ / "during.cpf"));
}

TEST_F(SettingsCommandTest, EvaluationSaveWritesAnInputFile) {
  // Unlike a personality save, the reported name has no perspath in front, though the .cpf ending
  // is still added.
  EXPECT_EQ(RunLine("evaluation save base"), "saving to file \"base.cpf\"\n");
  const std::string text = ReadFile(dir_ / "base.cpf");
  EXPECT_EQ(text.rfind("evaluation   1     100\nevaluation   2 ", 0), 0u) << text.substr(0, 80);
  // The checks below index back six characters from the end, so a shorter text has to stop the
  // test here.
  ASSERT_GT(text.size(), 6u);
  // The file closes with an exit line that has no newline after it, and the next check rules out a
  // blank line before it.
  EXPECT_EQ(text.substr(text.size() - 5), "\nexit");
  EXPECT_NE(text[text.size() - 6], '\n');
  EXPECT_EQ(text.find("->"), std::string::npos);
  EXPECT_EQ(RunLine("evaluation save no/such/base"), "ERROR.  Unable to open no/such/base for writing\n");
}

TEST_F(SettingsCommandTest, SkillScalesTheSearchOnce) {
  EXPECT_EQ(RunLine("skill"), "usage:  skill <1-100>\n");
  EXPECT_EQ(RunLine("skill 50"), "skill level set to 50%\n");
  EXPECT_EQ(skill, 50);
  EXPECT_EQ(null_min, 6);
  EXPECT_EQ(null_max, 8);
  EXPECT_EQ(extension_check, 2);
  EXPECT_EQ(extension_onerep, 1);
  EXPECT_EQ(extension_mate, 1);
  EXPECT_EQ(reduce_value, 2);
  EXPECT_EQ(RunLine("skill 80"), "ERROR:  skill can only be changed one time in a game\n");
  EXPECT_EQ(skill, 50);
  // Resetting skill by hand stands for a new game and lets the command work again. With null_min
  // at 12 the expected result is known exactly.
  skill = 100;
  null_min = 12;
  EXPECT_EQ(RunLine("skill 75"), "skill level set to 75%\n");
  EXPECT_EQ(null_min, 9);  // 12 * 75 / 100, not 12 * (75 / 100)
  skill = 100;
  // Values just outside the range on both sides print the error and then fall back to 100 percent,
  // which leaves null_min at 9.
  EXPECT_EQ(RunLine("skill 0"), "ERROR: skill range is 1-100 only\nskill level set to 100%\n");
  EXPECT_EQ(RunLine("skill 101"), "ERROR: skill range is 1-100 only\nskill level set to 100%\n");
  EXPECT_EQ(skill, 100);
  EXPECT_EQ(null_min, 9);
}

TEST_F(SettingsCommandTest, DrawScore) {
  // The argument is in hundredths of a pawn, so -25 prints as -0.25. With no argument the current
  // score is shown, and with two nothing changes.
  EXPECT_EQ(RunLine("drawscore -25"), "draw score set to   -0.25 pawns.\n");
  EXPECT_EQ(drawscore, -25);
  EXPECT_EQ(RunLine("drawscore"), "draw score set to   -0.25 pawns.\n");
  EXPECT_EQ(RunLine("drawscore 1 2"), "usage:  drawscore <n>\n");
  EXPECT_EQ(drawscore, -25);
}

TEST_F(SettingsCommandTest, PathCommands) {
  // The log is taken away so that the path commands run as they would before one is open. The
  // second half of the test puts an open log in its place.
  FILE* saved_log = log_file;
  log_file = nullptr;
  struct Case {
    const char* line;
    const char* printed;
    const char* book;
    const char* pers;
    const char* tb;
  };
  // Each row lists all three paths as they should stand after its line, so the state carries over
  // from row to row. Parentheses are stripped for tbpath and bookpath, perspath ignores such an
  // argument, "=" works as a separator, and the short form bookp changes nothing.
  const Case cases[] = {
      {"tbpath (/t/a;/t/b)", "", ".", ".", "/t/a;/t/b"},
      {"tbpath (/t/c", "ERROR multiple paths must be enclosed in ( and )\n", ".", ".", "/t/a;/t/b"},
      {"perspath (x)", "", ".", ".", "/t/a;/t/b"},
      {"perspath my/files", "", ".", "my/files", "/t/a;/t/b"},
      {"bookpath=/books", "", "/books", "my/files", "/t/a;/t/b"},
      {"bookpath (/b1,/b2)", "", "/b1,/b2", "my/files", "/t/a;/t/b"},
      {"bookp /elsewhere", "", "/b1,/b2", "my/files", "/t/a;/t/b"},
      {"tbpath", "usage:  bookpath|perspath|logpath|tbpath <path>\n", "/b1,/b2", "my/files", "/t/a;/t/b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunLine(c.line), c.printed) << c.line;
    EXPECT_STREQ(bookpath, c.book) << c.line;
    EXPECT_STREQ(perspath, c.pers) << c.line;
    EXPECT_STREQ(tbpath, c.tb) << c.line;
  }
  char saved_logpath[kPathSize];
  std::strcpy(saved_logpath, logpath);
  log_file = std::tmpfile();
  // With a log open the command prints its error but still stores the new path, so logpath has to
  // be copied beforehand and put back afterwards.
  EXPECT_EQ(RunLine("logpath logs"), "ERROR -- this must be used on command line only\n");
  EXPECT_STREQ(logpath, "logs");
  // The restriction belongs to logpath alone: tbpath stays silent with the log open.
  EXPECT_EQ(RunLine("tbpath /tb"), "");
  std::fclose(log_file);
  log_file = saved_log;
  std::strcpy(logpath, saved_logpath);
}

}  // namespace
