// Shared vocabulary of the board: squares, bit sets, sides, piece codes,
// the move word, the per-ply status, and the three bit-set helpers.
#pragma once

#include <bit>
#include <cstdint>

using Bitboard = uint64_t;
using Move = uint32_t;

// a1 = 0, b1 = 1 .. h8 = 63; 64 is "no square".
constexpr int kNoSquare = 64;

// Side 0 is Black, 1 is White; every [2] array is ordered Black, White.
constexpr int kBlack = 0;
constexpr int kWhite = 1;

enum PieceType : int { kNone = 0, kPawn = 1, kKnight = 2, kBishop = 3, kRook = 4, kQueen = 5, kKing = 6 };

constexpr int MATE = 32768;
// Scores beyond this magnitude are mate scores.
constexpr int kMateBound = 32468;
// Beyond this magnitude a mate is forced within 200 plies, for either side:
// the game's result is known and learned.
constexpr int kForcedMateBound = MATE - 200;
// Futility pruning only applies inside this magnitude of alpha, well clear
// of mate scores.
constexpr int kFutilityScoreBound = MATE - 500;

// Mating at ply p scores MATE - p, being mated at ply p scores p - MATE; a
// magnitude above kMateBound is a mate score.
inline constexpr int MateIn(int ply) { return MATE - ply; }
inline constexpr int MatedIn(int ply) { return ply - MATE; }
inline constexpr bool IsMateScore(int score) { return score > kMateBound || score < -kMateBound; }
// Full moves to a mate (or to being mated) of a mate score seen from ply 0.
inline constexpr int MovesToMate(int score) { return (MATE - (score < 0 ? -score : score)) / 2; }

// Search depths are counted in quarter plies, so that extensions and
// reductions can be fractions of a ply.
constexpr int kPly = 4;
inline constexpr int PliesToDepth(int plies) { return plies * kPly; }

constexpr int kMaxPly = 65;            // per-ply arrays: plies 0..64
constexpr int kSearchPlyLimit = kMaxPly - 1;  // a node this deep returns its bound
constexpr int kScratchPly = 65;        // plies 65 and 66 try single moves outside the search
constexpr int kSavedKeyPlies = kScratchPly + 2;  // key saves: the search's plies and both scratch plies
constexpr int kPlyStatusPlies = kSavedKeyPlies + 1;  // the status after a scratch move too
constexpr int kMoveListSize = 5120;
constexpr int kSanScratchStart = 4800; // MoveToSan's private room in move_list

inline constexpr int File(int square) { return square & 7; }
inline constexpr int Rank(int square) { return square >> 3; }
inline constexpr int MakeSquare(int rank, int file) { return (rank << 3) | file; }

// Number of members of a set.
inline constexpr int CountBits(Bitboard set) { return std::popcount(set); }

// Square of the highest member, 64 for the empty set.
inline constexpr int HighestBit(Bitboard set) { return set ? 63 - std::countl_zero(set) : 64; }

// Square of the lowest member, 64 for the empty set.
inline constexpr int LowestBit(Bitboard set) { return set ? std::countr_zero(set) : 64; }

// Move word: from 0-5, to 6-11, piece 12-14, captured 15-17, promotion 18-20.
inline constexpr int From(Move m) { return m & 63; }
inline constexpr int To(Move m) { return (m >> 6) & 63; }
inline constexpr int Piece(Move m) { return (m >> 12) & 7; }
inline constexpr int Captured(Move m) { return (m >> 15) & 7; }
inline constexpr int Promote(Move m) { return (m >> 18) & 7; }
inline constexpr bool IsCaptureOrPromotion(Move m) { return (m & 0x1f8000u) != 0; }

inline constexpr Move MakeMove(int from, int to, int piece, int captured = 0, int promotion = 0) {
  return static_cast<Move>(from | (to << 6) | (piece << 12) | (captured << 15) | (promotion << 18));
}

// 4 bytes per ply; applying the move of ply p copies entry p to p+1 and changes the copy.
struct PlyStatus {
  uint8_t ep_square;   // en-passant target, 0 = none
  int8_t castle[2];    // bit 0 king side, bit 1 queen side; negative: castled at ply -value
  uint8_t fifty_count; // plies since the last capture or pawn move
};
static_assert(sizeof(PlyStatus) == 4);
