#include "egtb/probe.h"

#include "egtb/class_table.h"
#include "egtb/index_scheme.h"
#include "egtb/material_trie.h"
#include "egtb/probe_value.h"
#include "records/search_record.h"
#include "records/shared.h"

std::atomic<int32_t> tb_men_available{0};
TbValueSource tb_value_source = nullptr;

namespace {

// Table scores beyond ±32640 come from one-byte tables; both signs are made
// mate scores relative to the probed node.
constexpr int32_t kWinBase = 32766;
constexpr int32_t kLossBase = 32764;

// Each kind's squares from the highest down into its three slots; returns
// the number of men of the kind.
int FillKind(Bitboard set, uint32_t* slots) {
  const int count = CountBits(set);
  for (int i = 0; i < 3 && set != 0; ++i) {
    const int square = HighestBit(set);
    slots[i] = static_cast<uint32_t>(square);
    set &= ~(Bitboard{1} << square);
  }
  return count;
}

}  // namespace

int ProbeEndgameTables(SearchRecord* record, int ply, int wtm, int32_t* value) {
  const PositionRecord& pos = record->pos;
  PieceSquareList lists[2];  // [Side]
  MaterialSignature signature;
  for (int type = kPawn; type <= kQueen; ++type) {
    signature.count[type - 1] = FillKind(pos.bitboards[kWhite][type], &lists[kWhite].square[(type - 1) * 3]);
    signature.count[type + 4] = FillKind(pos.bitboards[kBlack][type], &lists[kBlack].square[(type - 1) * 3]);
  }
  const int32_t c = MaterialTrieLookup(signature);
  if (c == 0) return 0;
  lists[kWhite].square[kTbKingSlot] = static_cast<uint32_t>(pos.king_square[kWhite]);
  lists[kBlack].square[kTbKingSlot] = static_cast<uint32_t>(pos.king_square[kBlack]);

  // The class's first side is White for c > 0 and Black for c < 0.
  const int class_number = c > 0 ? c : -c;
  const int first = c > 0 ? kWhite : kBlack;
  const int table_side = wtm == (first == kWhite) ? 0 : 1;
  const int32_t flip = c > 0 ? 0 : 1;
  if (!TbAvailable(class_number, table_side)) return 0;
  const TbIndexFunctionPtr function = TbIndexFunction(class_number, table_side);
  if (function == nullptr) return 0;

  const uint32_t ep = record->ply_status[ply].ep_square;
  const uint64_t index = function(&lists[first], &lists[first ^ 1], ep != 0 ? ep : kTbNoEpSquare, flip);
  // A symmetric class's Black-to-move function indexes the White-to-move table.
  const TbClassEntry& entry = TbClassTable[class_number];
  const int storage_side = (entry.flags & TB_SYMMETRIC) ? 0 : table_side;
  if (index >= entry.entry_count[storage_side]) return 0;

  const int32_t v = tb_value_source != nullptr ? tb_value_source(class_number, table_side, index)
                                               : TbProbeValue(class_number, table_side, index);
  if (v == kTbNoResult) return 0;
  if (v > 0) {
    *value = 2 * v - kWinBase;
  } else if (v < 0) {
    *value = 2 * v + kLossBase;
  } else {
    *value = shared->draw_score[wtm];
  }
  return 1;
}
