// The table of tunable evaluation terms: 256 numbered rows, each a text and
// a value array the stages read directly. Two-coloured arrays are stored as
// [Black][White] pairs; the row points at the White half, and
// RebuildDerivedEvalTables (eval/term_edit.h) derives the Black halves and the king-safety
// table, so every edit of a row must be followed by it.
//
// Who writes what: the main thread only: the tables' initial values are
// constant; the "evaluation" and "personality" commands change rows through
// eval/term_edit.h and rebuild the derived tables, and both are refused while a
// search or a ponder runs (SearchInProgress() of records/shared.h), so every
// search thread reads them unchanged at every node.
#pragma once

#include <array>
#include <cstdint>

struct EvalTerm {
  const char* name;  // 32 characters; null in an empty row
  int32_t size;      // 0 one value, n an array, -64 a board (a1 = 0), 72 a [9][8] table
  int32_t* values;   // null in a section row
};

constexpr int kEvalTermRows = 256;
constexpr int kTermNameLength = 32;
constexpr int32_t kBoardTermSize = -64;
constexpr int32_t kRookOpenFileSize = 72;
// Halves of the two-coloured arrays (the same order as sides).
constexpr int kBlackHalf = 0;
constexpr int kWhiteHalf = 1;

extern std::array<EvalTerm, kEvalTermRows> eval_terms;

// A board term indexed by square, a1 = 0.
using TermBoard = std::array<int32_t, 64>;
// A passed-pawn term indexed by the pawn's board rank (rank 1 = 0).
using RankTerm = std::array<int32_t, 8>;

// Raw piece values and material.
extern int32_t pawn_value, knight_value, bishop_value, rook_value, queen_value;
extern int32_t bad_trade_bonus;
extern int32_t wtm_bonus;

// Pawns. The [2][..] arrays are [Black][White], both indexed by board square or rank.
extern int32_t center_pawn_blocked;
extern int32_t pawn_duo;
extern int32_t pawn_weak[9];
extern int32_t pawn_islands[5];
extern int32_t pawn_can_promote;
extern int32_t won_kp_ending[8];
extern int32_t split_passed_pawn_bonus;
extern int32_t outside_passed_pawn;
extern std::array<TermBoard, 2> pawn_square_table;
extern std::array<RankTerm, 2> connected_passed_pawn;
extern int32_t hidden_passed_pawn;
extern std::array<RankTerm, 2> passed_pawn;
extern std::array<RankTerm, 2> blockading_passed_pawn;
extern int32_t doubled_pawn[9];
extern std::array<RankTerm, 2> supported_passed_pawn;

// Knights and bishops.
extern int32_t knight_king_tropism[8];
extern TermBoard knight_square_table;  // one copy, symmetric top to bottom
extern std::array<TermBoard, 2> knight_outpost;
extern int32_t bishop_over_knight_endgame;
extern int32_t bishop_trapped;
extern int32_t bishop_king_tropism[8];
extern int32_t bishop_mobility[4];

// Rooks and queens.
extern int32_t rook_on_7th;
extern int32_t rook_connected_7th;
extern int32_t rook_trapped;
extern int32_t rook_behind_passed_pawn;
extern int32_t rook_half_open_file;
extern int32_t rook_open_file[9][8];  // [open files on the board][rook's file]
extern int32_t rook_reaches_open_file;
extern int32_t rook_king_tropism[8];
extern int32_t rook_mobility[4];
extern int32_t queen_rook_on_7th;
extern int32_t queen_offside;
extern int32_t queen_king_tropism[8];
extern TermBoard queen_square_table;  // one copy, symmetric top to bottom

// Kings.
extern int32_t king_king_tropism;
extern int32_t king_safety_trojan;
extern std::array<TermBoard, 2> king_square_normal;
extern std::array<TermBoard, 2> king_square_kside;
extern std::array<TermBoard, 2> king_square_qside;
extern int32_t king_safe_open_file[8];
extern int32_t king_safe_half_open_file[8];
extern int32_t king_safety_shield_vector[16];
extern int32_t king_safety_tropism_vector[16];
extern int32_t king_safety[16][16];  // [shield][tropism], derived

// Development.
extern int32_t development_thematic;
extern int32_t development_blocked_center_pawn;
extern int32_t development_losing_castle;
extern int32_t development_not_castled;

// Number of values a row holds (1 for a one-value row, 0 for section and empty rows).
int TermValueCount(int row);

// Prints one row's value array to standard output; nothing for size 0.
void PrintTermValues(const int32_t* values, int32_t size);

void ComputeKingSafetyTable();
