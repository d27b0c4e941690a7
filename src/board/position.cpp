// The value tables of the position record and the two wholesale resets: the
// rebuild of every derived field from the mailbox, and the clearing of the
// root record's killers and repetition keys.
#include "board/position.h"

#include <cstdlib>
#include <cstring>

#include "board/keys.h"
#include "board/tables.h"
#include "records/search_record.h"
#include "records/shared.h"

const int32_t piece_values[2][7] = {
    {0, -100, -325, -325, -500, -970, -40000},
    {0, 100, 325, 325, 500, 970, 40000},
};

const int32_t piece_units[7] = {0, 1, 3, 3, 5, 9, 99};

void RebuildPositionState(SearchRecord* record) {
  PositionRecord& pos = record->pos;
  pos.hash_key = 0;
  pos.pawn_hash_key = 0;
  pos.material_evaluation = 0;
  std::memset(pos.bitboards, 0, sizeof(pos.bitboards));

  for (int q = 0; q < 64; q++) {
    const int code = pos.board[q];
    if (code == 0) continue;
    const int side = code > 0 ? kWhite : kBlack;
    const int type = std::abs(code);
    pos.bitboards[side][type] |= set_mask[q];
    pos.bitboards[side][0] |= set_mask[q];
    pos.hash_key ^= piece_keys[side][type][q];
    if (type == kPawn) pos.pawn_hash_key ^= piece_keys[side][kPawn][q];
    pos.material_evaluation += piece_values[side][type];
  }

  pos.king_square[kWhite] = LowestBit(pos.bitboards[kWhite][kKing]);
  pos.king_square[kBlack] = LowestBit(pos.bitboards[kBlack][kKing]);

  const PlyStatus& status = record->ply_status[0];
  if (status.ep_square != 0) pos.hash_key ^= ep_keys[status.ep_square];
  // A castle key stands in the key for every right that is not held. A
  // negative value (castled) holds no right, as ApplyMove keys it.
  for (int side : {kWhite, kBlack}) {
    const int rights = status.castle[side] > 0 ? status.castle[side] : 0;
    if (!(rights & 1)) pos.hash_key ^= castle_keys[side][0];
    if (!(rights & 2)) pos.hash_key ^= castle_keys[side][1];
  }

  pos.bishops_queens = pos.bitboards[kWhite][kBishop] | pos.bitboards[kWhite][kQueen] |
                       pos.bitboards[kBlack][kBishop] | pos.bitboards[kBlack][kQueen];
  pos.rooks_queens = pos.bitboards[kWhite][kRook] | pos.bitboards[kWhite][kQueen] |
                     pos.bitboards[kBlack][kRook] | pos.bitboards[kBlack][kQueen];

  for (int side : {kBlack, kWhite}) {
    int units = 0;
    for (int type = kPawn; type <= kKing; type++) {
      const int count = CountBits(pos.bitboards[side][type]);
      pos.piece_count[side][type] = static_cast<int8_t>(count);
      if (type >= kKnight && type <= kQueen) units += count * piece_units[type];
    }
    pos.piece_count[side][0] = static_cast<int8_t>(units);
  }
  pos.TotalAllPieces =
      static_cast<int8_t>(CountBits(pos.bitboards[kBlack][0] | pos.bitboards[kWhite][0]));

  record->repetition_count[kBlack] = 0;
  record->repetition_count[kWhite] = 0;
}

void ResetKillerAndRepetitionTables() {
  SearchRecord* root = RootRecord();
  for (auto& ply_killers : root->killers) {
    ply_killers[0] = 0;
    ply_killers[1] = 0;
  }
  for (auto& side_list : root->repetition_list) {
    for (uint64_t& key : side_list) key = 0;
  }
}
