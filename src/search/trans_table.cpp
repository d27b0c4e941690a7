/*
 * Lets search threads reuse earlier results. A key picks one bucket, where a probe looks at the
 * depth-kept entry and then at the one always-replace entry the key selects; a store writes to
 * those same places. Mate scores are converted on the way in and out so that they hold at any ply.
 * ResizeTransTable has to install a table before the first probe or store. Between searches the
 * table can be emptied, or just its values spoiled, as happens when the trojan flag changes.
 */
#include "search/trans_table.h"

#include <new>

#include "base/output.h"
#include "board/tables.h"
#include "platform/memory.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "search/settings.h"

TransBucket* trans_table = nullptr;
uint64_t trans_bucket_count = 0;
uint64_t trans_mask = 0;
// trans_log2 is defined with the driver's hash-size settings (records/globals.cpp).
int32_t last_trojan_check = 0;

namespace {

// Used when not even the first table can be had, so the search never indexes
// a missing table.
TransBucket fallback_bucket[1];
// Size of the mapped table; 0 while the fallback bucket (or nothing) is in use.
uint64_t mapped_bytes = 0;

constexpr uint64_t kAgeMask = 7ull << 61;
constexpr uint64_t kMoveMask = 0x1fffffull << 32;

// Only the age bits change. A refreshed entry 0 counts as current again, so StoreTransTable gives
// it up only to a result at least as deep.
inline uint64_t WithAge(uint64_t data, int age) {
  return (data & ~kAgeMask) | (static_cast<uint64_t>(age & 7) << 61);
}

// Turns a mate score stored relative to its node into one relative to `ply`.
inline int MateFromTable(int value, int ply) {
  if (value > kMateBound) return value - ply + 1;
  if (value < -kMateBound) return value + ply - 1;
  return value;
}

// A winning mate value V found at ply 5 is stored as V + 4 and read back at ply 3 as V + 2: the
// same mate, two plies nearer the root.
inline int MateToTable(int value, int ply) {
  if (value > kMateBound) return value + ply - 1;
  if (value < -kMateBound) return value - ply + 1;
  return value;
}

// Applies one matching entry to the probe. Returns the final result when the
// entry decides the node, else -1 with *result possibly raised to AvoidNull.
int UseMatchingEntry(uint64_t data, int ply, int depth, int null_depth, int* alpha, int beta, int* result) {
  const int type = EntryType(data);
  const int draft = EntryDraft(data);
  int value = EntryValue(data);
  // The null-move test looks at the value as stored.
  if ((type == kTransUpper || type == kTransExact) && draft >= null_depth && value < beta) {
    *result = ProbeAvoidNull;
  }
  // Too shallow to decide the node, but the null-move hint set above still stands.
  if (draft < depth) return -1;
  value = MateFromTable(value, ply);
  switch (type) {
    // An exact value goes out through alpha without being compared with the window.
    case kTransExact:
      *alpha = value;
      return draft == kTablebaseDraft ? ProbeTablebase : ProbeExact;
    case kTransUpper:
      if (value <= *alpha) return ProbeFailLow;
      break;
    case kTransLower:
      if (value >= beta) return ProbeFailHigh;
      break;
    // Entries with no bound, such as SavePVMoveToHash writes, supply a move but no result.
    default:
      break;
  }
  return -1;
}

// count must be a power of two, or the mask would skip buckets. With 8 buckets the mask is 7 and
// the log 3. Zero bytes marks a table that must not be unmapped.
void InstallTable(TransBucket* table, uint64_t count, uint64_t bytes) {
  trans_table = table;
  trans_bucket_count = count;
  trans_mask = count - 1;
  int log2 = 0;
  while ((1ull << log2) < count) ++log2;
  trans_log2 = log2;
  mapped_bytes = bytes;
}

}  // namespace

// Complementing the key keeps the same placement with the other side to move from matching.
uint64_t TransKey(const SearchRecord* record, int wtm) {
  return wtm ? record->pos.hash_key : ~record->pos.hash_key;
}

TransBucket* TransBucketOf(uint64_t key) {
  return trans_table + ((key & 0xffffffffull) & trans_mask);
}

// With 8 buckets, key 13 (binary 1101) goes to bucket 5 by its low three bits, and bit 3, being
// set, selects entry 2.
int AlwaysReplaceSlot(uint64_t key) { return 1 + static_cast<int>((key >> trans_log2) & 1); }

bool ResizeTransTable(uint64_t bucket_count) {
  // Comparing with half the request rounds down without overflow: 1000 gives 512, and 0 or 1 gives
  // 1.
  uint64_t count = 1;
  while (count <= bucket_count / 2) count *= 2;
  const uint64_t bytes = count * sizeof(TransBucket);
  // The new table is mapped before the old one is released, so a refusal leaves the old one
  // usable, but both need memory for a moment.
  void* block = MapZeroedPages(bytes);
  if (block == nullptr) {
    PrintMasked(DISPLAY_GENERAL, "malloc() failed, not enough memory.\n");
    if (trans_table == nullptr) {
      new (&fallback_bucket[0]) TransBucket();
      InstallTable(fallback_bucket, 1, 0);
    }
    return false;
  }
  if (mapped_bytes != 0) UnmapPages(trans_table, mapped_bytes);
  TransBucket* table = static_cast<TransBucket*>(block);
  for (uint64_t i = 0; i < count; ++i) new (&table[i]) TransBucket();
  InstallTable(table, count, bytes);
  return true;
}

uint64_t TransTableBytes() { return trans_bucket_count * sizeof(TransBucket); }

int ProbeTransTable(SearchRecord* record, int ply, int depth, int wtm, int* alpha, int beta, int* threat) {
  record->hash_move[ply] = 0;
  int result = ProbeNone;
  const int units = record->pos.piece_count[wtm][0];
  // An entry at least this deep with an upper bound below beta suggests that a null move would not
  // fail high either.
  const int null_depth = depth - NullMoveReduction(depth, units);
  const uint64_t key = TransKey(record, wtm);
  TransBucket* bucket = TransBucketOf(key);
  const int age = shared->hash_age;

  TransEntry& first = bucket->entries[0];
  if (first.key.load() == key) {
    const uint64_t data = WithAge(first.data.load(), age);
    first.data.store(data);
    record->hash_move[ply] = EntryMove(data);
    *threat = EntryThreat(data);
    const int decided = UseMatchingEntry(data, ply, depth, null_depth, alpha, beta, &result);
    if (decided >= 0) return decided;
  }

  // Reached also when entry 0 matched but settled nothing: a shallower result for the same
  // position may sit here with a different bound.
  TransEntry& other = bucket->entries[AlwaysReplaceSlot(key)];
  if (other.key.load() == key) {
    const uint64_t data = WithAge(other.data.load(), age);
    other.data.store(data);
    // The move from entry 0 has precedence; this one only fills a gap.
    if (record->hash_move[ply] == 0) record->hash_move[ply] = EntryMove(data);
    *threat = EntryThreat(data);
    const int decided = UseMatchingEntry(data, ply, depth, null_depth, alpha, beta, &result);
    if (decided >= 0) return decided;
  }
  return result;
}

void StoreTransTable(SearchRecord* record, int ply, int depth, int wtm, int type, int value, int threat) {
  value = MateToTable(value, ply);
  // An upper bound keeps move 0, since no move proved best.
  Move move = 0;
  if (type == kTransExact) {
    if (record->pv[ply].pathl >= ply) move = record->pv[ply].path[ply];
  } else if (type == kTransLower) {
    move = record->current_move[ply];
  }
  const int age = shared->hash_age;
  const uint64_t data = ComposeEntryData(age, type, threat, move, depth, value);
  const uint64_t key = TransKey(record, wtm);
  TransBucket* bucket = TransBucketOf(key);

  TransEntry& first = bucket->entries[0];
  const uint64_t old_data = first.data.load();
  // If entry 0 has draft 40 and age 3, a depth 24 result takes its place when the current age is 4
  // but goes to the always-replace slot when it is 3. Age 0 never counts as old, so such an entry
  // yields to depth alone.
  const int old_age = EntryAge(old_data);
  if ((old_age != 0 && old_age != age) || depth >= EntryDraft(old_data)) {
    // The old entry 0 gives way but survives in its own always-replace slot.
    const uint64_t old_key = first.key.load();
    // With the same key, a copy would only leave the superseded result in the slot.
    if (old_key != key) {
      TransEntry& slot = bucket->entries[AlwaysReplaceSlot(old_key)];
      slot.data.store(old_data);
      slot.key.store(old_key);
    }
    first.data.store(data);
    first.key.store(key);
    return;
  }
  TransEntry& slot = bucket->entries[AlwaysReplaceSlot(key)];
  slot.data.store(data);
  slot.key.store(key);
}

void SavePVMoveToHash(SearchRecord* record, int ply, int wtm) {
  const uint64_t key = TransKey(record, wtm);
  TransBucket* bucket = TransBucketOf(key);
  const uint64_t move = static_cast<uint64_t>(record->pv[ply].path[ply] & 0x1fffff) << 32;

  TransEntry& first = bucket->entries[0];
  const uint64_t first_data = first.data.load();
  if (first.key.load() == key && EntryAge(first_data) != 0) {
    // Swapping only the move bits keeps the entry's bound, draft and age.
    first.data.store((first_data & ~kMoveMask) | move);
    return;
  }
  TransEntry& slot = bucket->entries[AlwaysReplaceSlot(key)];
  if (slot.key.load() == key) {
    slot.data.store((slot.data.load() & ~kMoveMask) | move);
    return;
  }
  // The position is in neither place checked, so the move gets an entry without a bound, in the
  // always-replace slot where it displaces no depth-kept result.
  slot.data.store(ComposeEntryData(shared->hash_age, kTransNoBound, 0, static_cast<Move>(move >> 32), 0, 0));
  slot.key.store(key);
}

void ClearTransTable() {
  for (uint64_t b = 0; b < trans_bucket_count; ++b) {
    for (TransEntry& entry : trans_table[b].entries) {
      // Age 7 with draft 0 lets the first store of depth 0 or more take entry 0.
      entry.data.store(kAgeMask);
      entry.key.store(0);
    }
  }
}

void MarkHashEntriesStale() {
  for (uint64_t b = 0; b < trans_bucket_count; ++b) {
    for (TransEntry& entry : trans_table[b].entries) {
      // Where the mask has cleared the value field, the bias put there reads back as 0.
      entry.data.store((entry.data.load() & hash_stale_mask) | static_cast<uint64_t>(kTransValueBias));
    }
  }
}

namespace {

// One corner pattern: the king on either of its two squares and every other listed square occupied
// as described.
struct TrojanPattern {
  int defender;
  int king_squares[2];
  int minor_square;   // the attacker's knight or bishop
  int defender_pawn;
  int attacker_pawn;
};

// a1 = 0 .. h8 = 63.
constexpr TrojanPattern kTrojanPatterns[4] = {
    {kWhite, {0, 1}, 25, 16, 32},    // Ka1/Kb1, minor b4, pawns a3 and a5
    {kWhite, {6, 7}, 30, 23, 39},    // Kg1/Kh1, minor g4, pawns h3 and h5
    {kBlack, {56, 57}, 33, 40, 24},  // Ka8/Kb8, minor b5, pawns a6 and a4
    {kBlack, {62, 63}, 38, 47, 31},  // Kg8/Kh8, minor g5, pawns h6 and h4
};

}  // namespace

int TrojanPatternPresent(const SearchRecord* record) {
  const PositionRecord& pos = record->pos;
  for (const TrojanPattern& p : kTrojanPatterns) {
    const int attacker = p.defender ^ 1;
    const int king = pos.king_square[p.defender];
    if (king != p.king_squares[0] && king != p.king_squares[1]) continue;
    // The attacker needs a queen and a rook on the board, wherever they stand.
    if (pos.bitboards[attacker][kQueen] == 0 || pos.bitboards[attacker][kRook] == 0) continue;
    const Bitboard minors = pos.bitboards[attacker][kKnight] | pos.bitboards[attacker][kBishop];
    if ((minors & (1ull << p.minor_square)) == 0) continue;
    if ((pos.bitboards[p.defender][kPawn] & (1ull << p.defender_pawn)) == 0) continue;
    if ((pos.bitboards[attacker][kPawn] & (1ull << p.attacker_pawn)) == 0) continue;
    return 1;
  }
  return 0;
}

void CheckTrojanAndClearHash(SearchRecord* record) {
  const int flag = TrojanPatternPresent(record);
  shared->trojan_check = flag;
  // Runs both when the pattern appears and when it goes, since values from either state are not
  // reused in the other.
  if (flag != last_trojan_check) {
    if (flag) PrintMasked(DISPLAY_GENERAL, "              trojan check enabled\n");
    PrintMasked(DISPLAY_GENERAL, "              clearing hash tables\n");
    MarkHashEntriesStale();
  }
  // Entries record no fifty-move count, so old values could hide a nearing draw. This repeats on
  // each call while the count stays above 80.
  if (record->ply_status[0].fifty_count > 80) {
    MarkHashEntriesStale();
    PrintMasked(DISPLAY_GENERAL, "              clearing hash tables (50 moves fix)\n");
  }
  last_trojan_check = shared->trojan_check;
}
