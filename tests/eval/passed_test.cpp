// Passed pawns and pawn races on small positions, amounts by hand.
#include <gtest/gtest.h>

#include "eval/passed.h"
#include "eval_fixture.h"

namespace {

SearchRecord* Prepared(const char* fen) {
  SearchRecord* record = SetupFen(fen);
  record->endgame = record->pos.piece_count[kWhite][0] <= 14 || record->pos.piece_count[kBlack][0] <= 14;
  ScorePawnStructure(record);
  return record;
}

struct PassedCase {
  const char* fen;
  int expected;
  const char* why;
};

TEST(EvalPassedPawnsTest, Cases) {
  const PassedCase cases[] = {
      // (120 - 60 blockade + 100 outside) scaled by (62 - 3) / 86
      {"4k3/4n3/4P3/8/8/8/8/4K3 w - -", (59 * 160) / 86, "blockaded passer on e6"},
      // 72 + 120 + connected [4] 80 + 2 wings 200, all of 62 / 86
      {"4k3/8/4P3/3P4/8/8/8/4K3 w - -", (62 * 472) / 86, "connected passers d5 and e6"},
      // 12 + 12 + 200 outside + split (6 - 1) * 50
      {"4k3/8/8/8/8/8/P6P/4K3 w - -", (62 * 474) / 86, "split passers on a and h"},
      // Black's half: a2 is Black's [1] = 150, + 100 outside; truncated toward zero
      {"4k3/8/8/8/8/8/p7/7K w - -", -(62 * 250) / 86, "Black passer on a2"},
      // All pieces on the board: scaled by 20 / 86; 48 + 100 outside
      {"rnbqkbnr/8/8/8/4P3/8/8/RNBQKBNR w KQkq -", (20 * 148) / 86, "passer with 62 units"},
      // King support in the endgame: 72 + 40 supported (king d5 beside e5) + 100
      {"4k3/8/8/3KP3/8/8/8/8 w - -", (62 * 212) / 86, "supported passer"},
      // Three passers in a row count two pairs: c4 d4 e4 48 * 3 + 2 * 40 + 200
      {"4k3/8/8/8/2PPP3/8/8/4K3 w - -", (62 * 424) / 86, "three connected passers"},
  };
  for (const PassedCase& c : cases) {
    SearchRecord* record = Prepared(c.fen);
    EXPECT_EQ(ScorePassedPawns(record), c.expected) << c.why;
  }
  // A hidden passer (e6 blocked, f5 behind it) on its own: 40, though no
  // file is passed (the frame would not call the stage for it).
  SearchRecord* record = Prepared("4k3/4p3/4P3/5P2/8/8/8/4K3 w - -");
  EXPECT_EQ(record->pawn_entry.passed_files[kWhite], 0);
  EXPECT_EQ(ScorePassedPawns(record), (62 * 40) / 86);
}

TEST(EvalPassedPawnsTest, OutsidePasserAgainstConnectedPassers) {
  // White's a4 is an outside passer on one wing; Black's d6/e6 are connected
  // passers and not outside. White 48; Black 20 + 20 + pair 20 (Black's [5]).
  SearchRecord* record = Prepared("4k3/7p/3pp3/8/P7/8/7P/4K3 w - -");
  EXPECT_EQ(record->pawn_entry.pawn_flags, 2);
  EXPECT_EQ(record->pawn_entry.outside_flags, 1);
  // Without White pieces the outside bonus is dropped ...
  EXPECT_EQ(ScorePassedPawns(record), (62 * (48 - 60)) / 86);
  // ... with a knight it counts (and the scale is 59 / 86).
  record = Prepared("4k3/7p/3pp3/8/P7/8/7P/1N2K3 w - -");
  EXPECT_EQ(ScorePassedPawns(record), (59 * (148 - 60)) / 86);
}

struct RaceCase {
  const char* fen;
  int expected;  // ScorePawnRace with the FEN's side to move
  const char* why;
};

TEST(EvalPawnRaceTest, Cases) {
  const RaceCase cases[] = {
      {"8/4k3/8/4K3/4P3/8/8/8 w - -", 525, "king e5 ahead of e4, White to move"},
      {"8/4k3/8/4K3/4P3/8/8/8 b - -", 525, "king e5 ahead of e4, Black to move: even distances"},
      {"8/3k4/8/4K3/4P3/8/8/8 w - -", 525, "defender on d7, White to move"},
      {"8/3k4/8/4K3/4P3/8/8/8 b - -", 0, "defender on d7, Black to move: caught"},
      {"4k3/8/4K3/4P3/8/8/8/8 b - -", 525, "king on the sixth rank in front of the pawn"},
      {"3k4/1K6/8/P7/8/8/8/8 w - -", 525, "rook pawn escorted to a8"},
      {"7k/8/8/8/P7/8/8/K7 w - -", 525 + 50 - 40, "a-pawn out of reach: four moves"},
      {"5k2/8/8/8/P7/8/8/K7 w - -", 525 + 50 - 40, "defender on the square's border, White to move"},
      {"5k2/8/8/8/P7/8/8/K7 b - -", 0, "defender on the square's border, Black to move"},
      {"7k/8/8/8/8/8/P7/K7 w - -", 525 + 50 - 50, "double step: a2 is six ranks away, one less"},
      {"k7/8/7P/8/p7/8/8/4K3 b - -", 525 + 50 - 20, "both run, White two moves away with the border flag"},
      {"k7/8/7P/8/p7/8/8/4K3 w - -", 525 + 50 - 20, "both run, Black's pawn caught"},
      {"3k4/8/8/8/8/8/P7/K3n3 w - -", 0, "a Black knight: no race"},
      // Black's h7 keeps White's check A away; its king is near enough to catch it.
      {"7k/7p/8/8/1P6/8/8/2K5 w - -", 525 + 50 - 40, "b4 runs four moves"},
      {"7k/7p/1K6/8/1P6/8/8/8 w - -", 525 + 50 - 50, "own king in front costs a move"},
      // A king in front of a rook pawn blocks it for good; Black's h7 runs (five, double step).
      {"7k/7p/K7/8/P7/8/8/8 w - -", -(525 + 50 - 50), "own king in front of the a-pawn"},
      // The border flag holds when the defender is on the border of any passer's
      // square, whatever the order of the files: a position and its mirror agree.
      // Black's a4 runs; Black's king is on the border of g6's square (not f5's).
      {"8/3k4/6P1/5P2/p5P1/4K3/8/8 b - -", 0, "both defenders on a border: no race term"},
      {"8/4k3/1P6/2P5/1P5p/3K4/8/8 b - -", 0, "its mirror image"},
  };
  for (const RaceCase& c : cases) {
    SearchRecord* record = Prepared(c.fen);
    const int expected = PawnRaceApplies(record) ? ScorePawnRace(record, game_wtm) : 0;
    EXPECT_EQ(expected, c.expected) << c.why;
  }
}

}  // namespace
