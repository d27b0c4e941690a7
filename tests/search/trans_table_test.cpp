// Transposition table: entry layout, store and probe of every bound type,
// mate scores relative to the node, replacement and ageing, stale marking,
// PV moves, the trojan test and a refused allocation.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "search/settings.h"
#include "search_test_support.h"

namespace {

constexpr uint64_t kBuckets = 1024;  // trans_log2 = 10

class TransTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSearchTestEnvironment(kBuckets);
    record_ = std::make_unique<SearchRecord>();
    // 20 units of non-pawn material: deep nodes use null_max as the reduction.
    record_->pos.piece_count[kWhite][0] = 20;
    record_->pos.piece_count[kBlack][0] = 20;
  }

  // A key in bucket `bucket` whose always-replace slot is 1 + `slot_bit`,
  // told apart from its neighbours by `high`.
  static uint64_t KeyFor(uint64_t bucket, int slot_bit, uint64_t high = 0) {
    return bucket | (static_cast<uint64_t>(slot_bit) << 10) | (high << 40);
  }

  SearchRecord* Record(uint64_t key) {
    record_->pos.hash_key = key;
    return record_.get();
  }

  int Probe(uint64_t key, int ply, int depth, int wtm, int* alpha, int beta, int* threat) {
    return ProbeTransTable(Record(key), ply, depth, wtm, alpha, beta, threat);
  }

  // Stores with the given move as the node's result (line, refutation or none).
  void Store(uint64_t key, int ply, int depth, int wtm, int type, int value, int threat = 0, Move move = 0) {
    SearchRecord* r = Record(key);
    r->pv[ply].pathl = static_cast<uint8_t>(move ? ply : ply - 1);
    r->pv[ply].path[ply] = move;
    r->current_move[ply] = move;
    StoreTransTable(r, ply, depth, wtm, type, value, threat);
  }

  std::unique_ptr<SearchRecord> record_;
};

TEST_F(TransTableTest, DataWordFieldsSitAtTheirBits) {
  const uint64_t data = ComposeEntryData(5, kTransExact, 1, 0x1fffff, 256, -32768);
  EXPECT_EQ(data >> 61, 5u);
  EXPECT_EQ((data >> 59) & 3, 3u);
  EXPECT_EQ((data >> 58) & 1, 1u);
  EXPECT_EQ((data >> 53) & 0x1f, 0u);
  EXPECT_EQ((data >> 32) & 0x1fffff, 0x1fffffu);
  EXPECT_EQ((data >> 17) & 0x7fff, 256u);
  EXPECT_EQ(data & 0x1ffff, 32768u);  // -32768 + 65536
  EXPECT_EQ(ComposeEntryData(0, 0, 0, 0, 0, 0), 65536u);
  EXPECT_EQ(EntryValue(data), -32768);
  EXPECT_EQ(EntryDraft(data), 256);
  EXPECT_EQ(EntryMove(data), 0x1fffffu);
  EXPECT_EQ(EntryThreat(data), 1);
  EXPECT_EQ(EntryType(data), 3);
  EXPECT_EQ(EntryAge(data), 5);
}

TEST_F(TransTableTest, BucketIsTheLowKeyBitsAndTheSlotTheNextBit) {
  ASSERT_EQ(trans_bucket_count, kBuckets);
  ASSERT_EQ(trans_log2, 10);
  EXPECT_EQ(TransBucketOf(0x3ffull), trans_table + 1023);
  // Bits above the mask (and above bit 31) do not choose the bucket.
  EXPECT_EQ(TransBucketOf(0x12345ull << 32 | 7), trans_table + 7);
  EXPECT_EQ(TransBucketOf(7 | 1ull << 10), trans_table + 7);
  EXPECT_EQ(AlwaysReplaceSlot(7), 1);
  EXPECT_EQ(AlwaysReplaceSlot(7 | 1ull << 10), 2);
  EXPECT_EQ(AlwaysReplaceSlot(7 | 1ull << 11), 1);
  // Black to move uses the complement of the position key.
  record_->pos.hash_key = 0x0123456789abcdefull;
  EXPECT_EQ(TransKey(record_.get(), kWhite), 0x0123456789abcdefull);
  EXPECT_EQ(TransKey(record_.get(), kBlack), ~0x0123456789abcdefull);
}

TEST_F(TransTableTest, WipedTableAnswersNothingEvenForKeyZero) {
  const uint64_t wiped = trans_table[0].entries[0].data;
  EXPECT_EQ(EntryAge(wiped), 7);
  EXPECT_EQ(wiped & ~(7ull << 61), 0u);
  for (int wtm : {kWhite, kBlack}) {
    record_->hash_move[4] = 12345;
    int alpha = -50;
    int threat = 1;
    EXPECT_EQ(Probe(0, 4, 8, wtm, &alpha, 50, &threat), ProbeNone);
    EXPECT_EQ(record_->hash_move[4], 0u);
    EXPECT_EQ(alpha, -50);
  }
  // The empty entry matched key 0, so it is current now.
  EXPECT_EQ(EntryAge(trans_table[0].entries[0].data), 1);
}

struct BoundCase {
  const char* name;
  int type;
  int value;
  int draft;
  int probe_depth;
  int alpha;
  int beta;
  int expected;
  int alpha_after;
};

// Probe depth 40 with 20 units: R = null_max = 16, so a draft of 24 or more
// qualifies for the avoid-null test.
const BoundCase bound_cases[] = {
    {"ExactDeepEnough", kTransExact, 50, 40, 40, 0, 100, ProbeExact, 50},
    {"ExactBelowAlphaStillExact", kTransExact, -80, 40, 40, 0, 100, ProbeExact, -80},
    {"ExactTablebaseDraft", kTransExact, 30, 256, 40, 0, 100, ProbeTablebase, 30},
    {"TablebaseUsableAtAnyDepthUpTo256", kTransExact, 30, 256, 256, 0, 100, ProbeTablebase, 30},
    {"ExactTooShallowAvoidsNull", kTransExact, 50, 30, 40, 0, 100, ProbeAvoidNull, 0},
    {"ExactTooShallowAtBetaNothing", kTransExact, 150, 30, 40, 0, 100, ProbeNone, 0},
    {"ExactFarTooShallowNothing", kTransExact, 50, 20, 40, 0, 100, ProbeNone, 0},
    {"LowerAtBetaFailsHigh", kTransLower, 100, 40, 40, 0, 100, ProbeFailHigh, 0},
    {"LowerBelowBetaNothing", kTransLower, 99, 40, 40, 0, 100, ProbeNone, 0},
    {"LowerNeverAvoidsNull", kTransLower, -500, 40, 40, 0, 100, ProbeNone, 0},
    {"UpperAtAlphaFailsLow", kTransUpper, 0, 40, 40, 0, 100, ProbeFailLow, 0},
    {"UpperAboveAlphaAvoidsNull", kTransUpper, 1, 40, 40, 0, 100, ProbeAvoidNull, 0},
    {"UpperAtBetaNothing", kTransUpper, 100, 40, 40, -200, 100, ProbeNone, -200},
    {"UpperTooShallowAvoidsNull", kTransUpper, -100, 30, 40, 0, 100, ProbeAvoidNull, 0},
};

class TransBoundTest : public TransTableTest, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(TransBoundTest, StoreThenProbe) {
  const BoundCase& c = GetParam();
  const uint64_t key = KeyFor(77, 1, 3);
  const Move move = MakeMove(12, 28, kPawn);
  Store(key, 6, c.draft, kWhite, c.type, c.value, 1, move);
  int alpha = c.alpha;
  int threat = 0;
  EXPECT_EQ(Probe(key, 6, c.probe_depth, kWhite, &alpha, c.beta, &threat), c.expected);
  EXPECT_EQ(alpha, c.alpha_after);
  EXPECT_EQ(threat, 1);
  // Every matching entry supplies its move, whatever the bound says; an
  // upper bound is stored without a move.
  EXPECT_EQ(record_->hash_move[6], c.type == kTransUpper ? 0u : move);
  // The other side to move never matches.
  alpha = c.alpha;
  threat = 0;
  EXPECT_EQ(Probe(key, 6, c.probe_depth, kBlack, &alpha, c.beta, &threat), ProbeNone);
  EXPECT_EQ(record_->hash_move[6], 0u);
  EXPECT_EQ(threat, 0);
}

INSTANTIATE_TEST_SUITE_P(Bounds, TransBoundTest, ::testing::ValuesIn(bound_cases),
                         [](const ::testing::TestParamInfo<BoundCase>& param) { return std::string(param.param.name); });

TEST_F(TransTableTest, MateScoresAreStoredRelativeToTheNode) {
  struct MateCase {
    int stored_ply;
    int value;
    int probe_ply;
    int expected;
    int raw;
  };
  // Mate 3 plies below ply 10, probed at ply 4: mate 3 plies below ply 4.
  const MateCase cases[] = {
      {10, MATE - 13, 4, MATE - 7, MATE - 4},
      {10, 13 - MATE, 4, 7 - MATE, 4 - MATE},
      {2, MATE - 5, 9, MATE - 12, MATE - 4},
      {5, 32468, 9, 32468, 32468},  // not a mate score: unchanged
      {5, -32468, 9, -32468, -32468},
  };
  uint64_t bucket = 1;
  for (const MateCase& c : cases) {
    const uint64_t key = KeyFor(bucket++, 0);
    Store(key, c.stored_ply, 20, kBlack, kTransExact, c.value);
    EXPECT_EQ(EntryValue(TransBucketOf(~key)->entries[0].data), c.raw);
    int alpha = -MATE;
    int threat = 0;
    ASSERT_EQ(Probe(key, c.probe_ply, 20, kBlack, &alpha, MATE, &threat), ProbeExact);
    EXPECT_EQ(alpha, c.expected) << c.stored_ply << " " << c.value;
  }
}

TEST_F(TransTableTest, MoveStoredByBoundType) {
  SearchRecord* r = Record(KeyFor(3, 0));
  r->pv[5].pathl = 7;
  r->pv[5].path[5] = 111;
  r->current_move[5] = 222;
  int alpha = 0;
  int threat = 0;
  StoreTransTable(r, 5, 8, kWhite, kTransExact, 10, 0);
  ProbeTransTable(r, 5, 8, kWhite, &alpha, 100, &threat);
  EXPECT_EQ(r->hash_move[5], 111u);
  // An exact result without a line of its own stores no move.
  r->pv[5].pathl = 4;
  StoreTransTable(r, 5, 8, kWhite, kTransExact, 10, 0);
  ProbeTransTable(r, 5, 8, kWhite, &alpha, 100, &threat);
  EXPECT_EQ(r->hash_move[5], 0u);
  StoreTransTable(r, 5, 8, kWhite, kTransLower, 10, 0);
  ProbeTransTable(r, 5, 8, kWhite, &alpha, 100, &threat);
  EXPECT_EQ(r->hash_move[5], 222u);
  StoreTransTable(r, 5, 8, kWhite, kTransUpper, 10, 0);
  ProbeTransTable(r, 5, 8, kWhite, &alpha, 100, &threat);
  EXPECT_EQ(r->hash_move[5], 0u);
}

TEST_F(TransTableTest, ShallowerCurrentResultGoesToTheAlwaysReplaceSlot) {
  const uint64_t deep = KeyFor(9, 0, 1);
  const uint64_t shallow_slot2 = KeyFor(9, 1, 2);
  const uint64_t shallow_slot1 = KeyFor(9, 0, 3);
  Store(deep, 3, 40, kWhite, kTransLower, 5, 0, 301);
  Store(shallow_slot2, 3, 20, kWhite, kTransLower, 6, 0, 302);
  TransBucket* bucket = TransBucketOf(deep);
  EXPECT_EQ(bucket->entries[0].key.load(), deep);
  EXPECT_EQ(bucket->entries[2].key.load(), shallow_slot2);
  Store(shallow_slot1, 3, 39, kWhite, kTransLower, 7, 0, 303);
  EXPECT_EQ(bucket->entries[0].key.load(), deep);
  EXPECT_EQ(bucket->entries[1].key.load(), shallow_slot1);
  EXPECT_EQ(EntryMove(bucket->entries[1].data), 303u);
  // All three are found.
  for (uint64_t key : {deep, shallow_slot2, shallow_slot1}) {
    int alpha = 0;
    int threat = 0;
    EXPECT_EQ(Probe(key, 3, 4, kWhite, &alpha, 1, &threat), ProbeFailHigh);
  }
}

TEST_F(TransTableTest, AsDeepOrOldEntryZeroGivesWayAndMovesDown) {
  const uint64_t first = KeyFor(11, 1, 1);   // old key's slot: 2
  const uint64_t second = KeyFor(11, 0, 2);  // new key's slot: 1
  Store(first, 3, 40, kWhite, kTransLower, 5, 0, 401);
  // Equal depth in the same search replaces entry 0; the old entry moves
  // into the slot chosen by its own key bit.
  Store(second, 3, 40, kWhite, kTransLower, 6, 0, 402);
  TransBucket* bucket = TransBucketOf(first);
  EXPECT_EQ(bucket->entries[0].key.load(), second);
  EXPECT_EQ(bucket->entries[2].key.load(), first);
  EXPECT_EQ(EntryMove(bucket->entries[2].data), 401u);
  // A later search: even a shallow store takes entry 0 from the old result.
  shared->hash_age = 2;
  const uint64_t third = KeyFor(11, 0, 3);
  Store(third, 3, 4, kWhite, kTransLower, 7, 0, 403);
  EXPECT_EQ(bucket->entries[0].key.load(), third);
  EXPECT_EQ(bucket->entries[1].key.load(), second);
  EXPECT_EQ(EntryAge(bucket->entries[1].data), 1);
  // The same key again: replaced in place, nothing pushed down.
  Store(third, 3, 8, kWhite, kTransLower, 8, 0, 404);
  EXPECT_EQ(bucket->entries[0].key.load(), third);
  EXPECT_EQ(bucket->entries[1].key.load(), second);
  EXPECT_EQ(EntryMove(bucket->entries[0].data), 404u);
}

TEST_F(TransTableTest, ProbeRefreshesTheAgeOfMatchingEntries) {
  const uint64_t key = KeyFor(13, 1, 1);
  Store(key, 3, 40, kWhite, kTransLower, 5, 0, 9);
  shared->hash_age = 4;
  int alpha = 0;
  int threat = 0;
  Probe(key, 3, 60, kWhite, &alpha, 100, &threat);
  EXPECT_EQ(EntryAge(TransBucketOf(key)->entries[0].data), 4);
  // Now current again, the deeper entry defends entry 0 against a shallow store.
  Store(KeyFor(13, 0, 2), 3, 8, kWhite, kTransLower, 5, 0, 10);
  EXPECT_EQ(TransBucketOf(key)->entries[0].key.load(), key);
}

TEST_F(TransTableTest, EntryZeroMoveComesFirstThenTheSlotsMove) {
  const uint64_t key = KeyFor(15, 0, 1);
  TransBucket* bucket = TransBucketOf(key);
  // Entry 0 with move 0 (an upper bound), slot 1 with a move: the slot's move is used.
  bucket->entries[0].data = ComposeEntryData(1, kTransUpper, 0, 0, 40, 0);
  bucket->entries[0].key = key;
  bucket->entries[1].data = ComposeEntryData(1, kTransLower, 1, 555, 8, 0);
  bucket->entries[1].key = key;
  int alpha = 0;
  int threat = 0;
  EXPECT_EQ(Probe(key, 3, 8, kWhite, &alpha, 100, &threat), ProbeFailLow);
  EXPECT_EQ(record_->hash_move[3], 0u);  // entry 0 decided before the slot was read
  alpha = -100;
  EXPECT_EQ(Probe(key, 3, 8, kWhite, &alpha, 100, &threat), ProbeAvoidNull);
  EXPECT_EQ(record_->hash_move[3], 555u);
  EXPECT_EQ(threat, 1);
  bucket->entries[0].data = ComposeEntryData(1, kTransLower, 0, 666, 4, 0);
  EXPECT_EQ(Probe(key, 3, 8, kWhite, &alpha, 100, &threat), ProbeNone);
  EXPECT_EQ(record_->hash_move[3], 666u);
}

TEST_F(TransTableTest, StaleEntriesKeepMovesButGiveNoBound) {
  const uint64_t key = KeyFor(17, 1, 1);
  Store(key, 3, 40, kWhite, kTransExact, 77, 1, 4321);
  const uint64_t before = TransBucketOf(key)->entries[0].data;
  MarkHashEntriesStale();
  const uint64_t after = TransBucketOf(key)->entries[0].data;
  EXPECT_EQ(after, (before & 0xe7fffffffffe0000ull) | 0x10000);
  EXPECT_EQ(EntryType(after), 0);
  EXPECT_EQ(EntryValue(after), 0);
  EXPECT_EQ(EntryDraft(after), 40);
  EXPECT_EQ(EntryAge(after), EntryAge(before));
  int alpha = -10;
  int threat = 0;
  EXPECT_EQ(Probe(key, 3, 8, kWhite, &alpha, 10, &threat), ProbeNone);
  EXPECT_EQ(alpha, -10);
  EXPECT_EQ(record_->hash_move[3], 4321u);
  EXPECT_EQ(threat, 1);
  // Within the same age its draft still defends entry 0.
  Store(KeyFor(17, 0, 2), 3, 8, kWhite, kTransLower, 5);
  EXPECT_EQ(TransBucketOf(key)->entries[0].key.load(), key);
}

TEST_F(TransTableTest, SavePVMoveToHashReplacesOnlyTheMove) {
  SearchRecord* r = Record(KeyFor(19, 0, 1));
  const uint64_t key = TransKey(r, kBlack);
  Store(KeyFor(19, 0, 1), 4, 40, kBlack, kTransExact, 33, 0, 100);
  r->pv[4].path[4] = 200;
  SavePVMoveToHash(r, 4, kBlack);
  TransEntry& first = TransBucketOf(key)->entries[0];
  EXPECT_EQ(EntryMove(first.data), 200u);
  EXPECT_EQ(EntryValue(first.data), 33);
  EXPECT_EQ(EntryType(first.data), kTransExact);
  // Not in the table: a move-only entry in the always-replace slot.
  shared->hash_age = 3;
  SearchRecord* other = Record(KeyFor(19, 1, 2));
  other->pv[4].path[4] = 300;
  SavePVMoveToHash(other, 4, kWhite);
  TransEntry& slot = TransBucketOf(KeyFor(19, 1, 2))->entries[2];
  EXPECT_EQ(slot.key.load(), KeyFor(19, 1, 2));
  EXPECT_EQ(slot.data.load(), ComposeEntryData(3, 0, 0, 300, 0, 0));
  // Found in the slot: its move is replaced in place.
  other->pv[4].path[4] = 301;
  SavePVMoveToHash(other, 4, kWhite);
  EXPECT_EQ(slot.data.load(), ComposeEntryData(3, 0, 0, 301, 0, 0));
  int alpha = 0;
  int threat = 0;
  EXPECT_EQ(ProbeTransTable(other, 4, 4, kWhite, &alpha, 10, &threat), ProbeNone);
  EXPECT_EQ(other->hash_move[4], 301u);
}

TEST_F(TransTableTest, WipeEmptiesEveryEntry) {
  Store(KeyFor(21, 0, 1), 3, 40, kWhite, kTransExact, 5, 1, 9);
  Store(KeyFor(21, 1, 2), 3, 4, kWhite, kTransExact, 5, 1, 9);
  ClearTransTable();
  for (const TransEntry& entry : TransBucketOf(KeyFor(21, 0, 0))->entries) {
    EXPECT_EQ(entry.data.load(), 7ull << 61);
    EXPECT_EQ(entry.key.load(), 0u);
  }
}

TEST_F(TransTableTest, ResizeRoundsDownAndARefusedSizeKeepsTheTable) {
  EXPECT_TRUE(ResizeTransTable(1000));
  EXPECT_EQ(trans_bucket_count, 512u);
  EXPECT_EQ(trans_mask, 511u);
  EXPECT_EQ(trans_log2, 9);
  EXPECT_EQ(TransTableBytes(), 512u * 48);
  TransBucket* table = trans_table;
  ::testing::internal::CaptureStdout();
  shared->display_flags = DISPLAY_GENERAL;
  EXPECT_FALSE(ResizeTransTable(1ull << 50));
  shared->display_flags = 0;
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "malloc() failed, not enough memory.\n");
  EXPECT_EQ(trans_table, table);
  EXPECT_EQ(trans_bucket_count, 512u);
  EXPECT_TRUE(ResizeTransTable(0));
  EXPECT_EQ(trans_bucket_count, 1u);
  EXPECT_EQ(trans_log2, 0);
  EXPECT_EQ(AlwaysReplaceSlot(1), 2);
}

class TrojanTest : public TransTableTest {
 protected:
  std::string Run() {
    ::testing::internal::CaptureStdout();
    CheckTrojanAndClearHash(RootRecord());
    return ::testing::internal::GetCapturedStdout();
  }
};

TEST_F(TrojanTest, MessagesOnTheFirstSearchWithAndWithoutThePattern) {
  last_trojan_check = 0;
  shared->display_flags = DISPLAY_GENERAL;
  const std::string pattern = "r2q3k/8/8/7p/6b1/7P/8/6K1 w - -";
  SetRootPosition(pattern);
  Store(KeyFor(23, 0, 1), 3, 40, kWhite, kTransExact, 5, 0, 9);
  EXPECT_EQ(Run(), "              trojan check enabled\n              clearing hash tables\n");
  EXPECT_EQ(shared->trojan_check, 1);
  EXPECT_EQ(EntryType(TransBucketOf(KeyFor(23, 0, 1))->entries[0].data), 0);
  EXPECT_EQ(Run(), "");
  SetRootPosition("r2q3k/8/8/7p/6b1/8/7P/6K1 w - -");  // defender's pawn gone from h3
  EXPECT_EQ(Run(), "              clearing hash tables\n");
  EXPECT_EQ(shared->trojan_check, 0);
  EXPECT_EQ(Run(), "");
  shared->display_flags = 0;
}

TEST_F(TrojanTest, PatternsOfBothKingsAndBothWings) {
  struct Case {
    const char* fen;
    int expected;
  };
  const Case cases[] = {
      {"r2q3k/8/8/7p/6b1/7P/8/6K1 w - -", 1},
      {"r2q3k/8/8/7p/6n1/7P/8/7K w - -", 1},   // knight, king on h1
      {"r2q3k/8/8/7p/6b1/7P/8/5K2 w - -", 0},  // king on f1
      {"3q3k/8/8/7p/6b1/7P/8/6K1 w - -", 0},   // no rook
      {"r6k/8/8/7p/6b1/7P/8/6K1 w - -", 0},    // no queen
      {"r2q3k/8/8/8/6bp/7P/8/6K1 w - -", 0},   // attacker's pawn not on h5
      {"k7/8/8/p7/1b6/P7/8/KQ1R4 w - -", 0},   // White's own men do not attack White
      {"k7/8/8/p7/1b6/P7/8/Kq1r4 w - -", 1},
      {"1k6/8/p7/1N6/P7/8/8/1RQ4K w - -", 1},  // Black king b8
      {"6k1/8/7p/6B1/7P/8/8/1RQ4K b - -", 1},  // Black king g8
      {"6k1/8/7p/6B1/7P/8/8/2Q4K b - -", 0},
  };
  for (const Case& c : cases) {
    SetRootPosition(c.fen);
    EXPECT_EQ(TrojanPatternPresent(RootRecord()), c.expected) << c.fen;
  }
}

TEST_F(TrojanTest, FiftyMoveFixRepeatsBeforeEverySearch) {
  SetRootPosition("4k3/8/8/8/8/8/8/4K2R w - -");
  last_trojan_check = 0;
  shared->display_flags = DISPLAY_GENERAL;
  RootRecord()->ply_status[0].fifty_count = 81;
  for (int search = 0; search < 2; ++search) {
    Store(KeyFor(25, 0, 1), 3, 40, kWhite, kTransExact, 5, 0, 9);
    EXPECT_EQ(Run(), "              clearing hash tables (50 moves fix)\n");
    EXPECT_EQ(EntryType(TransBucketOf(KeyFor(25, 0, 1))->entries[0].data), 0);
  }
  RootRecord()->ply_status[0].fifty_count = 80;
  EXPECT_EQ(Run(), "");
  RootRecord()->ply_status[0].fifty_count = 0;
  shared->display_flags = 0;
}

}  // namespace
