// The generated tables against facts that do not come from this program:
// king and queen or rook win unless the defender is stalemated or takes at
// once; the longest wins are mate in 10 (queen), 16 (rook) and 33 (bishop
// and knight); king and pawn follow the rule of the square and the key
// squares in positions worked out by hand. Then the tables in the engine's
// layout and their compressed files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "egtb/class_table.h"
#include "egtb_test_support.h"
#include "emd_encoder.h"
#include "retro_generator.h"
#include "tb_positions.h"
#include "test_support.h"

namespace {

uint64_t Bit(int square) { return uint64_t{1} << square; }

// The longest win with White to move, in moves.
int LongestWin(const RetroTable& table) {
  int plies = 0;
  for (int16_t v : table.value[0]) {
    if (v != kRetroIllegal && v > 0) plies = std::max(plies, RetroPlies(v));
  }
  return (plies + 1) / 2;
}

// King and one piece against king: White to move always wins; Black to move
// draws exactly when stalemated or able to take the piece.
void CheckPieceWins(const RetroTable& table, int piece_type) {
  int positions = 0;
  for (uint32_t state = 0; state < table.value[0].size(); ++state) {
    const std::vector<int> s = RetroSquares(table, state);
    if (table.value[0][state] != kRetroIllegal) {
      ASSERT_GT(table.value[0][state], 0) << table.name << " wtm state " << state;
      ++positions;
    }
    const int16_t black = table.value[1][state];
    if (black == kRetroIllegal) continue;
    const uint64_t occupied = Bit(s[0]) | Bit(s[1]) | Bit(s[2]);
    const uint64_t white_attacks = TbAttacks(6, 0, s[0], 0) | TbAttacks(piece_type, 0, s[2], occupied & ~Bit(s[1]));
    const uint64_t king_moves = TbAttacks(6, 1, s[1], 0);
    const bool takes = (king_moves & Bit(s[2])) != 0 && (TbAttacks(6, 0, s[0], 0) & Bit(s[2])) == 0;
    const bool in_check = (white_attacks & Bit(s[1])) != 0;
    const bool stalemate = !in_check && (king_moves & ~white_attacks & ~Bit(s[0])) == 0 && !takes;
    ASSERT_EQ(black == 0, stalemate || takes) << table.name << " btm state " << state;
    if (black != 0) {
      ASSERT_LT(black, 0);
    }
  }
  EXPECT_GT(positions, 20000);
}

TEST(RetroTables, QueenAndRookAlwaysWinAndMateInTenAndSixteen) {
  CheckPieceWins(GeneratedTable("kqk"), 5);
  CheckPieceWins(GeneratedTable("krk"), 4);
  EXPECT_EQ(LongestWin(GeneratedTable("kqk")), 10);
  EXPECT_EQ(LongestWin(GeneratedTable("krk")), 16);
}

// The tables of one class in the engine's layout: every legal position
// written with one value, the file as long as the table, and the
// compressed file decoding to the same bytes.
void CheckFiles(const char* name, bool with_four_men) {
  const std::string& dir = GeneratedTablesDir(with_four_men);
  const int c = ClassNumberOf(name);
  for (int side = 0; side < 2; ++side) {
    const std::string file = std::string(name) + (side == 0 ? ".nbw" : ".nbb");
    bool consistent = false;
    const std::vector<uint8_t> bytes = RetroTableBytes(GeneratedTable(name), side, &consistent);
    EXPECT_TRUE(consistent) << file;
    EXPECT_EQ(bytes.size(), TbClassTable[c].entry_count[side]) << file;
    EXPECT_EQ(std::filesystem::file_size(dir + "/" + file), bytes.size()) << file;
    // The index space's last entry is a legal position.
    EXPECT_NE(bytes.back(), 127) << file;
    std::ifstream in(dir + "/emd/" + file + ".emd", std::ios::binary);
    const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int error = -1;
    EXPECT_EQ(DecodeImage(image, &error), bytes) << file;
    EXPECT_EQ(error, 0) << file;
    EXPECT_LT(image.size(), bytes.size() / 2) << file;
  }
}

TEST(RetroTables, BishopAndKnightMateInThirtyThreeAtMost) {
  // A minute in an optimised build; the sanitizer builds leave it out.
  if (RunningSanitized()) GTEST_SKIP() << "too slow under the sanitizers";
  const RetroTable& kbnk = GeneratedTable("kbnk");
  EXPECT_EQ(LongestWin(kbnk), 33);
  EXPECT_GT(RetroValue(kbnk, {Sq("c3"), Sq("h8"), Sq("c2"), Sq("d2")}, 0), 0);
  // The defender to move takes the undefended bishop: a draw.
  EXPECT_EQ(RetroValue(kbnk, {Sq("a1"), Sq("h8"), Sq("g7"), Sq("d2")}, 1), 0);
  CheckFiles("kbnk", true);
}

TEST(RetroTables, KingAndPawnFollowTheSquareAndTheKeySquares) {
  const RetroTable& kpk = GeneratedTable("kpk");
  struct Case {
    const char* what;
    const char* white_king;
    const char* pawn;
    const char* black_king;
    bool white_to_move_wins;
    bool black_to_move_loses;
  };
  const Case cases[] = {
      // The pawn on a4 outruns the king on f5 only with White to move.
      {"rule of the square", "h1", "a4", "f5", true, false},
      // The king on a key square in front of its pawn wins whoever moves.
      {"key square e6", "e6", "e5", "e8", true, true},
      // Kings in opposition before the pawn: who must give way decides.
      {"opposition d5/d7", "d5", "d4", "d7", false, true},
      {"opposition e5/e7", "e5", "e4", "e7", false, true},
      // A rook pawn with the defending king in the corner is a draw.
      {"rook pawn", "b5", "a5", "a8", false, false},
      // A pawn its king cannot reach is lost.
      {"lost pawn", "a1", "e4", "e5", false, false},
  };
  for (const Case& c : cases) {
    const std::vector<int> squares = {Sq(c.white_king), Sq(c.black_king), Sq(c.pawn)};
    EXPECT_EQ(RetroValue(kpk, squares, 0) > 0, c.white_to_move_wins) << c.what;
    EXPECT_EQ(RetroValue(kpk, squares, 1) < 0, c.black_to_move_loses) << c.what;
    if (!c.white_to_move_wins) {
      EXPECT_EQ(RetroValue(kpk, squares, 0), 0) << c.what;
    }
  }
}

TEST(RetroTables, FilesHoldEveryLegalPositionAndCompressBitForBit) {
  for (const char* name : {"kqk", "krk", "kpk"}) CheckFiles(name, false);
}

}  // namespace
