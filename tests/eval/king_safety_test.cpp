/*
 * Checks the king stage and its shelter index against amounts worked out by hand. A FEN is turned
 * into a prepared record, some tests then overwrite its shelter, tropism or castling fields, and
 * the score is compared from White's view, so a penalty on White's king is negative. ScoreKings
 * can change the tropism it reads, which is why each score here starts from a new record.
 */
#include "eval/king_safety.h"

#include <gtest/gtest.h>

#include "records/shared.h"
#include "stage_fixture.h"

namespace {

TEST(KingSafetyTest, EndgameSquareTablesAndKingPawnEndings) {
  const StageCase cases[] = {
      {"8/p7/8/1K6/8/8/P7/7k w - -", 200,
       "pawns on a-c only: qside board, Kb5 60 + won kp 80 (a7 two away); Kh1 -60 + 0"},
      {"7k/6p1/4K3/8/8/8/7P/8 w - -", 150, "pawns on f-h only: kside board, Ke6 60 + 80; Kh8 -20 + 10"},
      {"7k/8/4K3/8/5pp1/8/7P/8 w - -", 70, "Black's f4 passer has g4 beside it: no won kp term for White"},
      {"4k3/p7/8/8/8/8/7P/R3K3 w - -", 0, "pawns on both wings and a rook: normal board, both kings -40"},
      {"4k3/p7/8/8/8/8/3K3P/R7 w - -", -10 + 40, "Kd2 on the normal board: -10 against -40"},
  };
  // White's amount less Black's: Kd2 gives -10 - (-40) = 30, and two kings at -40 cancel to 0.
  for (const StageCase& c : cases) EXPECT_EQ(ScoreKings(PreparedStage(c.fen), 1), c.expected) << c.why << ": " << c.fen;
}

TEST(KingSafetyTest, MiddlegameTrappedRook) {
  // 17 units a side without a queen and with one rook: middlegame, no attacking potential.
  EXPECT_EQ(ScoreKings(PreparedStage("1nb1kb1r/8/2n5/8/8/2N5/8/1NB2BKR w - -"), 1), -40);
  EXPECT_EQ(ScoreKings(PreparedStage("1nb1kb1r/8/2n5/8/8/2N5/8/1NB1KB1R w - -"), 1), 0);
}

// White king on g1 without rights facing a Black queen, rook and knight;
// White has no attacking potential, so Black's king scores nothing.
constexpr const char* kExposedKing = "r3k3/8/2n5/3q4/8/8/4N3/RNB2BK1 w - -";

// The fields are overwritten after the preparation so that the caller picks both table indexes.
// Zone 0 covers files f-h, where the g1 king stands, and Black's tropism measures pressure on that
// king.
SearchRecord* ExposedKing(const char* fen, int shelter, int black_tropism) {
  SearchRecord* record = PreparedStage(fen);
  record->pawn_entry.king_shelter[0][kWhite] = static_cast<uint8_t>(shelter);
  record->tropism[kBlack] = black_tropism;
  return record;
}

TEST(KingSafetyTest, ShelterAndTropismThroughTheTable) {
  SearchRecord* record = ExposedKing(kExposedKing, 7, 9);
  EXPECT_EQ(ScoreKings(record, 1), -(119 + 7 * 6)) << "king_safety[7][9] + 7 x 6";
  EXPECT_EQ(record->tropism[kBlack], 9);

  record = ExposedKing(kExposedKing, 7, 40);
  EXPECT_EQ(ScoreKings(record, 1), -(king_safety[7][15] + 42)) << "tropism clamped to 15";
  EXPECT_EQ(record->tropism[kBlack], 15) << "the clamped value is written back";

  record = ExposedKing(kExposedKing, 7, -5);
  EXPECT_EQ(ScoreKings(record, 1), -(king_safety[7][0] + 42));
  EXPECT_EQ(record->tropism[kBlack], 0);

  record = ExposedKing(kExposedKing, 7, 9);
  // Clearing the potential switches off the whole penalty and the clamp with it: 20 stays 20
  // instead of becoming 15.
  record->attack_potential[kBlack] = 0;
  record->tropism[kBlack] = 20;
  EXPECT_EQ(ScoreKings(record, 1), 0) << "no attacking potential: no penalty";
  EXPECT_EQ(record->tropism[kBlack], 20) << "and the tropism is left alone";
}

TEST(KingSafetyTest, PawnStormNextToTheKingAddsThree) {
  // A Black pawn on g3 stands next to g2, the square in front of the king.
  SearchRecord* record = ExposedKing("r3k3/8/2n5/3q4/8/6p1/4N3/RNB2BK1 w - -", 7, 9);
  // The storm adds 3 to the tropism index, 9 + 3 = 12, while the shelter stays at the forced 7,
  // giving -(212 + 42) = -254.
  EXPECT_EQ(ScoreKings(record, 1), -(king_safety[7][12] + 42));
  EXPECT_EQ(king_safety[7][12], 212);
}

TEST(KingSafetyTest, TrojanHorseOnlyForTheRootSide) {
  InitEvalTestEnvironment();
  shared->trojan_check = 1;
  shared->root_side = kWhite;
  EXPECT_EQ(ScoreKings(ExposedKing(kExposedKing, 7, 9), 1), -600 - 161);
  shared->root_side = kBlack;
  EXPECT_EQ(ScoreKings(ExposedKing(kExposedKing, 7, 9), 1), -161);
  shared->root_side = kWhite;
  EXPECT_EQ(ScoreKings(ExposedKing("r3k3/8/2n5/8/8/8/4N3/RNB2BK1 w - -", 7, 9), 1), 0)
      << "no Black queen: no attacking potential either";
  EXPECT_EQ(ScoreKings(ExposedKing("r3k3/8/2n5/3q4/7p/8/4N3/RNB2BK1 w - -", 7, 9), 1), -161)
      << "a pawn on the h-file";
  // shared outlives this test, and a flag left at 1 could add the 600 to later king scores.
  // EXPECT_EQ does not end the test on a mismatch, so the reset is still reached.
  shared->trojan_check = 0;
}

TEST(KingSafetyTest, ShelterIndexByCastlingRights) {
  struct ShelterCase {
    int castle;
    int zones[4];  // king_shelter zones 0 (f-h), 1 (e), 2 (d), 3 (a-c)
    int expected;
    const char* why;
  };
  // Lower is better: with 9, 7 and 8 in reach the result is 7. The index is then held within 3 to
  // 15.
  const ShelterCase cases[] = {
      {3, {0, 0, 0, 0}, 3, "both rights, all zones bare: the floor"},
      {3, {9, 7, 1, 8}, 7, "both rights: the best of zones 0, 1 and 3"},
      {1, {5, 6, 0, 0}, 5, "king side only: zones 0 and 1"},
      {2, {0, 9, 0, 4}, 4, "queen side only: zones 1 and 3"},
      {0, {9, 6, 2, 1}, 6, "no rights, king on e1: zone 1"},
      {-1, {9, 20, 2, 1}, 15, "castled: its own zone, capped"},
  };
  for (const ShelterCase& c : cases) {
    SearchRecord* record = PreparedStage("4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - -");
    for (int z = 0; z < 4; z++) record->pawn_entry.king_shelter[z][kWhite] = static_cast<uint8_t>(c.zones[z]);
    // The rights are read at the ply passed to KingShelterIndex, here 1. The cast must be to a
    // signed type, because -1 marks a castled king.
    record->ply_status[1].castle[kWhite] = static_cast<int8_t>(c.castle);
    EXPECT_EQ(KingShelterIndex(record, kWhite, 1), c.expected) << c.why;
  }
}

}  // namespace
