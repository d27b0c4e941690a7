// Pawn structure entries computed by hand, and the pawn hash table.
#include <gtest/gtest.h>

#include <cstring>

#include "eval_fixture.h"

namespace {

int FileSet(const char* files) {
  int set = 0;
  for (const char* c = files; *c; c++) set |= 1 << (*c - 'a');
  return set;
}

PawnHashEntry EntryFor(const char* fen) {
  SearchRecord* record = SetupFen(fen);
  PawnHashEntry entry;
  ComputePawnEntry(record, &entry);
  EXPECT_EQ(entry.key, record->pos.pawn_hash_key);
  return entry;
}

TEST(EvalPawnsTest, DoubledPawnsBesideASupporter) {
  // c3 (1, doubled -5, duo +2), c4 (3, doubled -5, defended by d3), d3 (10, duo +2).
  const PawnHashEntry e = EntryFor("4k3/8/8/8/2P5/2PP4/8/4K3 w - -");
  EXPECT_EQ(e.score, 8);
  EXPECT_EQ(e.weak_pawns[kWhite], 0);
  EXPECT_EQ(e.endgame_term, 65);
  EXPECT_EQ(e.pawn_files[kWhite], FileSet("cd"));
  EXPECT_EQ(e.passed_files[kWhite], FileSet("cd"));
  EXPECT_EQ(e.pawn_flags, 1);
  EXPECT_EQ(e.open_files, 255 & ~FileSet("cd"));
  EXPECT_EQ(e.outside_flags, 2);  // passers beyond both wings of no Black pawns
  EXPECT_EQ(e.candidate_files[kWhite], 0);
  // Shelter files a..h for White: 6 5 2 2 4 4 5 6; for Black: 6 5 4 3 4 4 5 6.
  EXPECT_EQ(e.king_shelter[3][kWhite], 13);
  EXPECT_EQ(e.king_shelter[2][kWhite], 8);
  EXPECT_EQ(e.king_shelter[1][kWhite], 10);
  EXPECT_EQ(e.king_shelter[0][kWhite], 15);
  EXPECT_EQ(e.king_shelter[3][kBlack], 15);
  EXPECT_EQ(e.king_shelter[2][kBlack], 11);
  EXPECT_EQ(e.king_shelter[1][kBlack], 11);
  EXPECT_EQ(e.king_shelter[0][kBlack], 15);
}

TEST(EvalPawnsTest, IsolatedDoubledPawnsPayOnlyForWeakness) {
  // c3 1 + c4 3, both isolated (no doubled term): - "pawn weak [n]"[2].
  const PawnHashEntry e = EntryFor("4k3/8/8/8/2P5/2P5/8/4K3 w - -");
  EXPECT_EQ(e.score, 1 + 3 - 20);
  EXPECT_EQ(e.weak_pawns[kWhite], 2);
  EXPECT_EQ(e.outside_flags, 1);  // a single file counts as one wing
}

TEST(EvalPawnsTest, DuoAndIslands) {
  EXPECT_EQ(EntryFor("4k3/8/8/8/3PP3/8/8/4K3 w - -").score, 13 + 13 + 2 + 2);
  // Files a b d e g: three islands (-15), g2 isolated (-10), two duos (+8), d2/e2 -12 each.
  const PawnHashEntry e = EntryFor("4k3/8/8/8/8/8/PP1PP1P1/4K3 w - -");
  EXPECT_EQ(e.score, -12 - 12 + 8 - 15 - 10);
  EXPECT_EQ(e.weak_pawns[kWhite], 1);
}

TEST(EvalPawnsTest, BackwardPawnAndBlackMirror) {
  // White c3 backward (cannot advance past b5's attack, nothing behind it),
  // d4 passed and defended by c3; Black b5 isolated, not passed.
  const PawnHashEntry e = EntryFor("4k3/8/8/1p6/3P4/2P5/8/4K3 w - -");
  EXPECT_EQ(e.weak_pawns[kWhite], 1);
  EXPECT_EQ(e.weak_pawns[kBlack], 1);
  EXPECT_EQ(e.score, (1 + 13 - 10) - (3 - 10));
  EXPECT_EQ(e.endgame_term, 65);
  EXPECT_EQ(e.passed_files[kWhite], FileSet("d"));
  EXPECT_EQ(e.passed_files[kBlack], 0);
  EXPECT_EQ(e.candidate_files[kWhite], 0);
  EXPECT_EQ(e.pawn_flags, 1);
  EXPECT_EQ(e.outside_flags, 1);  // d lies more than one file beyond b on the h side
}

TEST(EvalPawnsTest, DefendedPawnsMoveThePhaseTerm) {
  // White b2-c3-d4 chain: two defended; Black f7-g6: one defended.
  const PawnHashEntry e = EntryFor("4k3/5p2/6p1/8/3P4/2P5/1P6/4K3 w - -");
  EXPECT_EQ(e.endgame_term, 64 + 2 - 1);
}

TEST(EvalPawnsTest, CandidatesAndHiddenPassers) {
  // c4 walks to c5, where d6 attacks it once and d4 supports it once: a candidate.
  const PawnHashEntry c = EntryFor("4k3/8/3p4/8/2PP4/8/8/4K3 w - -");
  EXPECT_EQ(c.candidate_files[kWhite], FileSet("c"));
  EXPECT_EQ(c.candidate_files[kBlack], 0);
  EXPECT_EQ(c.passed_files[kWhite] | c.passed_files[kBlack], 0);
  EXPECT_EQ(c.outside_flags, 0x10);

  // Majority: a4 cannot walk (b5 attacks it) but b2 and c2 stand beside it
  // and Black has only the b-pawn there.
  const PawnHashEntry m = EntryFor("4k3/8/8/1p6/P7/8/1PP5/4K3 w - -");
  EXPECT_TRUE(m.candidate_files[kWhite] & FileSet("a"));
  // With a Black pawn on d7 the majority is held.
  EXPECT_FALSE(EntryFor("4k3/3p4/8/1p6/P7/8/1PP5/4K3 w - -").candidate_files[kWhite] & FileSet("a"));

  // e6 blocked by e7 with f5 behind it toward h: a hidden passer.
  const PawnHashEntry h = EntryFor("4k3/4p3/4P3/5P2/8/8/8/4K3 w - -");
  EXPECT_EQ(h.hidden_passed_files[kWhite], FileSet("e"));
  EXPECT_EQ(h.passed_files[kWhite], 0);
  // A Black pawn on g7 blocks f5's way: no hidden passer.
  EXPECT_EQ(EntryFor("4k3/4p1p1/4P3/5P2/8/8/8/4K3 w - -").hidden_passed_files[kWhite], 0);
  // Black's mirror: d3 blocked by d2, c4 behind it toward a.
  EXPECT_EQ(EntryFor("4k3/8/8/8/2p5/3p4/3P4/4K3 w - -").hidden_passed_files[kBlack], FileSet("d"));
}

TEST(EvalPawnsTest, AdjacentEnemyPawnAheadStopsAPasser) {
  const PawnHashEntry e = EntryFor("4k3/8/8/3p4/4P3/8/8/4K3 w - -");
  EXPECT_EQ(e.passed_files[kWhite], 0);
  EXPECT_EQ(e.passed_files[kBlack], 0);
  // A pawn on the seventh rank is passed though it adds nothing to the advance set.
  EXPECT_EQ(EntryFor("4k3/P7/8/8/8/8/8/4K3 w - -").passed_files[kWhite], FileSet("a"));
}

TEST(EvalPawnsTest, ShelterOfTheAFile) {
  // a2 only: 4/2 + 0 on file a, then 5 and 4 on b and c.
  EXPECT_EQ(EntryFor("4k3/8/8/8/8/8/P7/4K3 w - -").king_shelter[3][kWhite], 2 + 5 + 4);
  EXPECT_EQ(EntryFor("4k3/8/8/8/8/8/8/4K3 w - -").king_shelter[3][kWhite], 6 + 5 + 4);
  // Black a3 only: storm 3 + half-open 4.
  EXPECT_EQ(EntryFor("4k3/8/8/8/8/p7/8/4K3 w - -").king_shelter[3][kWhite], 7 + 5 + 4);
}

TEST(EvalPawnsTest, ShelterSaturatesWithLargeTerms) {
  int32_t saved[8];
  std::memcpy(saved, king_safe_open_file, sizeof saved);
  for (int32_t& v : king_safe_open_file) v = 200;
  const PawnHashEntry e = EntryFor("4k3/8/8/8/8/8/8/4K3 w - -");
  for (int zone = 0; zone < 4; zone++) EXPECT_EQ(e.king_shelter[zone][kWhite], 255);
  for (int32_t& v : king_safe_open_file) v = -50;
  EXPECT_EQ(EntryFor("4k3/8/8/8/8/8/8/4K3 w - -").king_shelter[0][kBlack], 0);
  std::memcpy(king_safe_open_file, saved, sizeof saved);
}

TEST(EvalPawnHashTest, StoredEntryProbesBackEqual) {
  InitEvalTestEnvironment();
  ASSERT_NE(pawn_hash_table, nullptr);
  SearchRecord* record = SetupFen("r1bqkbnr/pp3ppp/2n1p3/2ppP3/3P4/2P2N2/PP3PPP/RNBQKB1R w KQkq -");
  ClearPawnHashTable();
  const int score = ScorePawnStructure(record);
  PawnHashEntry computed;
  ComputePawnEntry(record, &computed);
  EXPECT_EQ(std::memcmp(&record->pawn_entry, &computed, sizeof computed), 0);
  EXPECT_EQ(score, computed.score);

  PawnHashEntry stored;
  LoadPawnSlot(pawn_hash_table[record->pos.pawn_hash_key & pawn_hash_mask], &stored);
  EXPECT_EQ(std::memcmp(&stored, &computed, sizeof computed), 0);

  // Another structure, then back: the slot answers and is copied whole.
  const uint64_t slot = record->pos.pawn_hash_key & pawn_hash_mask;
  bool moved_away = false;
  for (const char* fen : {"4k3/pp6/8/8/8/8/PP6/4K3 w - -", "4k3/p7/8/8/8/8/P7/4K3 w - -", "4k3/7p/8/8/8/8/7P/4K3 w - -"}) {
    SearchRecord* other = SetupFen(fen);
    if ((other->pos.pawn_hash_key & pawn_hash_mask) == slot) continue;
    ScorePawnStructure(other);
    moved_away = true;
    break;
  }
  ASSERT_TRUE(moved_away);
  record = SetupFen("r1bqkbnr/pp3ppp/2n1p3/2ppP3/3P4/2P2N2/PP3PPP/RNBQKB1R w KQkq -");
  PawnHashEntry planted = computed;
  planted.score = 12345;  // only a hit can return this
  StorePawnSlot(pawn_hash_table[record->pos.pawn_hash_key & pawn_hash_mask], planted);
  EXPECT_EQ(ScorePawnStructure(record), 12345);
  EXPECT_EQ(std::memcmp(&record->pawn_entry, &planted, sizeof planted), 0);

  // The thread's own copy is asked first: a wiped table does not matter.
  ClearPawnHashTable();
  EXPECT_EQ(ScorePawnStructure(record), 12345);
  // A miss computes and always replaces.
  record->pawn_entry.key = 0;
  EXPECT_EQ(ScorePawnStructure(record), score);
  LoadPawnSlot(pawn_hash_table[record->pos.pawn_hash_key & pawn_hash_mask], &stored);
  EXPECT_EQ(std::memcmp(&stored, &computed, sizeof computed), 0);
}

TEST(EvalPawnHashTest, ZeroedSlotAnswersAPawnlessKey) {
  SearchRecord* record = SetupFen("4k3/8/8/8/8/8/8/R3K3 w - -");
  ASSERT_EQ(record->pos.pawn_hash_key, 0u);
  ClearPawnHashTable();
  EXPECT_EQ(ScorePawnStructure(record), 0);
  EXPECT_EQ(record->pawn_entry.open_files, 0);
  EXPECT_EQ(record->pawn_entry.endgame_term, 0);
}

TEST(EvalPawnHashTest, SizingAndAbsentTable) {
  InitEvalTestEnvironment();
  const uint64_t before = pawn_entries;
  EXPECT_EQ(AllocatePawnHashTable(1000), 512u);
  EXPECT_EQ(pawn_hash_mask, 511u);
  EXPECT_EQ(AllocatePawnHashTable(1), 1u);
  EXPECT_EQ(pawn_hash_mask, 0u);
  EXPECT_EQ(AllocatePawnHashTable(0), 0u);
  EXPECT_EQ(pawn_hash_table, nullptr);
  // Without a table every probe computes.
  SearchRecord* record = SetupFen("4k3/8/8/8/2P5/2PP4/8/4K3 w - -");
  EXPECT_EQ(ScorePawnStructure(record), 8);
  AllocatePawnHashTable(before);
  ASSERT_NE(pawn_hash_table, nullptr);
}

}  // namespace
