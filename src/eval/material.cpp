/*
 * Sums material from White's view and leaves the record unchanged. The per-side adjustments use
 * the pawns of both colours together, so one pawn capture shifts the worth of knights, rooks and
 * queens on both sides.
 */
#include "eval/material.h"

#include "eval/terms.h"
#include "records/search_record.h"

namespace {

int Adjustment(const PositionRecord& pos, int side, int pawns_on_board) {
  const int8_t* count = pos.piece_count[side];
  const int p = pawns_on_board;
  int a = 0;
  // The amount for two or more knights is a total, not per knight: with 16 pawns a single knight
  // gets 16, a pair 5.
  if (count[kKnight] == 1) a += 2 * p - 16;
  else if (count[kKnight] >= 2) a += 2 * p - 27;
  if (count[kBishop] >= 2) a += 13;
  if (pos.bitboards[side][kQueen]) {
    const int minors = pos.piece_count[kWhite][kKnight] + pos.piece_count[kWhite][kBishop] +
                       pos.piece_count[kBlack][kKnight] + pos.piece_count[kBlack][kBishop];
    a += minors + p;
  }
  a += count[kRook] * (32 - 2 * p);
  return a;
}

}  // namespace

int ScoreMaterial(const SearchRecord* record, int wtm) {
  const PositionRecord& pos = record->pos;
  int m = wtm ? wtm_bonus : -wtm_bonus;
  m += pos.material_evaluation;
  const int pawns = pos.piece_count[kWhite][kPawn] + pos.piece_count[kBlack][kPawn];
  m += Adjustment(pos, kWhite, pawns) - Adjustment(pos, kBlack, pawns);

  const int8_t* w = pos.piece_count[kWhite];
  const int8_t* b = pos.piece_count[kBlack];
  if (w[kKnight] + w[kBishop] != b[kKnight] + b[kBishop] || w[kRook] + 2 * w[kQueen] != b[kRook] + 2 * b[kQueen]) {
    // A rook for a minor piece (two units) is no bad trade.
    const int u = w[0] - b[0];
    // Two minor pieces for a rook give a difference of 1, so the side with the minors gets the
    // bonus; equal units give nothing.
    if (u != 2 && u != -2) {
      if (u > 0) m += bad_trade_bonus;
      if (u < 0) m -= bad_trade_bonus;
    }
  }
  return m;
}
