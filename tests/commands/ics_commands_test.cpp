// Chess-server and opponent commands: server mode, kibitz and whisper
// levels, channels and their titles, ratings and the draw score, the
// computer flag, and "name" with the adaptations of the opponent lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/input.h"
#include "command_fixture.h"
#include "commands/info_commands.h"
#include "commands/processor.h"
#include "records/globals.h"
#include "records/shared.h"
#include "test_support.h"

namespace {


// Runs each command line through RunLine, which hands back the printed text, and then checks the
// globals the command changed. Those globals outlive a test, so SetUp puts in known starting
// values and TearDown restores what later tests in the same process may read. Several starting
// values differ on purpose from what the commands write, such as a book_width of 5 against the 1
// that "computer" sets, so that a command that did nothing would be noticed.
class IcsCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    InitTestEnvironment();
    shared->display_flags = 0xcff;
    kibitz_level = 0;
    tell_channel = 0;
    tell_title[0] = '\0';
    shared->opponent_is_computer = 0;
    resign_threshold = 9;
    resign_streak = 5;
    resign_counter = 0;
    draw_streak = 5;
    accept_draws = 0;
    book_width = 5;
    usage_percent = 7;
    tournament_mode = 0;
    game_wtm = 1;
    ClearOpponentLists();
  }
  // The opponent lists are emptied here as well as in SetUp, because a name left in one would
  // change what "name" does in a later test. start_book_file goes back to books_file since
  // "computer" and a special player can point it elsewhere.
  void TearDown() override {
    ClearOpponentLists();
    shared->display_flags = 0xcff;
    shared->opponent_is_computer = 0;
    shared->thinking = 0;
    shared->pondering = 0;
    ics_mode = 0;
    kibitz_level = 0;
    std::strcpy(pgn_white, "unknown");
    std::strcpy(pgn_black, "Tolvar 22.1 VQ");
    drawscore = 1;
    engine_rating = opponent_rating = 2500;
    start_book_file = books_file;
    std::strcpy(bookpath, ".");
    std::strcpy(perspath, ".");
  }
};

// 0xcff becomes 0xcdf, so just bit 0x20 is cleared. The second call shows that the command sets
// the mode and does not toggle it.
TEST_F(IcsCommandTest, IcsTurnsOffPlyOneMovesAndStaysOn) {
  EXPECT_EQ(RunLine("ics"), "");
  EXPECT_EQ(shared->display_flags, 0xcdf);
  EXPECT_EQ(ics_mode, 1);
  EXPECT_EQ(RunLine("ics"), "");
  EXPECT_EQ(ics_mode, 1);
}

TEST_F(IcsCommandTest, KibitzAndWhisperLevels) {
  struct Case {
    const char* line;
    int level;
    const char* printed;
  };
  // A whisper level is stored as 16 plus the number, so "whisper 3" gives 19 and "whisper 0" gives
  // 16. Each command replaces the whole value: "k 2" after 16 leaves 2, not 18. The rows run in
  // order, and the last two show that a missing level prints the usage and keeps the 2.
  const Case cases[] = {
      {"kibitz 4", 4, ""},      {"whisper 3", 19, ""},  {"kibitz 0", 0, ""},
      {"kibitz x", 0, ""},      {"whisper 0", 16, ""},  {"k 2", 2, ""},
      {"kibitz", 2, "usage:  kibitz <level>\n"},       {"whisper", 2, "usage:  whisper <level>\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunLine(c.line), c.printed) << c.line;
    EXPECT_EQ(kibitz_level, c.level) << c.line;
  }
}

TEST_F(IcsCommandTest, ChannelNumberAndTitle) {
  struct Case {
    const char* line;
    int channel;
    const char* title;
  };
  // The rows build on each other. Asterisks are dropped from the title, a line without a title
  // empties the old one, and a channel of 0 or a word that is no number keeps channel 5 while the
  // title is still taken. "a=b/c" stays one word, whereas a blank ends the title, so "one two"
  // gives "one".
  const Case cases[] = {
      {"channel 5 *Blitz*Room*", 5, "BlitzRoom"},
      {"channel 5", 5, ""},
      {"channel 0 x", 5, "x"},
      {"channel x title", 5, "title"},
      {"channel 7 a=b/c", 7, "a=b/c"},
      {"channel 8 one two", 8, "one"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunLine(c.line), "") << c.line;
    EXPECT_EQ(tell_channel, c.channel) << c.line;
    EXPECT_STREQ(tell_title, c.title) << c.line;
  }
  EXPECT_EQ(RunLine("channel"), "usage:  channel <n> [title]\n");
  EXPECT_EQ(tell_channel, 8);
  EXPECT_STREQ(tell_title, "one");
}

// The title is cut to one character less than the buffer, which leaves room for the terminating
// zero. In the second line the 40 asterisks must not use up that room, so both letters after them
// survive.
TEST_F(IcsCommandTest, ALongChannelTitleIsCutToItsBuffer) {
  const std::string title(120, 't');
  RunLine("channel 3 " + title);
  EXPECT_EQ(std::string(tell_title), title.substr(0, sizeof tell_title - 1));
  RunLine("channel 3 " + std::string(40, '*') + "ab");
  EXPECT_STREQ(tell_title, "ab");
}

TEST_F(IcsCommandTest, RatingsGiveTheDrawScore) {
  struct Case {
    const char* line;
    int engine;
    int opponent;
    int drawscore;
  };
  // The draw score follows engine minus opponent. A lead of 99 still gives 1, while 100 and 250
  // give -20, 350 gives -30 and 600 gives -50; being 200 behind gives +20. Zeros or words in place
  // of numbers end as 2500 and 2300, a lead of 200 and therefore -20.
  const Case cases[] = {
      {"rating 2400 2600", 2400, 2600, 20}, {"rating 2500 2450", 2500, 2450, 1},
      {"rating 2650 2400", 2650, 2400, -20}, {"rating 2800 2450", 2800, 2450, -30},
      {"rating 3000 2400", 3000, 2400, -50}, {"rating 0 0", 2500, 2300, -20},
      {"rating x y", 2500, 2300, -20},       {"rating 2599 2500", 2599, 2500, 1},
      {"rating 2600 2500", 2600, 2500, -20},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunLine(c.line), "") << c.line;
    EXPECT_EQ(engine_rating, c.engine) << c.line;
    EXPECT_EQ(opponent_rating, c.opponent) << c.line;
    EXPECT_EQ(drawscore, c.drawscore) << c.line;
  }
  EXPECT_EQ(RunLine("rating 2400"), "usage:  rating <tolvar> <opponent>\n");
  // The 2600 comes from the last row of the table: a line with one rating changes nothing.
  EXPECT_EQ(engine_rating, 2600);
  // Against a computer the ratings no longer move the draw score, so even a lead of 1000 leaves it
  // at 1.
  shared->opponent_is_computer = 1;
  RunLine("rating 3000 2000");
  EXPECT_EQ(drawscore, 1);
}

TEST_F(IcsCommandTest, ComputerAdaptsTheSettingsOnce) {
  // The second pass starts from the adapted values and must end with the same ones. The resign
  // counter, for example, is set to 4, one below the streak of 5, and not raised again.
  for (int time = 0; time < 2; time++) {
    EXPECT_EQ(RunLine("computer"), "playing a computer!\n");
    EXPECT_EQ(shared->opponent_is_computer, 1);
    EXPECT_EQ(resign_threshold, 5);
    EXPECT_EQ(resign_counter, 4);
    EXPECT_EQ(resign_streak, 5);
    EXPECT_EQ(accept_draws, 1);
    EXPECT_EQ(book_width, 1);
    EXPECT_EQ(usage_percent, 0);
    // Without a separate book for computers the ordinary one is used.
    EXPECT_EQ(start_book_file, bookc_file != nullptr ? bookc_file : books_file);
  }
}

TEST_F(IcsCommandTest, NameSetsTheTagsByTheSideToMove) {
  const std::string hello = "tellicsnoalias kibitz Hello from Tolvar v22.1 VQ! (1 cpus)\n";
  EXPECT_EQ(RunLine("name Rival"), "Tolvar 22.1 VQ vs Rival\n" + hello);
  EXPECT_STREQ(pgn_white, "Rival");
  EXPECT_STREQ(pgn_black, "Tolvar 22.1 VQ");
  // The typed name goes to the side to move and the program takes the other colour. With White to
  // move Rival became White; with Black to move Other becomes Black and both tags are rewritten.
  game_wtm = 0;
  EXPECT_EQ(RunLine("name Other"), "Tolvar 22.1 VQ vs Other\n" + hello);
  EXPECT_STREQ(pgn_black, "Other");
  EXPECT_STREQ(pgn_white, "Tolvar 22.1 VQ");
  EXPECT_EQ(RunLine("name"), "usage:  name <name>\n");
}

TEST_F(IcsCommandTest, NameAppliesEveryListItIsFoundIn) {
  // The entries are in lower case because "name" looks up the lower-case form of what was typed.
  // The order of these three lines does not matter to the result: the output below shows C handled
  // before GM although GM was filled first.
  RunLine("list GM +rival");
  RunLine("list AK +rival");
  RunLine("list C +rival");
  const std::string out = RunLine("name Rival");
  EXPECT_EQ(out,
            "Tolvar 22.1 VQ vs Rival\nplaying a computer!\nplaying a GM!\n"
            "tellicsnoalias kibitz Hello from Tolvar v22.1 VQ! (1 cpus)\n");
  EXPECT_EQ(shared->opponent_is_computer, 1);
  EXPECT_EQ(book_width, 3);  // GM comes after C
  // The threshold falls from 9 to 6, not to the 5 that the "computer" command sets, although the
  // opponent is also on the C list.
  EXPECT_EQ(resign_threshold, 6);
  EXPECT_EQ(resign_streak, 4);
  EXPECT_EQ(draw_streak, 4);
  EXPECT_EQ(accept_draws, 1);
  EXPECT_EQ(kibitz_level, 0);  // AK's 4, then GM's 0
  EXPECT_EQ(usage_percent, 0);
}

TEST_F(IcsCommandTest, ListAdaptationsKeepALowerThresholdAndNeedLowerCaseEntries) {
  RunLine("list GM +gm1");
  RunLine("list IM +im1 +Capital");
  // A threshold already below the list's value is kept, so 3 stays 3 for a GM, while 12 is brought
  // down to 9 for an IM.
  resign_threshold = 3;
  RunLine("name GM1");
  EXPECT_EQ(resign_threshold, 3);
  resign_threshold = 12;
  RunLine("name IM1");
  EXPECT_EQ(resign_threshold, 9);
  EXPECT_EQ(book_width, 4);
  EXPECT_EQ(resign_streak, 5);
  // IM1 left 4 here. Going back to 5 makes a wrong match of Capital visible: its entry keeps the
  // capital letter, the lookup uses "capital", and so the two never meet.
  book_width = 5;
  EXPECT_EQ(RunLine("name Capital").find("playing"), std::string::npos);
  EXPECT_EQ(book_width, 5);
  RunLine("list AK +ak");
  // In tournament mode the AK list does not raise the kibitz level; the same name typed again with
  // the mode off gives 4.
  tournament_mode = 1;
  RunLine("name AK");
  EXPECT_EQ(kibitz_level, 0);
  tournament_mode = 0;
  RunLine("name AK");
  EXPECT_EQ(kibitz_level, 4);
}

TEST_F(IcsCommandTest, ASpecialPlayerGetsABookAndAPersonality) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "tolvar_sp_test";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "sp.bin") << "book";
  std::ofstream(dir / "sp.cpf") << "kibitz 3\n";
  // Both paths must be set before the list line, since that line resolves "sp" to sp.bin and
  // sp.cpf in these directories.
  std::snprintf(bookpath, kPathSize, "%s", dir.c_str());
  std::snprintf(perspath, kPathSize, "%s", dir.c_str());
  RunLine("list SP +special book sp personality sp");
  const std::string out = RunLine("name Special");
  EXPECT_EQ(out,
            "Tolvar 22.1 VQ vs Special\nplaying a special player!\nLoading personality file " +
                (dir / "sp.cpf").string() + "\ntellicsnoalias kibitz Hello from Tolvar v22.1 VQ! (1 cpus)\n");
  // The personality file is a list of commands, and its "kibitz 3" has been carried out by the
  // time "name" returns.
  EXPECT_EQ(kibitz_level, 3);
  ASSERT_NE(start_book_file, nullptr);
  EXPECT_NE(start_book_file, books_file);
  // Again: the book is opened anew and the first handle given back.
  RunLine("name Special");
  EXPECT_NE(start_book_file, nullptr);
  char text[8] = "";
  // The position in the book file is not known after "name", so reading starts again from the
  // front. The buffer is zeroed beforehand, which terminates the four bytes read.
  std::rewind(start_book_file);
  EXPECT_EQ(std::fread(text, 1, 4, start_book_file), 4u);
  EXPECT_STREQ(text, "book");

  // While a search runs the personality may not be loaded: nothing is done.
  kibitz_level = 0;
  shared->pondering = 1;
  // ProcessCommand is called directly because the result code matters here and RunLine gives back
  // the printed text.
  std::strcpy(command_line, "name Special");
  EXPECT_EQ(ProcessCommand(RootRecord()), CommandBusy);
  EXPECT_EQ(kibitz_level, 0);
  shared->pondering = 0;

  // The list entry still holds the path, so the missing book shows up when "name" tries to open
  // it.
  std::filesystem::remove(dir / "sp.bin");
  const std::string missing = RunLine("name Special");
  EXPECT_NE(missing.find("Error!  unable to open " + (dir / "sp.bin").string() + " for player Special.\n"),
            std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
