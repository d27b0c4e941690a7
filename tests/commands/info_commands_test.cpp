// Help, information and command-file commands: the help pager and its
// topics (also over the program's own help file, which must cover every
// command), the settings summary, the opponent lists, command files, titled
// positions and the log commands.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/input.h"
#include "board/fen.h"
#include "board/fen_write.h"
#include "command_fixture.h"
#include "commands/info_commands.h"
#include "commands/processor.h"
#include "game/game_files.h"
#include "records/globals.h"
#include "records/shared.h"
#include "search/trans_table.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;


// A file that can not be opened gives an empty string, the same as an empty file. The bytes are
// read from disk through a separate stream, so a writer that still has the file open must flush it
// first.
std::string ReadFile(const fs::path& name) {
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A scratch directory that is the working directory while the test runs.
class InfoCommandTest : public testing::Test {
 protected:
  // The commands under test open files by bare name, such as tolvar.hlp, so each test works inside
  // its own directory, named after the test. Tests write the files they need there, run lines with
  // RunLine and compare the printed text. Anything left from an interrupted run is removed first,
  // and the old working directory is noted before it is changed.
  void SetUp() override {
    InitTestEnvironment();
    shared->display_flags = 0xcff;
    dir_ = fs::path(testing::TempDir()) / ("tolvar_info_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    saved_cwd_ = fs::current_path();
    fs::current_path(dir_);
    ClearOpponentLists();
  }
  // The working directory is changed back before the scratch directory is removed, so that the
  // process does not stand in a directory being deleted.
  void TearDown() override {
    fs::current_path(saved_cwd_);
    fs::remove_all(dir_);
    ClearOpponentLists();
    shared->thinking = 0;
    shared->pondering = 0;
    std::strcpy(bookpath, ".");
    std::strcpy(perspath, ".");
    // The source may be a temporary file from Typed or a file opened by "input"; both are closed
    // here, but stdin must stay open for the process. Lines already read from the source are then
    // dropped, or the next test would receive them.
    if (input_source != nullptr && input_source != stdin) std::fclose(input_source);
    SetInputSource(nullptr);
    ForgetAllInput();
  }

  // Lines typed at the console while the command runs.
  static void Typed(const std::string& text) {
    // The rewind is needed between writing and reading the same stream, and makes the first typed
    // line the first one read. TearDown closes the file.
    FILE* file = std::tmpfile();
    std::fputs(text.c_str(), file);
    std::rewind(file);
    SetInputSource(file);
  }

  fs::path dir_;
  fs::path saved_cwd_;
};

std::string NumberedLines(const char* stem, int count) {
  std::string text;
  for (int i = 1; i <= count; i++) text += std::string(stem) + std::to_string(i) + "\n";
  return text;
}

TEST_F(InfoCommandTest, HelpShowsTheGeneralTextOrATopic) {
  std::ofstream(dir_ / "tolvar.hlp") << "general one\ngeneral two\n<end>\n<alpha beta>\nalpha text\n<end>\n"
                                        "<gamma>\ngamma text\n<end>\n";
  struct Case {
    const char* line;
    const char* shown;
  };
  // A topic is found by a word in its header line, so "beta" finds "<alpha beta>", and its text
  // runs to the next "<end>". Plain "help" shows what stands before the first "<end>".
  const Case cases[] = {
      {"help", "general one\ngeneral two\n"},
      {"help beta", "alpha text\n"},
      {"help gamma", "gamma text\n"},
      {"help delta", "Sorry, no help available for \"delta\"\n"},
      // "end" is found in the first "<end>" line: the next topic follows, header and all.
      {"help end", "<alpha beta>\nalpha text\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunLine(c.line), c.shown) << c.line;
}

TEST_F(InfoCommandTest, HelpWaitsForReturnAfterEveryPage) {
  std::ofstream(dir_ / "tolvar.hlp") << "g\n<end>\n<long>\n" << NumberedLines("line ", 30) << "<end>\n";
  // The empty line answers the one prompt; "next" is there to show that the pager takes no more
  // than it needs.
  Typed("\nnext\n");
  const std::string out = RunLine("help long");
  EXPECT_EQ(out, NumberedLines("line ", 23) + "<return> for more..." +
                     NumberedLines("line ", 30).substr(NumberedLines("line ", 23).size()));
  char line[kLineSize];
  ASSERT_EQ(NextInputLine(1, line), 1);
  EXPECT_STREQ(line, "next");  // one line was taken by the pager
}

TEST_F(InfoCommandTest, HelpWithoutItsFile) {
  // The fresh directory holds no help file, which is what makes this the failing case.
  EXPECT_EQ(RunLine("help"), "ERROR.  Unable to open \"tolvar.hlp\" -- help unavailable\n");
}

TEST_F(InfoCommandTest, TheHelpFileHasATopicForEveryCommand) {
  fs::copy_file(fs::path(TOLVAR_DATA_DIR) / ".." / ".." / "tolvar.hlp", dir_ / "tolvar.hlp");
  const CommandEntry* chain = CommandChain();
  for (int i = 0; i < CommandChainLength(); i++) {
    // The FEN entry matches the shape of a position, not a word that could be looked up.
    if (chain[i].match == CommandMatch::kFenWord) continue;
    const std::string name = chain[i].name;
    const std::string out = RunLine("help " + name);
    const std::string first_line = out.substr(0, out.find('\n'));
    EXPECT_NE(first_line.find(name), std::string::npos) << "help " << name << " shows: " << out;
    // No typed line is supplied inside this loop, so a topic has to fit on one page.
    EXPECT_EQ(out.find("<return> for more"), std::string::npos) << name;
    // This check is needed beside the first one: the "Sorry" line quotes the name asked for, so a
    // missing topic would pass the search for the name.
    EXPECT_EQ(out.find("Sorry"), std::string::npos) << name;
  }
  // The general text pages once and ends before the first topic.
  Typed("\n");
  const std::string general = RunLine("help");
  EXPECT_NE(general.find("<return> for more..."), std::string::npos);
  EXPECT_EQ(general.find("<quit end>"), std::string::npos);
  EXPECT_NE(general.find("help <command>"), std::string::npos);
}

TEST_F(InfoCommandTest, InfoSummarisesSizesTimeControlAndBookWeights) {
  // The checks in this test are EXPECTs, which go on after a failure, so the restoring lines at
  // the end are reached either way. Only the bucket count is changed, not the table, so the old
  // count has to come back before the table is used again.
  const uint64_t saved_buckets = trans_bucket_count;
  const int saved[6] = {shared->sudden_death,        shared->control_moves,        shared->control_time,
                        shared->second_control_moves, shared->second_control_time, shared->clock_increment};
  trans_bucket_count = 65536;
  pawn_entries = 32768;
  egtb_cache_size = 1048576;
  shared->sudden_death = 0;
  shared->control_moves = 60;
  shared->control_time = 180000;
  shared->second_control_moves = 30;
  shared->second_control_time = 90000;
  shared->clock_increment = 0;
  const std::string weights =
      "frequency (freq)..............1.00\nstatic evaluation (eval)......0.10\nlearning (learn)..............1.00\n";
  // The sizes follow from the counts: 65536 buckets of 48 bytes make exactly 3M, and 32768 pawn
  // entries of 40 bytes make 1280K. Times are in hundredths of a second, so 180000 is 30 minutes
  // and 90000 is 15.
  EXPECT_EQ(RunLine("info"),
            "Tolvar version 22.1 VQ\n"
            "hash table memory =         3M bytes.\n"
            "pawn hash table memory = 1280K bytes.\n"
            "EGTB cache memory =         1M bytes.\n"
            "60 moves/30 minutes 0 seconds primary time control\n"
            "30 moves/15 minutes 0 seconds secondary time control\n" +
                weights);
  shared->sudden_death = 1;
  // 9000 hundredths are 90 seconds. As a game time they are printed in whole minutes, hence 1,
  // while as an increment they appear as 90 seconds.
  shared->control_time = 9000;
  shared->clock_increment = 9000;
  const std::string sudden = RunLine("info");
  // The searched text runs on into "frequency", which shows that no secondary time control is
  // printed between the increment and the weights.
  EXPECT_NE(sudden.find("\n game/1 minutes primary time control\nincrement 90 seconds.\nfrequency"), std::string::npos)
      << sudden;
  shared->sudden_death = 2;
  shared->control_moves = 40;
  shared->control_time = 720000;
  shared->second_control_time = 180000;
  shared->clock_increment = 0;
  const std::string mixed = RunLine("info");
  // With the value 2 a number of moves is followed by a time for the rest of the game: 720000 is
  // 120 minutes and 180000 is 30. An increment of 0 prints no line.
  EXPECT_NE(mixed.find("\n40 moves/120 minutes primary time control\ngame/30 minutes secondary time control\nfrequency"),
            std::string::npos)
      << mixed;
  // A value that none of the forms covers leaves the time control out and still prints the rest.
  shared->sudden_death = 3;
  EXPECT_EQ(RunLine("info").find("time control"), std::string::npos);
  shared->sudden_death = saved[0];
  shared->control_moves = saved[1];
  shared->control_time = saved[2];
  shared->second_control_moves = saved[3];
  shared->second_control_time = saved[4];
  shared->clock_increment = saved[5];
  trans_bucket_count = saved_buckets;
}

TEST_F(InfoCommandTest, ListsAreShownAndEdited) {
  struct Case {
    const char* line;
    const char* printed;
  };
  // The rows share one list and depend on their order. Names sit in slots: removing anna frees
  // just the first of her two slots, and dora then takes that free slot, so she is shown ahead of
  // Ben. List names are case sensitive, removing an unknown name prints nothing, and a word
  // without a sign is reported and skipped while the rest of the line goes on. Outside SP, "book"
  // is such a word.
  const Case cases[] = {
      {"list", "usage:  list AK|B|C|GM|IM|P|SP +name1 -name2 etc\n"},
      {"list P", "usage:  list AK|B|C|GM|IM|P|SP +name1 -name2 etc\n"},
      {"list gm", "usage:  list AK|B|C|GM|IM|P|SP +name1 -name2 etc\n"},
      {"list GM", "GM List:\n"},
      {"list GM +anna +Ben", "anna added to GM list.\nBen added to GM list.\n"},
      {"list GM +anna", "Warning: anna is already in GM list.\nanna added to GM list.\n"},
      {"list GM", "GM List:\nanna\nBen\nanna\n"},
      {"list GM -anna -nobody", "anna removed from GM list.\n"},
      {"list GM", "GM List:\nBen\nanna\n"},
      {"list GM carl +dora", "error, name must be preceeded by +/- flag.\ndora added to GM list.\n"},
      {"list GM +eve", "eve added to GM list.\n"},
      {"list GM", "GM List:\ndora\nBen\nanna\neve\n"},
      {"list GM clear", ""},
      {"list GM", "GM List:\n"},
      {"list B +x book y", "x added to B list.\nerror, name must be preceeded by +/- flag.\nerror, name must be preceeded by +/- flag.\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunLine(c.line), c.printed) << c.line;
  // The result is a slot number, so 0 means found in the first slot; -1 means not found.
  EXPECT_EQ(FindOpponent(kListB, "x"), 0);
  EXPECT_EQ(FindOpponent(kListGM, "anna"), -1);
}

TEST_F(InfoCommandTest, AFullListTakesNoMoreNames) {
  // The names n0 to n127 fill the slots in order, which is why n127 is found in slot 127 below.
  for (int i = 0; i < kOpponentSlots; i++) RunLine("list C +n" + std::to_string(i));
  EXPECT_EQ(RunLine("list C +last"), "ERROR!  C list is full at 128 entries\n");
  EXPECT_EQ(FindOpponent(kListC, "last"), -1);
  EXPECT_EQ(FindOpponent(kListC, "n127"), 127);
}

TEST_F(InfoCommandTest, SpecialPlayersTakeABookAndAPersonalityFile) {
  std::ofstream(dir_ / "fast.bin") << "b";
  std::ofstream(dir_ / "calm.cpf") << "p";
  std::snprintf(bookpath, kPathSize, "%s", dir_.c_str());
  std::snprintf(perspath, kPathSize, "%s", dir_.c_str());
  // The extension is added where it is missing: "fast" becomes fast.bin and "calm" becomes
  // calm.cpf. The next line gives fast.bin in full and gets the same path, without a second
  // extension.
  EXPECT_EQ(RunLine("list SP +one book fast personality calm"), "one added to SP list.\n");
  EXPECT_EQ(RunLine("list SP +two book fast.bin"), "two added to SP list.\n");
  const std::string book = (dir_ / "fast.bin").string();
  const std::string personality = (dir_ / "calm.cpf").string();
  EXPECT_EQ(RunLine("list SP"), "SP List:\none  book=" + book + "  personality=" + personality + "\ntwo  book=" + book + "\n");
  // A file that does not open ends the command.
  EXPECT_EQ(RunLine("list SP +three book none +four"),
            "three added to SP list.\nERROR  book file " + (dir_ / "none.bin").string() + " can not be opened\n");
  // The name three was added before its book failed and stays in the list, but the words after the
  // failure are not looked at.
  EXPECT_EQ(FindOpponent(kListSP, "four"), -1);
  // The paths stay with the slot when its name goes.
  RunLine("list SP -one");
  RunLine("list SP +five");
  EXPECT_EQ(RunLine("list SP"), "SP List:\nfive  book=" + book + "  personality=" + personality + "\ntwo  book=" + book +
                                     "\nthree\n");
  EXPECT_EQ(SpecialPlayerPersonality(FindOpponent(kListSP, "five")), personality);
}

TEST_F(InfoCommandTest, InputReadsCommandsFromAFile) {
  EXPECT_EQ(RunLine("input"), "usage:  input <filename>\n");
  EXPECT_EQ(RunLine("input missing.txt"), "file does not exist.\n");
  // A file that does not open must leave the console as the source of input.
  EXPECT_EQ(input_source, stdin);
  std::ofstream(dir_ / "first.txt") << "one\ntwo\nthree\n";
  std::ofstream(dir_ / "second.txt") << "alpha\n";
  // The command only switches the source and runs nothing itself; the lines are fetched afterwards
  // by NextInputLine.
  EXPECT_EQ(RunLine("input first.txt"), "");
  char line[kLineSize];
  ASSERT_EQ(NextInputLine(1, line), 1);
  EXPECT_STREQ(line, "one");
  // A file that starts another is left: what was read of it is dropped.
  EXPECT_EQ(RunLine("input second.txt"), "");
  ASSERT_EQ(NextInputLine(1, line), 1);
  EXPECT_STREQ(line, "alpha");
  shared->thinking = 1;
  std::strcpy(command_line, "input first.txt");
  EXPECT_EQ(ProcessCommand(RootRecord()), CommandBusy);
}

TEST_F(InfoCommandTest, LoadSetsUpThePositionUnderATitle) {
  std::ofstream(dir_ / "positions.txt") << "title first one\nsetboard 4k3/8/8/8/8/8/8/4K2R w K\n"
                                           "title second one\nsomething else\nsetboard 4k3/8/8/8/8/8/8/R3K3 w Q\n"
                                           "title last\n";
  char fen[128] = "";
  // The title is matched by a word in its line, and the first setboard line after it is used.
  // "something else" between the two is passed over.
  EXPECT_EQ(RunLine("load positions.txt second"), "");
  FormatFenPosition(RootRecord(), fen);
  EXPECT_STREQ(fen, "4k3/8/8/8/8/8/8/R3K3 w Q");
  RunLine("load positions.txt first");
  // The buffer is emptied before each use, so text from the previous position can not pass for the
  // new one.
  fen[0] = '\0';
  FormatFenPosition(RootRecord(), fen);
  EXPECT_STREQ(fen, "4k3/8/8/8/8/8/8/4K2R w K");
  // A title on the last line, or none found, sets up nothing.
  RunLine("load positions.txt last");
  RunLine("load positions.txt nowhere");
  fen[0] = '\0';
  FormatFenPosition(RootRecord(), fen);
  EXPECT_STREQ(fen, "4k3/8/8/8/8/8/8/4K2R w K");
  EXPECT_EQ(RunLine("load positions.txt"), "usage:  input <filename> title\n");
  EXPECT_EQ(RunLine("load none.txt x"), "file does not exist.\n");
  // Setting up a board also stores it as the initial position, so that text is emptied before the
  // ordinary start position is put back for later tests.
  initial_position[0] = '\0';
  SetupStartPosition(RootRecord());
}

TEST_F(InfoCommandTest, LogShowsTheEndOfTheCurrentLog) {
  const std::string log_name = (dir_ / "log.001").string();
  std::ofstream(log_name) << "first\nsecond\nthird\n";
  char saved_name[kFileNameSize];
  std::strcpy(saved_name, log_filename);
  std::snprintf(log_filename, kFileNameSize, "%s", log_name.c_str());
  struct Case {
    const char* line;
    const char* printed;
  };
  // "+2" shows the last two lines, and a number larger than the log shows all of it. A negative
  // number or a plain word prints nothing.
  const Case cases[] = {
      {"log", "usage:  log on|off|n [filename]\n"},
      {"log +2", "second\nthird\n"},
      {"log +9", "first\nsecond\nthird\n"},
      {"log -1", ""},
      {"log abc", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(RunLine(c.line), c.printed) << c.line;
  // With a file name the lines go into that file, here in the working directory, and nothing is
  // printed.
  EXPECT_EQ(RunLine("log +1 tail.txt"), "");
  EXPECT_EQ(ReadFile(dir_ / "tail.txt"), "third\n");
  std::remove(log_name.c_str());
  EXPECT_EQ(RunLine("log +1"), "log file " + log_name + " does not exist.\n");
  std::strcpy(log_filename, saved_name);
}

TEST_F(InfoCommandTest, ANumberChoosesTheFirstLogOnlyBeforeItIsOpened) {
  const int saved = log_number;
  // Zero is the state in which a number is still accepted. Once 42 has been taken, the 7 is
  // ignored.
  log_number = 0;
  RunLine("log 42");
  EXPECT_EQ(log_number, 42);
  RunLine("log 7");
  EXPECT_EQ(log_number, 42);
  log_number = saved;
}

TEST_F(InfoCommandTest, LogOnKeepsTheGameAndLogOffRemovesTheLog) {
  FILE* saved_log = log_file;
  FILE* saved_history = history_file;
  char saved_log_name[kFileNameSize];
  char saved_history_name[kFileNameSize];
  char saved_path[kPathSize];
  std::strcpy(saved_log_name, log_filename);
  std::strcpy(saved_history_name, history_filename);
  std::strcpy(saved_path, logpath);
  const int saved_number = log_number;

  std::snprintf(logpath, kPathSize, "%s", dir_.c_str());
  log_number = 0;
  log_file = nullptr;
  history_file = std::tmpfile();
  WriteGameRecord(0, "e4");
  WriteGameRecord(1, "e5");
  WriteGameRecord(2, "Nf3");
  // Black to move in move 2 means that three half moves have been played, 2 * (2 - 1) + 1, which
  // matches the records 0 to 2 written above. Position and record file have to agree, since "log
  // on" carries the game over into the new file.
  game_wtm = 0;
  shared->move_number = 2;

  // Neither form may touch the log while a search runs. Both answers are taken before the log is
  // opened, with log_file still null.
  shared->pondering = 1;
  std::strcpy(command_line, "log on");
  EXPECT_EQ(ProcessCommand(RootRecord()), CommandBusy);
  std::strcpy(command_line, "log off");
  EXPECT_EQ(ProcessCommand(RootRecord()), CommandBusy);
  shared->pondering = 0;

  EXPECT_EQ(RunLine("log on"), "");
  ASSERT_NE(log_file, nullptr);
  EXPECT_EQ(std::string(history_filename), (dir_ / "game.001").string());
  // The records may still be in the stream's buffer, and ReadFile sees only what has reached the
  // disk. Each record is ten bytes: the move set to the right in nine columns, then a newline.
  std::fflush(history_file);
  EXPECT_EQ(ReadFile(dir_ / "game.001"), "       e4\n       e5\n      Nf3\n");
  EXPECT_EQ(RunLine("log off"), "");
  EXPECT_EQ(log_file, nullptr);
  // Only the log goes; the game record is kept under its own name.
  EXPECT_FALSE(fs::exists(dir_ / "log.001"));
  EXPECT_TRUE(fs::exists(dir_ / "game.001"));

  // This is the stream for game.001, so it is closed before the saved pointer replaces it.
  // log_file is already null and needs no closing.
  std::fclose(history_file);
  log_file = saved_log;
  history_file = saved_history;
  std::strcpy(log_filename, saved_log_name);
  std::strcpy(history_filename, saved_history_name);
  std::strcpy(logpath, saved_path);
  log_number = saved_number;
  game_wtm = 1;
  shared->move_number = 1;
}

TEST_F(InfoCommandTest, EchoAndTitleDoNothing) {
  // The short forms "ech" and "tit" must select the same entries. The output is captured by hand
  // because the result code is checked as well.
  for (const char* line : {"echo anything at all", "title of a position", "ech", "tit"}) {
    std::strcpy(command_line, line);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ProcessCommand(RootRecord()), CommandDone);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
}

}  // namespace
