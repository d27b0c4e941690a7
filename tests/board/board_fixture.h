// Board set-up for the board tests: a FEN placement put on the record as
// given (the en-passant square is not checked), so generators, make/unmake
// and attack tests can be fed crafted positions that the FEN reader would
// refuse or clean up.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "board/apply.h"
#include "board/position.h"
#include "board/san_read.h"
#include "records/search_record.h"
#include "records/types.h"

// "e4" -> 28.
inline int Sq(const char* name) { return MakeSquare(name[1] - '1', name[0] - 'a'); }

inline int TypeOfLetter(char c) {
  switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'p': return kPawn;
    case 'n': return kKnight;
    case 'b': return kBishop;
    case 'r': return kRook;
    case 'q': return kQueen;
    case 'k': return kKing;
  }
  return kNone;
}

inline std::vector<std::string> SplitBlanks(const std::string& text) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) fields.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

// Puts a FEN position (placement, side, castling, en-passant square) on
// plies 0 and 1 of the record and rebuilds it. Returns the side to move.
inline int SetUpFen(SearchRecord* record, const std::string& fen) {
  std::memset(record->pos.board, 0, sizeof(record->pos.board));
  const std::vector<std::string> fields = SplitBlanks(fen);
  int rank = 7, file = 0;
  for (char c : fields[0]) {
    if (c == '/') {
      rank--;
      file = 0;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      file += c - '0';
    } else {
      const int type = TypeOfLetter(c);
      record->pos.board[MakeSquare(rank, file++)] =
          static_cast<int8_t>(std::isupper(static_cast<unsigned char>(c)) ? type : -type);
    }
  }
  PlyStatus status{};
  if (fields.size() > 2) {
    for (char c : fields[2]) {
      if (c == 'K') status.castle[kWhite] |= 1;
      if (c == 'Q') status.castle[kWhite] |= 2;
      if (c == 'k') status.castle[kBlack] |= 1;
      if (c == 'q') status.castle[kBlack] |= 2;
    }
  }
  if (fields.size() > 3 && fields[3] != "-") status.ep_square = static_cast<uint8_t>(Sq(fields[3].c_str()));
  record->ply_status[0] = status;
  RebuildPositionState(record);
  record->ply_status[1] = status;
  return fields.size() > 1 && fields[1] == "b" ? kBlack : kWhite;
}

// "Ke1-d2", "Pe5xPd6", "Pd7xRe8=Q": the man, its squares, what it takes and
// what it becomes, so an order test pins every field of the move word.
inline std::string MoveText(Move move) {
  static const char kLetters[] = " PNBRQK";
  std::string text;
  text += kLetters[Piece(move)];
  text += static_cast<char>('a' + File(From(move)));
  text += static_cast<char>('1' + Rank(From(move)));
  if (Captured(move)) {
    text += 'x';
    text += kLetters[Captured(move)];
  } else {
    text += '-';
  }
  text += static_cast<char>('a' + File(To(move)));
  text += static_cast<char>('1' + Rank(To(move)));
  if (Promote(move)) {
    text += '=';
    text += kLetters[Promote(move)];
  }
  return text;
}

// A test name made of the case's name.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
  std::string name;
  for (char c : std::string(param.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// The line of `moves` (algebraic, each legal in turn) from ply 1 of the
// record for `side`; the record is left as it was.
inline PvLine LineOfMoves(SearchRecord* record, int side, const std::vector<std::string>& moves) {
  PvLine line{};
  int mover = side;
  int ply = 1;
  for (const std::string& text : moves) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    const Move move = ParseSanMove(record, buffer.data(), ply, mover, 1, 0);
    EXPECT_NE(move, 0u) << text;
    line.path[ply] = move;
    ApplyMove(record, ply, move, mover);
    mover ^= 1;
    ++ply;
  }
  for (int p = ply - 1; p >= 1; --p) {
    mover ^= 1;
    RetractMove(record, p, line.path[p], mover);
  }
  line.pathl = static_cast<uint8_t>(moves.size());
  return line;
}
