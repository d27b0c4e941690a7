// Test support for the tablebase index functions: a small position model in
// the class's colours, an independent legality test (the side not to move
// not in check, sliders blocked by any man), list building, and an
// enumerator over the placements of a class's men.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "egtb/index_scheme.h"

// One man: PieceType 1..5 and square.
struct TbMan {
  int type;
  int square;
};

// A position in the class's colours: side 0 the class's White, 1 its Black.
struct TbPos {
  int king[2];
  std::vector<TbMan> men[2];
  int ep = -1;  // en-passant target or -1
};

// Squares a man of `type` of `side` attacks from `from` with `occupied`
// blocking sliders (pawns of side 0 move up).
uint64_t TbAttacks(int type, int side, int from, uint64_t occupied);

// Distinct squares, pawns on ranks 2-7, kings apart, side `1 - mover` not in
// check; with an en-passant target also the target and the square the pawn
// came from empty and a capturer present.
bool TbLegal(const TbPos& pos, int mover);

// Lists of both sides, men of a kind in the order given.
void TbMakeLists(const TbPos& pos, PieceSquareList* first, PieceSquareList* second);

// Index of the position with side `mover` to move through the class's function.
uint64_t TbIndexOf(int class_number, const TbPos& pos, int mover, int32_t flip = 0);

// The position with colours exchanged and the board turned (flip 1 reads it).
TbPos TbColourReversed(const TbPos& pos);
// The position mirrored left to right.
TbPos TbMirrored(const TbPos& pos);

// Square from text such as "e4".
int Sq(const char* text);

// Builds a position from "Kc3 Bd3 Ne4" and "Kg7 Nh5" (pawns as "Pb4").
TbPos TbPosition(const std::string& white, const std::string& black, const char* ep = nullptr);

// Men of each side of a class name (without kings), e.g. "kbnkp".
void TbClassMen(const char* name, std::vector<int>* white_types, std::vector<int>* black_types);

// Visits every legal position of the class with side `mover` to move in the
// frame the index functions reduce to (flip 0): the mover's king on files a-d
// for classes with pawns, in the triangle a1-d1-d4 (the other king on or
// below the diagonal when the mover's king is on it) for pawnless classes;
// like men once (ascending squares); en-passant positions as well. With
// `king_squares` set, only those squares of the mover's king are visited;
// with `other_king` at 0..63 only that square of the other king.
void TbEnumerate(int class_number, int mover, const std::vector<int>* king_squares,
                 const std::function<void(const TbPos&)>& visit, int other_king = -1);

// A random legal position of the class in the same frame (None: ep = -1);
// about one in four positions of classes with a pawn on each side that allow
// an en-passant capture carry its target. `seed` is advanced.
TbPos TbRandomPosition(int class_number, int mover, uint64_t* seed);

// The class number of a name, 0 for none.
int TbClassOf(const std::string& name);

// Squares in a fixed order per side and kind (and the en-passant target):
// positions equal as sets give equal keys.
std::string TbKeyOf(const TbPos& pos);

// True when the class has a pawn.
bool TbClassHasPawns(int class_number);
