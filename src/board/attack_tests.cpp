#include "board/attack_tests.h"

#include <algorithm>

#include "board/apply.h"

namespace {

// One entry per capture of the sequence; at most one capture per man.
constexpr int kMaxExchangeSteps = 64;

inline Bitboard DiagonalXrays(const PositionRecord& pos, int to, Bitboard occupied) {
  return BishopAttacks(to, occupied) & pos.bishops_queens;
}

inline Bitboard OrthogonalXrays(const PositionRecord& pos, int to, Bitboard occupied) {
  return RookAttacks(to, occupied) & pos.rooks_queens;
}

}  // namespace

int StaticExchangeEval(const SearchRecord* record, int from, int to, int wtm) {
  const PositionRecord& pos = record->pos;
  int32_t balance[kMaxExchangeSteps];

  // The first capture, and the sliders it uncovers behind it. A pushing
  // pawn may uncover a rook or queen on its file as well as a diagonal slider.
  Bitboard attackers = AttackersOfSquare(record, to);
  Bitboard occupied = (pos.bitboards[kBlack][0] | pos.bitboards[kWhite][0]) & ~(Bitboard{1} << from);
  const int first = pos.board[from] < 0 ? -pos.board[from] : pos.board[from];
  const int target = pos.board[to] < 0 ? -pos.board[to] : pos.board[to];
  balance[0] = exchange_values[target];
  int32_t at_risk = exchange_values[first];
  if (first == kPawn || first == kBishop || first == kQueen) attackers |= DiagonalXrays(pos, to, occupied);
  if (first == kPawn || first == kRook || first == kQueen) attackers |= OrthogonalXrays(pos, to, occupied);
  attackers &= occupied;

  // Each side recaptures with its least valuable man, lowest square
  // first among equals, as long as it has one.
  int side = wtm ^ 1;
  int n = 1;
  while (attackers) {
    const Bitboard own = attackers & pos.bitboards[side][0];
    if (!own) break;
    int type = kPawn;
    while (!(own & pos.bitboards[side][type])) type++;
    const int square = LowestBit(own & pos.bitboards[side][type]);
    occupied &= ~(Bitboard{1} << square);
    if (type == kPawn || type == kBishop || type == kQueen) attackers |= DiagonalXrays(pos, to, occupied);
    if (type == kRook || type == kQueen) attackers |= OrthogonalXrays(pos, to, occupied);
    attackers &= occupied;
    balance[n] = at_risk - balance[n - 1];
    n++;
    at_risk = exchange_values[type];
    side ^= 1;
  }

  // Back up: each side may stop capturing when going on loses.
  for (int k = n - 2; k >= 0; k--) balance[k] = std::min(balance[k], -balance[k + 1]);
  return balance[0];
}
