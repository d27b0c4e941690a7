// "read", "reada" and "savegame": the echo and notice lines, the game-record
// file, the side to move of a set-up start, console input until "exit",
// the busy answer, and every game of the collection read, saved and read
// back with the same moves and result.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/input.h"
#include "board/fen.h"
#include "board/san_write.h"
#include "command_fixture.h"
#include "commands/processor.h"
#include "game/game_files.h"
#include "records/globals.h"
#include "records/shared.h"
#include "test_support.h"
#include "tools/pgn_read.h"

namespace {

// The generator is seeded once per process from the system, so test programs running side by side
// are very unlikely to pick the same file name in the shared temporary directory.
std::string UniqueName(const std::string& stem) {
  static std::mt19937_64 random{std::random_device{}()};
  return testing::TempDir() + "tolvar_" + stem + "_" + std::to_string(random() % 1000000000) + ".pgn";
}

// The temporary stream closes at the end of the statement, so the text is on disk before a command
// opens the file.
void WriteFile(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

// Returns the whole file as one string; a file that cannot be opened gives an empty one.
std::string ReadFile(const std::string& name) {
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test gets its own history file and the normal start position. The time control of 60 moves,
// then 30, lies behind the notices expected below: at move 2 one move is done, so 59 are left.
class ReadCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    InitTestEnvironment();
    // Kept so that TearDown can put it back, since the file opened for the test is closed there.
    saved_history_ = history_file;
    history_file = std::tmpfile();
    // A start set up from a FEN is remembered here, so it is cleared both before and after a test
    // to keep it out of the next one.
    initial_position[0] = '\0';
    SetupStartPosition(RootRecord());
    game_wtm = 1;
    shared->move_number = 1;
    shared->control_moves = 60;
    shared->second_control_moves = 30;
    shared->root_side = 0;
    std::strcpy(pgn_result, "*");
  }
  void TearDown() override {
    std::fclose(history_file);
    history_file = saved_history_;
    for (const std::string& name : files_) std::remove(name.c_str());
    initial_position[0] = '\0';
    SetupStartPosition(RootRecord());
    shared->move_number = 1;
    shared->thinking = 0;
    shared->pondering = 0;
  }

  // Writes a temporary PGN file and returns its name. The name is noted before the writing, so
  // TearDown removes the file even when the test stops early.
  std::string File(const std::string& text) {
    files_.push_back(UniqueName("read"));
    WriteFile(files_.back(), text);
    return files_.back();
  }


  // Returns the history of the current game as text. The number of half-moves follows from the
  // move number and the side to move: at move 2 with Black to move it is 2 x 2 - 0 - 1 = 3, and at
  // move 1 with White to move 0. Anything the file holds beyond that is left out.
  static std::string Records() {
    std::string text;
    const int count = 2 * shared->move_number - game_wtm - 1;
    // Besides going back to the first record, the seek is what C requires between writing to a
    // stream and reading from it.
    std::fseek(history_file, 0, SEEK_SET);
    for (int i = 0; i < count * kGameRecordSize; i++) {
      int c = std::fgetc(history_file);
      // A history shorter than expected gives a shorter text, which then fails the comparison.
      if (c == EOF) break;
      text += static_cast<char>(c);
    }
    return text;
  }

  std::vector<std::string> files_;

 private:
  FILE* saved_history_ = nullptr;
};

TEST_F(ReadCommandTest, AFileIsEchoedRecordedAndPlayed) {
  const std::string name = File("[Event \"x\"]\n\n1. e4 e5 2. Nf3 *\n");
  EXPECT_EQ(RunLine("read " + name), "e4 e5 Nf3 NOTICE: 59 moves to next time control\n\n");
  EXPECT_EQ(game_wtm, 0);
  EXPECT_EQ(shared->move_number, 2);
  EXPECT_EQ(shared->root_side, 1);
  // Each record holds the move right-aligned in nine characters, then a newline.
  EXPECT_EQ(Records(), "       e4\n       e5\n      Nf3\n");
  EXPECT_EQ(RootRecord()->pos.board[28], 1);  // the pawn on e4
}

TEST_F(ReadCommandTest, TheEchoBreaksAfterEveryEighthFullMove) {
  std::string moves;
  const char* cycle[4] = {"Nf3", "Nf6", "Ng1", "Ng8"};
  // The knights go out and back every four plies, so the line stays legal at any length. 34 plies
  // are 17 full moves: two echo lines of 16 plies and one of 2.
  for (int ply = 0; ply < 34; ply++) moves += std::string(cycle[ply % 4]) + " ";
  const std::string out = RunLine("read " + File(moves + "*\n"));
  std::vector<std::string> lines;
  std::stringstream stream(out);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  // The fourth line is empty because the notice ends in two newlines.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Nf3 Nf6 Ng1 Ng8 Nf3 Nf6 Ng1 Ng8 Nf3 Nf6 Ng1 Ng8 Nf3 Nf6 Ng1 Ng8 ");
  EXPECT_EQ(lines[1], lines[0]);
  EXPECT_EQ(lines[2], "Nf3 Nf6 NOTICE: 43 moves to next time control");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(shared->move_number, 18);
}

TEST_F(ReadCommandTest, ReadaGoesOnFromThePositionReached) {
  const std::string name = File("1. e4 e5 2. Nf3 *\n");
  RunLine("read " + name);
  // e4 and e5 are no longer legal; Nf3 is not legal for Black; nothing else is.
  EXPECT_EQ(RunLine("reada " + File("1. Nc6 Nf3\n")), "Nc6 NOTICE: 58 moves to next time control\n\n");
  // Only Nc6 was played, and it completes move 2. At move 3 two moves are done, hence 60 - 2 = 58.
  EXPECT_EQ(shared->move_number, 3);
  EXPECT_EQ(game_wtm, 1);
  EXPECT_EQ(Records(), "       e4\n       e5\n      Nf3\n      Nc6\n");
}

TEST_F(ReadCommandTest, TheNoticeCountsToTheNextControl) {
  struct Case {
    int control_moves;
    int second_control_moves;
    int move_number;
    int notice;
  };
  // The moves already done are taken from the first control, and the second is added until the
  // count is above zero. At move 71 with 40 and 20: 40 - 70 = -30, then -10, then 10. At move 41
  // the count is exactly 0, so 20 is added. Without a second control it stays at -30.
  const Case cases[] = {{40, 20, 71, 10}, {40, 0, 71, -30}, {60, 30, 1, 60}, {40, 20, 41, 20}};
  for (const Case& c : cases) {
    shared->control_moves = c.control_moves;
    shared->second_control_moves = c.second_control_moves;
    shared->move_number = c.move_number;
    // "zz" is no move, so the number set above stands, and "reada" is used because "read" would
    // begin again at move 1.
    const std::string out = RunLine("reada " + File("zz\n"));
    EXPECT_EQ(out, "NOTICE: " + std::to_string(c.notice) + " moves to next time control\n\n");
    EXPECT_EQ(shared->moves_to_control, c.notice);
  }
}

TEST_F(ReadCommandTest, AnEmptyFileResetsTheBoardOnly) {
  RunLine("read " + File("1. e4 *\n"));
  // A value the command would not set by itself: finding it again shows that an empty file ends
  // the command before root_side is written, and the notice is missing too.
  shared->root_side = 5;
  EXPECT_EQ(RunLine("read " + File("")), "");
  EXPECT_EQ(game_wtm, 1);
  EXPECT_EQ(shared->move_number, 1);
  EXPECT_EQ(shared->root_side, 5);
  EXPECT_EQ(RootRecord()->pos.board[12], 1);  // the pawn back on e2
}

TEST_F(ReadCommandTest, AMissingFileChangesNothing) {
  RunLine("read " + File("1. e4 *\n"));
  // The file is looked for before the board is reset, so the position after 1. e4 survives.
  EXPECT_EQ(RunLine("read /no/such/file.pgn"), "file /no/such/file.pgn does not exist.\n");
  EXPECT_EQ(game_wtm, 0);
  EXPECT_EQ(RootRecord()->pos.board[28], 1);
}

TEST_F(ReadCommandTest, ASetUpStartKeepsItsSideToMove) {
  RunLine("setboard 4k3/4p3/8/8/8/8/4P3/4K3 b");
  ASSERT_EQ(game_wtm, 0);
  EXPECT_EQ(RunLine("read " + File("1... e5 2. e4 *\n")), "e5 e4 NOTICE: 59 moves to next time control\n\n");
  EXPECT_EQ(game_wtm, 0);
  EXPECT_EQ(shared->move_number, 2);
  // The "pass" fills White's half of move 1, so that Black's first move still lands in the second
  // record and the place of a record keeps following from move number and side.
  EXPECT_EQ(Records(), "     pass\n       e5\n       e4\n");
}

TEST_F(ReadCommandTest, AFenTagSetsUpThePositionOnTheWay) {
  const std::string out = RunLine("read " + File("[FEN \"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1\"]\n\n1. O-O-O Kf7 *\n"));
  EXPECT_EQ(out, "O-O-O Kf7 NOTICE: 59 moves to next time control\n\n");
  EXPECT_EQ(RootRecord()->pos.board[2], 6);  // the king on c1
  // Only the board, the side to move and the castling rights are kept; the en passant field and
  // the counters are dropped.
  EXPECT_STREQ(initial_position, "4k3/8/8/8/8/8/8/R3K3 w Q");
}

TEST_F(ReadCommandTest, TheConsoleIsReadUntilExit) {
  FILE* typed = std::tmpfile();
  std::fputs("e4 e5\nxx\nexit\nleft over\n", typed);
  // Writing left the stream at its end, so it must go back to the start before it can serve as
  // input.
  std::rewind(typed);
  SetInputSource(typed);
  const std::string out = RunLine("read");
  // The moves are not echoed here, and "xx" is refused without a message: the prompt for White's
  // move 2 simply comes again. The notice ends in one newline, not two as for a file.
  EXPECT_EQ(out,
            "type \"exit\" to terminate.\nread.White(1): read.Black(1): read.White(2): read.White(2): "
            "NOTICE: 59 moves to next time control\n");
  EXPECT_EQ(Records(), "       e4\n       e5\n");
  // The rest of the input is left for the game loop.
  char line[kLineSize];
  EXPECT_EQ(NextInputLine(1, line), 1);
  EXPECT_STREQ(line, "left over");
  // The input may have gone back to stdin by now, and that stream must stay open.
  if (input_source != stdin) std::fclose(input_source);
  SetInputSource(nullptr);
  ForgetAllInput();
}

TEST_F(ReadCommandTest, IsBusyWhileTheEngineSearches) {
  RunLine("read " + File("1. e4 *\n"));
  for (int pondering : {0, 1}) {
    // Sets exactly one of the two flags in each round, so each is shown to be enough for the busy
    // answer.
    shared->thinking = 1 - pondering;
    shared->pondering = pondering;
    std::strcpy(command_line, ("read " + File("1. d4 *\n")).c_str());
    EXPECT_EQ(ProcessCommand(RootRecord()), CommandBusy);
    // The pawn is still on e4, so the file with 1. d4 was not played.
    EXPECT_EQ(RootRecord()->pos.board[28], 1);
  }
}

TEST_F(ReadCommandTest, SavegameWritesAFileOrTheScreen) {
  RunLine("read " + File("1. e4 e5 *\n"));
  const std::string name = UniqueName("save");
  files_.push_back(name);
  EXPECT_EQ(RunLine("savegame " + name), "PGN save complete.\n");
  const std::string saved = ReadFile(name);
  EXPECT_NE(saved.find("\n\n1. e4 e5 *\n"), std::string::npos) << saved;
  const std::string shown = RunLine("savegame");
  // Without a name the screen gets the same text as the file, followed by the closing message.
  EXPECT_EQ(shown, saved + "PGN save complete.\n");
  EXPECT_EQ(RunLine("savegame /no/such/dir/x.pgn"), "unable to open /no/such/dir/x.pgn for write.\n");
}

// The moves and the result mark of every game of a PGN text, read with the
// token reader alone (no position), game by game.
struct GameText {
  std::vector<std::string> moves;
  std::string result;
};
// Reads token by token, with the text of each left in command_line. Tag lines in a row form one
// header, and the first tag after a move opens the next game. The file must exist and begin with a
// tag, because a move is added to the last game opened.
std::vector<GameText> GameTexts(const std::string& name) {
  std::vector<GameText> games;
  FILE* file = std::fopen(name.c_str(), "r");
  ReadPgnToken(nullptr, PgnMainLine);
  bool in_tags = false;
  for (int kind = ReadPgnToken(file, PgnMainLine); kind != PgnEndOfFile; kind = ReadPgnToken(file, PgnMainLine)) {
    if (kind == PgnTagLine) {
      if (!in_tags) games.emplace_back();
      in_tags = true;
      // The whole tag line is kept, so the comparison covers its spelling as well as the result.
      if (std::strncmp(command_line, "[Result ", 8) == 0) games.back().result = command_line;
      continue;
    }
    in_tags = false;
    games.back().moves.emplace_back(command_line);
  }
  std::fclose(file);
  return games;
}

TEST_F(ReadCommandTest, EveryGameOfTheCollectionSurvivesReadAndSave) {
  // One game per file: "read" goes on through every game of a file.
  const std::string all = ReadFile(TestDataPath("games.pgn"));
  std::vector<std::string> texts;
  // Cuts the text before each "[Event " that starts a line. The newline in front stays with the
  // earlier game, so the pieces put together give the whole file again; the last piece runs to the
  // end.
  for (size_t start = 0; start < all.size();) {
    size_t next = all.find("\n[Event ", start);
    texts.push_back(all.substr(start, next == std::string::npos ? std::string::npos : next + 1 - start));
    start = next == std::string::npos ? all.size() : next + 1;
  }
  // Also fails when the collection cannot be read, where the loop below would otherwise check
  // nothing.
  ASSERT_EQ(texts.size(), 40u);
  for (size_t i = 0; i < texts.size(); i++) {
    const std::string source = File(texts[i]);
    RunLine("read " + source);
    const std::string saved = UniqueName("saved");
    files_.push_back(saved);
    ASSERT_EQ(RunLine("savegame " + saved), "PGN save complete.\n");
    // Both files go through the same reader, so differences in layout and line breaks do not
    // count, only the moves and the result tag.
    const std::vector<GameText> before = GameTexts(source);
    const std::vector<GameText> after = GameTexts(saved);
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].moves, before[0].moves) << "game " << i + 1;
    EXPECT_EQ(after[0].result, before[0].result) << "game " << i + 1;
    // GameTexts keeps no names, so the White tag is looked for in the text itself.
    EXPECT_NE(ReadFile(saved).find("[White \"Stockfish"), std::string::npos);
  }
}

}  // namespace
