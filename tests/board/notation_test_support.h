// Helpers shared by the notation, FEN-writing, validator and editor tests:
// setting up a FEN on the root record, an independent legal-move list, and
// moves written as coordinates.
#pragma once

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/apply.h"
#include "board/attack_tests.h"
#include "board/fen.h"
#include "board/fen_write.h"
#include "board/movegen.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "test_support.h"

// Sets the root record from a FEN text (extra fields are ignored by the
// reader); true when the reader kept the given placement.
inline bool SetBoard(const std::string& fen) {
  InitTestEnvironment();
  std::istringstream in(fen);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  std::vector<const char*> fields;
  for (const std::string& word : words) fields.push_back(word.c_str());
  ParseFenPosition(RootRecord(), static_cast<int>(fields.size()), fields.data(), 0);
  char written[kFenTextMax + 1];
  WriteFenText(RootRecord(), written);
  return !words.empty() && std::string(written).substr(0, words[0].size() + 1) == words[0] + " ";
}

inline std::string SquareName(int square) {
  return {static_cast<char>('a' + File(square)), static_cast<char>('1' + Rank(square))};
}

// "e2e4", "e7e8q": from, to and the promotion letter.
inline std::string MoveCoords(Move move) {
  std::string text = SquareName(From(move)) + SquareName(To(move));
  if (Promote(move)) text += " pnbrqk"[Promote(move)];
  return text;
}

// The legal moves of `side` at `ply`, found without the move readers:
// generated pseudo-legal moves that do not leave the own king attacked.
inline std::vector<Move> LegalMoves(SearchRecord* record, int ply, int side) {
  Move list[kMaxGeneratedMoves + 16];
  Move* end = GenerateCaptureMoves(record, ply, side, list);
  end = GenerateQuietMoves(record, ply, side, end);
  std::vector<Move> legal;
  for (Move* m = list; m != end; m++) {
    ApplyMove(record, ply, *m, side);
    if (!IsSquareAttackedBy(record, record->pos.king_square[side], 1 - side)) legal.push_back(*m);
    RetractMove(record, ply, *m, side);
  }
  return legal;
}

// The legal move with these coordinates, or 0.
inline Move FindMove(SearchRecord* record, int ply, int side, const std::string& coords) {
  for (Move move : LegalMoves(record, ply, side))
    if (MoveCoords(move) == coords) return move;
  return 0;
}

// The positions of a data file (EPD lines): the first four fields of each line.
inline std::vector<std::string> DataFilePositions(const char* name) {
  std::vector<std::string> positions;
  std::ifstream file(TestDataPath(name));
  for (std::string line; std::getline(file, line);) {
    std::istringstream in(line);
    std::string fen;
    std::string field;
    for (int i = 0; i < 4 && in >> field; i++) fen += (i ? " " : "") + field;
    if (!fen.empty()) positions.push_back(fen);
  }
  return positions;
}
