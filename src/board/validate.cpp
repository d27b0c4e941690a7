/*
 * Checks a position record against itself: data kept alongside the piece sets is computed again
 * from scratch and compared with the stored values. The occupied sets, slider sets, material and
 * counts are derived from the per-type bitboards, the board array is compared with them in both
 * directions, and the hash keys are rebuilt from the board array. Each check reports its own
 * mismatches, and CheckPositionConsistency runs them all before it ends the program if one failed.
 * A consistent position produces no output.
 */
#include "board/validate.h"

#include <cinttypes>

#include "base/exit.h"
#include "base/output.h"
#include "board/display.h"
#include "board/keys.h"
#include "board/position.h"
#include "board/tables.h"
#include "records/search_record.h"
#include "records/shared.h"

namespace {

constexpr const char* kSideNames[2] = {"black", "white"};

// Each check prints its own lines and returns false when it fails.

bool CheckOccupiedSets(const PositionRecord& pos) {
  bool ok = true;
  for (int side = kBlack; side <= kWhite; side++) {
    Bitboard all = 0;
    // Index 0 of a side's bitboards holds the union of its types. An overlap of two types does not
    // show in this OR and is left to CheckDisjointSets.
    for (int type = kPawn; type <= kKing; type++) all |= pos.bitboards[side][type];
    if (all != pos.bitboards[side][0]) {
      PrintMasked(DISPLAY_GENERAL, "ERROR %s occupied squares is bad!\n", kSideNames[side]);
      PrintBitboardPair(all, pos.bitboards[side][0]);
      ok = false;
    }
  }
  return ok;
}

bool CheckSliderSets(const PositionRecord& pos) {
  bool ok = true;
  const Bitboard queens = pos.bitboards[kBlack][kQueen] | pos.bitboards[kWhite][kQueen];
  const Bitboard bishops = pos.bitboards[kBlack][kBishop] | pos.bitboards[kWhite][kBishop];
  const Bitboard rooks = pos.bitboards[kBlack][kRook] | pos.bitboards[kWhite][kRook];
  if ((bishops | queens) != pos.bishops_queens) {
    PrintMasked(DISPLAY_GENERAL, "ERROR bishops_queens is bad!\n");
    PrintBitboardPair(bishops | queens, pos.bishops_queens);
    ok = false;
  }
  if ((rooks | queens) != pos.rooks_queens) {
    PrintMasked(DISPLAY_GENERAL, "ERROR rooks_queens is bad!\n");
    PrintBitboardPair(rooks | queens, pos.rooks_queens);
    ok = false;
  }
  return ok;
}

bool CheckDisjointSets(const PositionRecord& pos) {
  Bitboard exclusive = 0;
  Bitboard inclusive = 0;
  for (int side = kBlack; side <= kWhite; side++) {
    for (int type = kPawn; type <= kKing; type++) {
      // A square held by two sets cancels out in the XOR but stays in the OR, so the results
      // differ; with no overlap they are equal.
      exclusive ^= pos.bitboards[side][type];
      inclusive |= pos.bitboards[side][type];
    }
  }
  if (exclusive == inclusive) return true;
  PrintMasked(DISPLAY_GENERAL, "ERROR two pieces on same square\n");
  return false;
}

bool CheckMaterialAndCounts(const PositionRecord& pos) {
  bool ok = true;
  // No sign is applied per side here, so any distinction between White and Black in the total must
  // come from piece_values. Kings are left out.
  int material = 0;
  for (int side = kBlack; side <= kWhite; side++)
    for (int type = kPawn; type <= kQueen; type++)
      material += CountBits(pos.bitboards[side][type]) * piece_values[side][type];
  if (material != pos.material_evaluation) {
    PrintMasked(DISPLAY_GENERAL, "ERROR  material_evaluation is wrong, good=%d, bad=%d\n", material,
                pos.material_evaluation);
    ok = false;
  }
  for (int side = kBlack; side <= kWhite; side++) {
    // Entry 0 is a weighted sum, not a number of pieces: each knight to queen adds its piece_units
    // value, while pawns are counted apart in entry kPawn.
    int units = 0;
    for (int type = kKnight; type <= kQueen; type++)
      units += CountBits(pos.bitboards[side][type]) * piece_units[type];
    if (units != pos.piece_count[side][0]) {
      PrintMasked(DISPLAY_GENERAL, "ERROR  %s pieces is wrong, good=%d, bad=%d\n", kSideNames[side], units,
                  pos.piece_count[side][0]);
      ok = false;
    }
  }
  for (int side = kBlack; side <= kWhite; side++) {
    const int pawns = CountBits(pos.bitboards[side][kPawn]);
    if (pawns != pos.piece_count[side][kPawn]) {
      PrintMasked(DISPLAY_GENERAL, "ERROR  %s pawns is wrong, good=%d, bad=%d\n", kSideNames[side], pawns,
                  pos.piece_count[side][kPawn]);
      ok = false;
    }
  }
  int men = 0;
  for (int side = kBlack; side <= kWhite; side++)
    for (int type = kPawn; type <= kKing; type++) men += CountBits(pos.bitboards[side][type]);
  if (men != pos.TotalAllPieces) {
    PrintMasked(DISPLAY_GENERAL, "ERROR!  TotalAllPieces is wrong, correct=%d  bad=%d\n", men,
                pos.TotalAllPieces);
    ok = false;
  }
  return ok;
}

bool CheckBoardAgainstSets(const PositionRecord& pos) {
  bool ok = true;
  Bitboard pieces = 0;
  for (int side = kBlack; side <= kWhite; side++) {
    const int sign = side == kWhite ? 1 : -1;
    for (int type = kPawn; type <= kKing; type++) {
      pieces |= pos.bitboards[side][type];
      for (Bitboard set = pos.bitboards[side][type]; set; set &= set - 1) {
        const int square = LowestBit(set);
        // board holds the type with a sign, positive for White: a black knight, type 2, must read
        // -2.
        if (pos.board[square] != sign * type) {
          PrintMasked(DISPLAY_GENERAL, "ERROR!  board[%d]=%d, should be %d\n", square, pos.board[square],
                      sign * type);
          ok = false;
        }
      }
    }
  }
  for (int square = 0; square < 64; square++) {
    const int code = pos.board[square];
    if (code == 0) continue;
    const int side = code > 0 ? kWhite : kBlack;
    const int type = code > 0 ? code : -code;
    // The range test comes first so that a code beyond kKing is not used as an index into the
    // sets.
    if (type > kKing || !(pos.bitboards[side][type] & set_mask[square])) {
      PrintMasked(DISPLAY_GENERAL, "ERROR!  bitboards/board[%d] don't agree!\n", square);
      ok = false;
      break;
    }
  }
  for (int square = 0; square < 64; square++) {
    // The loop above stops at its first mismatch; this one lists each non-zero board entry that no
    // set covers, with its value.
    if (!(pieces & set_mask[square]) && pos.board[square] != 0) {
      PrintMasked(DISPLAY_GENERAL, "ERROR!  board[%d]=%d, should be 0\n", square, pos.board[square]);
      ok = false;
    }
  }
  return ok;
}

bool CheckKeys(const PositionRecord& pos, const PlyStatus& status) {
  bool ok = true;
  uint64_t key = 0;
  uint64_t pawn_key = 0;
  for (int square = 0; square < 64; square++) {
    const int code = pos.board[square];
    if (code == 0) continue;
    const int side = code > 0 ? kWhite : kBlack;
    const int type = code > 0 ? code : -code;
    // A code beyond kKing is not used as a key index; CheckBoardAgainstSets, which runs earlier,
    // reports it.
    if (type > kKing) continue;
    key ^= piece_keys[side][type][square];
    if (type == kPawn) pawn_key ^= piece_keys[side][type][square];
  }
  // Square 0 stands for no en passant square, since a1 can never be one.
  if (status.ep_square != 0) key ^= ep_keys[status.ep_square];
  for (int side = kBlack; side <= kWhite; side++) {
    // Keys are XORed in for rights that are missing, so full rights (3) add nothing and 1 adds
    // only castle_keys[side][1]. A negative status counts as no rights and adds both keys.
    const int rights = status.castle[side] > 0 ? status.castle[side] : 0;
    if (!(rights & 1)) key ^= castle_keys[side][0];
    if (!(rights & 2)) key ^= castle_keys[side][1];
  }
  if (key != pos.hash_key) {
    PrintMasked(DISPLAY_GENERAL, "ERROR!  hash_key is bad.\n");
    ok = false;
  }
  if (pawn_key != pos.pawn_hash_key) {
    PrintMasked(DISPLAY_GENERAL, "ERROR!  pawn_hash_key is bad.\n");
    ok = false;
  }
  return ok;
}

[[noreturn]] void DumpAndExit(SearchRecord* record, const char* label, Move move) {
  PrintMasked(PRINT_ALWAYS, "processor id: cpu-%d\n", record->thread_id);
  PrintMasked(PRINT_ALWAYS, "current move:\n");
  PrintMoveFields("move=", move);
  const PositionRecord copy = record->pos;
  PrintBoard(stdout, &copy);
  PrintMasked(PRINT_ALWAYS, "called from %s, ply=%d\n", label, 0);
  PrintMasked(PRINT_ALWAYS, "node=%" PRIu64 "\n", record->node_count.load());
  PrintMasked(PRINT_ALWAYS, "active path:\n");
  ShutdownAndExit(1);
}

}  // namespace

void CheckPositionConsistency(SearchRecord* record, const char* label, Move move) {
  const PositionRecord& pos = record->pos;
  // Every check runs, so one failure does not hide the others.
  bool ok = CheckOccupiedSets(pos);
  ok &= CheckSliderSets(pos);
  ok &= CheckDisjointSets(pos);
  ok &= CheckMaterialAndCounts(pos);
  ok &= CheckBoardAgainstSets(pos);
  // En passant and castling state come from ply 0, so the position has to be the one that ply 0
  // describes, or the rebuilt hash key may differ from the stored one.
  ok &= CheckKeys(pos, record->ply_status[0]);
  if (!ok) DumpAndExit(record, label, move);
}
