// Shared set-up for the evaluation tests: the board and evaluation tables
// built once, a pawn hash table, FEN fixtures on the root record, and a
// test-only colour flip on a private record.
#pragma once

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/masks.h"
#include "eval/pawn_hash.h"
#include "eval/pawns.h"
#include "eval/terms.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "test_support.h"

// Start-up has built the evaluation masks, the derived tables and the pawn table.
inline void InitEvalTestEnvironment() { InitTestEnvironment(); }

// Sets the root record from a FEN (placement, side, castling, ep) and returns
// it with the root ply equal to the game position and no pawn entry cached.
// The reader also sets the game's wtm.
inline SearchRecord* SetupFen(const std::string& fen) {
  InitEvalTestEnvironment();
  std::istringstream in(fen);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  std::vector<const char*> fields;
  for (const std::string& word : words) fields.push_back(word.c_str());
  SearchRecord* record = RootRecord();
  ParseFenPosition(record, static_cast<int>(fields.size()), fields.data(), 0);
  record->ply_status[1] = record->ply_status[0];
  record->pawn_entry = PawnHashEntry{};
  record->pawn_entry.key = ~uint64_t{0};  // no position has this key
  shared->draw_score[kBlack] = 0;
  shared->draw_score[kWhite] = 0;
  return record;
}

// A position as the tests move it around: the mailbox and the status.
struct BoardSnapshot {
  int8_t board[64];
  PlyStatus status;
  int side;  // to move
};

inline BoardSnapshot TakeSnapshot(const SearchRecord* record, int ply, int side) {
  BoardSnapshot snap;
  std::memcpy(snap.board, record->pos.board, sizeof snap.board);
  snap.status = record->ply_status[ply];
  snap.side = side;
  return snap;
}

// Colours exchanged: ranks mirrored, men recoloured, rights and the side to
// move exchanged, the en-passant square mirrored.
inline BoardSnapshot FlipColours(const BoardSnapshot& snap) {
  BoardSnapshot flipped;
  for (int s = 0; s < 64; s++) flipped.board[s] = static_cast<int8_t>(-snap.board[s ^ 56]);
  flipped.status = snap.status;
  flipped.status.castle[kBlack] = snap.status.castle[kWhite];
  flipped.status.castle[kWhite] = snap.status.castle[kBlack];
  flipped.status.ep_square = snap.status.ep_square ? static_cast<uint8_t>(snap.status.ep_square ^ 56) : 0;
  flipped.side = snap.side ^ 1;
  return flipped;
}

// A private record for positions that are not the game's.
inline SearchRecord* ScratchRecord() {
  static SearchRecord* record = new SearchRecord();
  return record;
}

// Puts a snapshot on a record (ply 0 and 1) and makes it the game's side to move.
inline void LoadSnapshot(SearchRecord* record, const BoardSnapshot& snap) {
  std::memcpy(record->pos.board, snap.board, sizeof snap.board);
  record->ply_status[0] = snap.status;
  record->ply_status[1] = snap.status;
  RebuildPositionState(record);
  game_wtm = snap.side;
}

inline int FullEval(SearchRecord* record, int side, int ply = 1) {
  return StaticEval(record, side, -kFullWindow, kFullWindow, ply);
}
