/*
 * Scores how freely each side's bishops and rooks move, as White's total minus Black's. MobilityOf
 * runs once per side: it turns each piece's attack set into a value through Weighted, sets that
 * against a fixed offset, and adds bishops first, then rooks scaled down. Attacks are computed
 * with some friendly pieces lifted from the board, so a battery counts as reach instead of as an
 * obstacle.
 */
#include "eval/mobility.h"

#include "board/tables.h"
#include "eval/terms.h"
#include "records/search_record.h"

namespace {

constexpr int kTargetWeight = 4;
constexpr int kBatteryWeight = 3;
constexpr int kPieceOffset = 16;
constexpr int kPairOffset = 8;
constexpr int kPairCap = 70;

inline int Weighted(Bitboard squares, const Bitboard (&classes)[4], const int32_t (&weights)[4]) {
  return CountBits(squares & classes[0]) * weights[0] + CountBits(squares & classes[1]) * weights[1] +
         CountBits(squares & classes[2]) * weights[2] + CountBits(squares & classes[3]) * weights[3];
}

int MobilityOf(const PositionRecord& pos, int side) {
  const int enemy = side ^ 1;
  const Bitboard occupied = pos.bitboards[kBlack][0] | pos.bitboards[kWhite][0];
  const Bitboard own = pos.bitboards[side][0];
  const Bitboard own_queens = pos.bitboards[side][kQueen];
  int total = 0;

  // Bishops see through their own queen.
  const Bitboard bishop_targets = pos.bitboards[enemy][kRook] | pos.bitboards[enemy][kQueen] | pos.bitboards[enemy][kKing];
  // Zero marks a place not yet filled. A bishop's own square is always part of its reach, so with
  // positive weights its value cannot be 0.
  int first = 0, second = 0;
  for (Bitboard bishops = pos.bitboards[side][kBishop]; bishops; bishops &= bishops - 1) {
    const int square = LowestBit(bishops);
    const Bitboard attacks = BishopAttacks(square, occupied & ~own_queens);
    int value = kTargetWeight * CountBits(attacks & bishop_targets) + kBatteryWeight * CountBits(attacks & own_queens);
    const Bitboard reach = (attacks & ~(own & ~own_queens)) | set_mask[square];
    value += Weighted(reach, bishop_mobility_classes, bishop_mobility);
    if (first == 0) first = value;
    else if (second == 0) second = value;
    else total += value - kPieceOffset;
  }
  if (second != 0) {
    // Two active bishops lift each other: values 24 and 20 give 480 / 16 + 8 = 38, and with 8 + 4
    // above the offsets the pair adds 50. Two values of 40 would give 108, which the cap holds at
    // 70.
    const int product = first * second / 16 + kPairOffset;
    total += (first - kPieceOffset) + (second - kPieceOffset) + (product < kPairCap ? product : kPairCap);
  } else if (first != 0) {
    total += first - kPieceOffset;
  }

  // Rooks see through their own queens and rooks.
  const Bitboard heavies = own_queens | pos.bitboards[side][kRook];
  const Bitboard rook_targets = pos.bitboards[enemy][kQueen] | pos.bitboards[enemy][kKing];
  int rooks_total = 0;
  for (Bitboard rooks = pos.bitboards[side][kRook]; rooks; rooks &= rooks - 1) {
    const int square = LowestBit(rooks);
    const Bitboard attacks = RookAttacks(square, occupied & ~heavies);
    rooks_total += kTargetWeight * CountBits(attacks & rook_targets) + kBatteryWeight * CountBits(attacks & heavies);
    const Bitboard reach = (attacks & ~(own & ~heavies)) | set_mask[square];
    rooks_total += Weighted(reach, rook_mobility_classes, rook_mobility) - kPieceOffset;
  }
  // Rooks count for about 0.6 of their sum, rounded toward zero: 50 becomes 7700 / 256 = 30.
  return total + (rooks_total * 154) / 256;
}

}  // namespace

int ScoreMobility(SearchRecord* record) {
  return MobilityOf(record->pos, kWhite) - MobilityOf(record->pos, kBlack);
}
