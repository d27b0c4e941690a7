// Material that cannot, or hardly can, be converted: which side can still
// win (win_chance bit 1 White, bit 2 Black), and the score of pawnless
// endings in which a side has more than a minor piece.
#pragma once

#include <array>
#include <cstdint>

struct SearchRecord;

constexpr int kWhiteCanWin = 1;
constexpr int kBlackCanWin = 2;

// [losing king's square]: mating-net tables of the pawnless endings.
extern const std::array<uint8_t, 64> bishop_corner_dark;   // min(99, 30 + 10 |f + r - 7|)
extern const std::array<uint8_t, 64> bishop_corner_light;  // min(99, 30 + 10 |f - r|)
extern const std::array<uint8_t, 64> lone_king_centre;     // 100 in the centre .. 200 in a corner

// 0..3 for the position with side `wtm` to move. The rook-pawn test takes
// its tempo from that side: inside a search the game's side to move is the
// wrong one at every other ply, and a position must score the same whatever
// the root was.
int WinChanceFlags(const SearchRecord* record, int wtm);

// Final score (White's view) of a position without pawns in which a side has
// more than 3 units; `score` is the running score so far.
int ScorePawnlessEnding(const SearchRecord* record, int win_chance, int score);
