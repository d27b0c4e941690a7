// The PGN export: the tag section with the day of saving, the FEN and SetUp
// tags of a set-up or Black-first game, the movetext with its numbers and
// line breaks, and the result.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "board/fen.h"
#include "game/game_files.h"
#include "records/globals.h"
#include "records/shared.h"
#include "test_support.h"
#include "tools/pgn_write.h"

namespace {

// A game-record file of its own for each test, and the game state it needs.
class PgnWriteTest : public testing::Test {
 protected:
  void SetUp() override {
    InitTestEnvironment();
    saved_history_ = history_file;
    history_file = std::tmpfile();
    initial_position[0] = '\0';
    std::strcpy(pgn_event, "Club");
    std::strcpy(pgn_site, "Home");
    std::strcpy(pgn_round, "2");
    std::strcpy(pgn_white, "Anna");
    std::strcpy(pgn_white_elo, "2100");
    std::strcpy(pgn_black, "Ben");
    std::strcpy(pgn_black_elo, "");
    std::strcpy(pgn_result, "*");
    game_wtm = 1;
    shared->move_number = 1;
  }
  void TearDown() override {
    std::fclose(history_file);
    history_file = saved_history_;
    initial_position[0] = '\0';
    game_wtm = 1;
    shared->move_number = 1;
  }

  // Writes the records and sets the game state to follow them.
  void Play(const std::vector<const char*>& records) {
    for (size_t k = 0; k < records.size(); k++) WriteGameRecord(static_cast<int>(k), records[k]);
    const int count = static_cast<int>(records.size());
    game_wtm = count % 2 == 0 ? 1 : 0;
    shared->move_number = count / 2 + 1;
  }

  std::string Written() {
    FILE* out = std::tmpfile();
    WritePgnGame(out);
    std::rewind(out);
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out) != nullptr) text += buffer;
    std::fclose(out);
    return text;
  }

  static std::string Tags(const char* result = "*") {
    std::time_t now = std::time(nullptr);
    std::tm local = *std::localtime(&now);
    char date[32];
    std::snprintf(date, sizeof date, "%4d.%02d.%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return std::string("[Event \"Club\"]\n[Site \"Home\"]\n[Date \"") + date +
           "\"]\n[Round \"2\"]\n[White \"Anna\"]\n[WhiteElo \"2100\"]\n[Black \"Ben\"]\n[BlackElo \"\"]\n"
           "[Result \"" + result + "\"]\n";
  }

 private:
  FILE* saved_history_ = nullptr;
};

TEST_F(PgnWriteTest, AGameWithoutMovesIsItsTagsAndResult) {
  EXPECT_EQ(Written(), Tags() + "\n*\n");
}

TEST_F(PgnWriteTest, MovesAreNumberedAndTheResultFollows) {
  std::strcpy(pgn_result, "1-0");
  Play({"e4", "e5", "Nf3"});
  EXPECT_EQ(Written(), Tags("1-0") + "\n1. e4 e5 2. Nf3 1-0\n");
}

// The start position as "savepos *" keeps it becomes a standard FEN: single
// blanks, "-" for no rights and no en-passant square, and the counters.
TEST_F(PgnWriteTest, ASetUpPositionGetsFenAndSetUpTags) {
  struct Case {
    const char* kept;
    const char* tag;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/4P3/4K3 w  -", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"},
      {"r3k2r/8/8/8/8/8/4P3/R3K2R w Kq", "r3k2r/8/8/8/8/8/4P3/R3K2R w Kq - 0 1"},
      {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6",
       "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 1"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w  - d6", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1"},
  };
  Play({"e4", "Kd7"});
  for (const Case& c : cases) {
    std::strcpy(initial_position, c.kept);
    EXPECT_EQ(Written(), Tags() + "[FEN \"" + c.tag + "\"]\n[SetUp \"1\"]\n\n1. e4 Kd7 *\n");
  }
}

TEST_F(PgnWriteTest, AGameThatBeganWithBlackLeavesOutWhitesPass) {
  std::strcpy(initial_position, "4k3/4p3/8/8/8/8/8/4K3 b  -");
  Play({"pass", "e5", "Kd2"});
  EXPECT_EQ(Written(),
            Tags() + "[FEN \"4k3/4p3/8/8/8/8/8/4K3 b - - 0 1\"]\n[SetUp \"1\"]\n\n1... e5 2. Kd2 *\n");
}

TEST_F(PgnWriteTest, APassFromTheNormalStartNamesTheStartWithBlackToMove) {
  Play({"pass", "e5"});
  EXPECT_EQ(Written(), Tags() + "[FEN \"" + kBlackToMoveStartFen + "\"]\n[SetUp \"1\"]\n\n1... e5 *\n");
}

TEST_F(PgnWriteTest, OnlyThePassWritesNoMovetextLine) {
  Play({"pass"});
  EXPECT_EQ(Written(), Tags() + "[FEN \"" + kBlackToMoveStartFen + "\"]\n[SetUp \"1\"]\n\n*\n");
}

TEST_F(PgnWriteTest, MovetextLinesEndOnceTheyReachSixtyCharacters) {
  std::vector<const char*> records;
  for (int i = 0; i < 20; i++) {
    records.push_back(i % 2 == 0 ? "Nf3" : "Nf6");
    records.push_back(i % 2 == 0 ? "Ng1" : "Ng8");
  }
  Play(records);
  const std::string text = Written();
  const std::string movetext = text.substr(Tags().size() + 1);
  // Each full move adds "n. Nf3 Nf6 " (11 or 12 characters).
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = movetext.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(movetext.substr(start, end - start));
  ASSERT_GE(lines.size(), 3u);
  for (size_t i = 0; i + 1 < lines.size(); i++) {
    EXPECT_GE(lines[i].size(), 60u) << lines[i];
    EXPECT_LT(lines[i].size(), 60u + 10u) << lines[i];
    EXPECT_EQ(lines[i].back(), ' ');
  }
  EXPECT_EQ(lines[0].substr(0, 15), "1. Nf3 Ng1 2. N");
  EXPECT_EQ(lines.back().substr(lines.back().size() - 2), " *");
}

TEST_F(PgnWriteTest, TheResultStandsAloneWhenTheLastLineWasJustEnded) {
  // Six full moves of 9 characters and "7. g3 " end exactly at 60.
  Play({"a3", "a6", "b3", "b6", "c3", "c6", "d3", "d6", "e3", "e6", "f3", "f6", "g3"});
  std::strcpy(pgn_result, "1/2-1/2");
  EXPECT_EQ(Written(),
            Tags("1/2-1/2") + "\n1. a3 a6 2. b3 b6 3. c3 c6 4. d3 d6 5. e3 e6 6. f3 f6 7. g3 \n1/2-1/2\n");
}

}  // namespace
