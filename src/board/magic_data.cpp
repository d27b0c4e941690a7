// Initialised data of the sliding attack lookups: per-square masks,
// multipliers, shifts and slice starts. Masks, shifts and slice starts are
// computed at compile time from their definitions; the multipliers are fixed
// constants that send every occupancy of a mask to an index whose stored
// attack set is right for it.
#include <array>
#include <bit>

#include "board/tables.h"

namespace {

// Rank and file are checked separately, so a line that leaves the h file ends there instead of
// wrapping onto the next rank.
constexpr bool OnBoard(int rank, int file) { return rank >= 0 && rank < 8 && file >= 0 && file < 8; }

// The squares along the given directions from q, excluding q and the last
// square of each line at the board edge.
constexpr Bitboard InnerLines(int q, const int (&steps)[4][2]) {
  Bitboard mask = 0;
  for (const auto& step : steps) {
    // Starting one step away from q is what keeps q itself out of the mask.
    int r = Rank(q) + step[0];
    int f = File(q) + step[1];
    // The test looks one square beyond (r, f), so a square is added only when the line goes on
    // behind it. A man on the last square blocks nothing further and would only double the number
    // of occupancies. If the first step already leaves the board, so does the second, and the loop
    // does not run. For a rook on a1 this gives a2 to a7 and b1 to g1, 12 squares.
    while (OnBoard(r + step[0], f + step[1])) {
      // The 64-bit constant is needed because the shift count goes up to 62.
      mask |= 1ull << MakeSquare(r, f);
      r += step[0];
      f += step[1];
    }
  }
  return mask;
}

// Each pair is a rank step, then a file step. The order of the pairs does not matter, since the
// lines are ORed together.
constexpr int kDiagonalSteps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr int kOrthogonalSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

constexpr std::array<Bitboard, 64> MakeMasks(const int (&steps)[4][2]) {
  std::array<Bitboard, 64> masks{};
  for (int q = 0; q < 64; q++) masks[q] = InnerLines(q, steps);
  return masks;
}

constexpr std::array<Bitboard, 64> kBishopMasks = MakeMasks(kDiagonalSteps);
// A rook mask has 12 squares in a corner, 11 elsewhere on the edge and 10 inside.
constexpr std::array<Bitboard, 64> kRookMasks = MakeMasks(kOrthogonalSteps);

// Index bits: the mask size, except on a8, h8 (11) and b8, c8 (10), whose
// multipliers fold pairs of occupancies with equal attacks onto one index.
constexpr int RookIndexBits(int q) {
  // The corner masks hold 12 squares, so these two slices take 2048 entries instead of 4096. This
  // holds only together with the multipliers stored for the same squares: replacing one of those
  // means checking the bit count here too.
  if (q == 56 || q == 63) return 11;
  // The same saving on b8 and c8, whose masks hold 11 squares: 1024 entries instead of 2048.
  if (q == 57 || q == 58) return 10;
  return std::popcount(kRookMasks[q]);
}

constexpr std::array<int32_t, 64> MakeBishopShifts() {
  std::array<int32_t, 64> shifts{};
  // The index is taken from the top bits of the 64-bit product, so the right shift leaves as many
  // bits as the mask has squares. A bishop on a1 has the 6 squares b2 to g7, hence a shift of 58.
  for (int q = 0; q < 64; q++) shifts[q] = 64 - std::popcount(kBishopMasks[q]);
  return shifts;
}

constexpr std::array<int32_t, 64> MakeRookShifts() {
  std::array<int32_t, 64> shifts{};
  // Goes through RookIndexBits rather than the mask size, so a1 gets 64 - 12 = 52 but a8 gets 64 -
  // 11 = 53.
  for (int q = 0; q < 64; q++) shifts[q] = 64 - RookIndexBits(q);
  return shifts;
}

constexpr std::array<int32_t, 64> kBishopShifts = MakeBishopShifts();
constexpr std::array<int32_t, 64> kRookShifts = MakeRookShifts();

// Slices lie in square order, each of its full size 2^(64 - shift).
constexpr std::array<uint32_t, 65> MakeSliceStarts(const std::array<int32_t, 64>& shifts) {
  // One element more than there are squares: the last one holds the total size, which the
  // assertions below compare with the table sizes.
  std::array<uint32_t, 65> starts{};
  // A running sum from starts[0] = 0, so slices neither overlap nor leave gaps. For the rook, a1
  // takes 4096 entries and b1 2048, which puts c1 at 6144.
  for (int q = 0; q < 64; q++) starts[q + 1] = starts[q] + (1u << (64 - shifts[q]));
  return starts;
}

constexpr std::array<uint32_t, 65> kBishopStarts = MakeSliceStarts(kBishopShifts);
constexpr std::array<uint32_t, 65> kRookStarts = MakeSliceStarts(kRookShifts);

// The bishop slices must fill their table exactly: 4 squares with 6 index bits, 44 with 5, 12 with
// 7 and 4 with 9 make 5248 entries.
static_assert(kBishopStarts[64] == kBishopAttackTableSize);
// Full mask sizes would need 4 * 4096 + 24 * 2048 + 36 * 1024 = 102400 entries. The shorter
// indexes save 2 * 2048 on a8 and h8 and 2 * 1024 on b8 and c8, leaving 96256. Unlike the bishop
// table, the rook table may be larger than its slices.
static_assert(kRookStarts[64] == 96256 && kRookStarts[64] <= kRookAttackTableSize);

}  // namespace

// The entry tables at the end are built from these six arrays, so the separate arrays and the
// combined entries cannot disagree.
constexpr std::array<Bitboard, 64> bishop_magic_mask = kBishopMasks;
constexpr std::array<int32_t, 64> bishop_magic_shift = kBishopShifts;
constexpr std::array<uint32_t, 65> bishop_attack_slice = kBishopStarts;
constexpr std::array<Bitboard, 64> rook_magic_mask = kRookMasks;
constexpr std::array<int32_t, 64> rook_magic_shift = kRookShifts;
constexpr std::array<uint32_t, 65> rook_attack_slice = kRookStarts;

// Files a to h within each rank.
constexpr std::array<Bitboard, 64> bishop_magic_multiplier = {
    // rank 1
    0x0002020202020200ull, 0x0002020202020000ull, 0x0004010202000000ull, 0x0004040080000000ull,
    0x0001104000000000ull, 0x0000821040000000ull, 0x0000410410400000ull, 0x0000104104104000ull,
    // rank 2
    0x0000040404040400ull, 0x0000020202020200ull, 0x0000040102020000ull, 0x0000040400800000ull,
    0x0000011040000000ull, 0x0000008210400000ull, 0x0000004104104000ull, 0x0000002082082000ull,
    // rank 3
    0x0004000808080800ull, 0x0002000404040400ull, 0x0001000202020200ull, 0x0000800802004000ull,
    0x0000800400a00000ull, 0x0000200100884000ull, 0x0000400082082000ull, 0x0000200041041000ull,
    // rank 4
    0x0002080010101000ull, 0x0001040008080800ull, 0x0000208004010400ull, 0x0000404004010200ull,
    0x0000840000802000ull, 0x0000404002011000ull, 0x0000808001041000ull, 0x0000404000820800ull,
    // rank 5
    0x0001041000202000ull, 0x0000820800101000ull, 0x0000104400080800ull, 0x0000020080080080ull,
    0x0000404040040100ull, 0x0000808100020100ull, 0x0001010100020800ull, 0x0000808080010400ull,
    // rank 6
    0x0000820820004000ull, 0x0000410410002000ull, 0x0000082088001000ull, 0x0000002011000800ull,
    0x0000080100400400ull, 0x0001010101000200ull, 0x0002020202000400ull, 0x0001010101000200ull,
    // rank 7
    0x0000410410400000ull, 0x0000208208200000ull, 0x0000002084100000ull, 0x0000000020880000ull,
    0x0000001002020000ull, 0x0000040408020000ull, 0x0004040404040000ull, 0x0002020202020000ull,
    // rank 8
    0x0000104104104000ull, 0x0000002082082000ull, 0x0000000020841000ull, 0x0000000000208800ull,
    0x0000000010020200ull, 0x0000000404080200ull, 0x0000040404040400ull, 0x0002020202020200ull,
};

// Each multiplier belongs to the mask and shift of its own square and cannot be moved or exchanged
// alone. Those for a8, b8, c8 and h8 have to work with one index bit fewer than their masks have
// squares.
constexpr std::array<Bitboard, 64> rook_magic_multiplier = {
    // rank 1
    0x0080001020400080ull, 0x0040001000200040ull, 0x0080081000200080ull, 0x0080040800100080ull,
    0x0080020400080080ull, 0x0080010200040080ull, 0x0080008001000200ull, 0x0080002040800100ull,
    // rank 2
    0x0000800020400080ull, 0x0000400020005000ull, 0x0000801000200080ull, 0x0000800800100080ull,
    0x0000800400080080ull, 0x0000800200040080ull, 0x0000800100020080ull, 0x0000800040800100ull,
    // rank 3
    0x0000208000400080ull, 0x0000404000201000ull, 0x0000808010002000ull, 0x0000808008001000ull,
    0x0000808004000800ull, 0x0000808002000400ull, 0x0000010100020004ull, 0x0000020000408104ull,
    // rank 4
    0x0000208080004000ull, 0x0000200040005000ull, 0x0000100080200080ull, 0x0000080080100080ull,
    0x0000040080080080ull, 0x0000020080040080ull, 0x0000010080800200ull, 0x0000800080004100ull,
    // rank 5
    0x0000204000800080ull, 0x0000200040401000ull, 0x0000100080802000ull, 0x0000080080801000ull,
    0x0000040080800800ull, 0x0000020080800400ull, 0x0000020001010004ull, 0x0000800040800100ull,
    // rank 6
    0x0000204000808000ull, 0x0000200040008080ull, 0x0000100020008080ull, 0x0000080010008080ull,
    0x0000040008008080ull, 0x0000020004008080ull, 0x0000010002008080ull, 0x0000004081020004ull,
    // rank 7
    0x0000204000800080ull, 0x0000200040008080ull, 0x0000100020008080ull, 0x0000080010008080ull,
    0x0000040008008080ull, 0x0000020004008080ull, 0x0000800100020080ull, 0x0000800041000080ull,
    // rank 8
    0x00fffcddfced714aull, 0x007ffcddfced714aull, 0x003fffcdffd88096ull, 0x0000040810002101ull,
    0x0001000204080011ull, 0x0001000204000801ull, 0x0001000082000401ull, 0x0001fffaabfad1a2ull,
};

namespace {

// Gathers what one square's lookup needs into a single entry. Of the 65 starts it uses the first
// 64; the total at the end belongs to no square.
constexpr std::array<MagicEntry, 64> MakeEntries(const std::array<Bitboard, 64>& masks,
                                                 const std::array<Bitboard, 64>& multipliers,
                                                 const std::array<int32_t, 64>& shifts,
                                                 const std::array<uint32_t, 65>& starts,
                                                 const Bitboard* table) {
  std::array<MagicEntry, 64> entries{};
  // The braces fill the entry by position, so this order must match MagicEntry. The slice start is
  // already added to the table pointer, which leaves just the index within the slice to add. Only
  // the table's address is used, not its contents.
  for (int q = 0; q < 64; q++) entries[q] = {masks[q], multipliers[q], table + starts[q], shifts[q]};
  return entries;
}

}  // namespace

// The entry for b1 points 64 elements into the table, just past the slice of a1.
constexpr std::array<MagicEntry, 64> bishop_magic =
    MakeEntries(bishop_magic_mask, bishop_magic_multiplier, bishop_magic_shift, bishop_attack_slice,
                bishop_attack_table);
// Masks, multipliers, shifts, starts and table must all be the rook's: the parameter types are the
// same for both pieces, so the compiler would accept a mixture.
constexpr std::array<MagicEntry, 64> rook_magic =
    MakeEntries(rook_magic_mask, rook_magic_multiplier, rook_magic_shift, rook_attack_slice,
                rook_attack_table);
