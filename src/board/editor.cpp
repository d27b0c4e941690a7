#include "board/editor.h"

#include <cstdio>
#include <cstring>

#include "base/input.h"
#include "base/output.h"
#include "board/display.h"
#include "board/fen.h"
#include "board/position.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"

namespace {

// A letter's type is its index divided by two; "x" empties the square.
constexpr const char* kEditLetters = "xXPpNnBbRrQqKk";

constexpr int kStartRank[8] = {kRook, kKnight, kBishop, kQueen, kKing, kBishop, kKnight, kRook};

// Square named by a file letter and a rank digit; -1 when they name none.
int ReadSquare(char file, char rank) {
  if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return -1;
  return MakeSquare(rank - '1', file - 'a');
}

void PlaceMan(SearchRecord* root, const char* token, int square, int type, int colour) {
  if (square < 0) {
    PrintConsole("unrecognized square %s\n", token);
    return;
  }
  const int sign = colour == kWhite ? 1 : -1;
  root->pos.board[square] = static_cast<int8_t>(sign * type);
}

bool HasStartArrangement(const int8_t* board) {
  for (int file = 0; file < 8; file++) {
    if (board[MakeSquare(0, file)] != kStartRank[file]) return false;
    if (board[MakeSquare(7, file)] != -kStartRank[file]) return false;
  }
  return true;
}

// Rights from the board: a full set of home ranks grants them only in the
// start arrangement; otherwise each king on its home square with its rooks.
void DeriveCastling(SearchRecord* root) {
  const int8_t* board = root->pos.board;
  PlyStatus& status = root->ply_status[0];
  status.castle[kBlack] = status.castle[kWhite] = 0;
  bool home_ranks_full = true;
  for (int rank : {0, 1, 6, 7})
    for (int file = 0; file < 8; file++)
      if (board[MakeSquare(rank, file)] == 0) home_ranks_full = false;
  if (home_ranks_full) {
    if (HasStartArrangement(board)) status.castle[kBlack] = status.castle[kWhite] = 3;
    return;
  }
  for (int side = kBlack; side <= kWhite; side++) {
    const int sign = side == kWhite ? 1 : -1;
    const int home = side == kWhite ? 0 : 56;
    if (board[home + 4] != sign * kKing) continue;
    int rights = 0;
    if (board[home + 0] == sign * kRook) rights |= 2;
    if (board[home + 7] == sign * kRook) rights |= 1;
    status.castle[side] = static_cast<int8_t>(rights);
  }
}

void FinishEditing(SearchRecord* root) {
  root->ply_status[0].ep_square = 0;
  DeriveCastling(root);
  RebuildPositionState(root);
  if (CheckPositionLegal(root)) {
    SetupStartPosition(root);
    PrintMasked(PRINT_ALWAYS, "Illegal position, using normal initial chess position\n");
    return;
  }
  if (log_file != nullptr) {
    const PositionRecord copy = root->pos;
    PrintBoard(log_file, &copy);
  }
  shared->move_number = 1;
  shared->moves_since_book = 0;
  root->repetition_count[kBlack] = root->repetition_count[kWhite] = 0;
  root->ply_status[0].fifty_count = 0;
}

// Acts on one token; returns false when it ends the editing.
bool EditToken(SearchRecord* root, const char* token, int& colour) {
  const size_t length = std::strlen(token);
  if (std::strcmp(token, "white") == 0) {
    colour = kWhite;
  } else if (std::strcmp(token, "black") == 0) {
    colour = kBlack;
  } else if (std::strcmp(token, "#") == 0) {
    std::memset(root->pos.board, 0, sizeof root->pos.board);
  } else if (std::strcmp(token, "c") == 0) {
    colour ^= 1;
  } else if (std::strcmp(token, "end") == 0 || std::strcmp(token, ".") == 0) {
    return false;
  } else if (std::strcmp(token, "d") == 0) {
    const PositionRecord copy = root->pos;
    PrintBoard(stdout, &copy);
  } else if (length == 3) {
    const char* letter = std::strchr(kEditLetters, token[0]);
    if (letter != nullptr) {
      const int type = static_cast<int>(letter - kEditLetters) / 2;
      PlaceMan(root, token, ReadSquare(token[1], token[2]), type, colour);
    }
  } else if (length == 2) {
    PlaceMan(root, token, ReadSquare(token[0], token[1]), kPawn, colour);
  } else {
    PrintConsole("unrecognized piece %s\n", token);
  }
  return true;
}

}  // namespace

void EditCommand() {
  SearchRecord* root = RootRecord();
  int colour = kWhite;
  for (;;) {
    if ((input_source == nullptr || input_source == stdin) && !xboard_mode) {
      PrintConsole("edit(%s): ", colour == kWhite ? "white" : "black");
      FlushConsole();
    }
    // At the end of input (or of the command file it came from) the board
    // edited so far is finished like any other, so the record never keeps a
    // board its derived fields do not match.
    if (NextInputLine(1, command_line) != 1) break;
    token_count = SplitTokens(command_line, token_args, " \t;");
    if (xboard_mode) PrintMasked(DISPLAY_GENERAL, "edit.command:%s\n", token_args[0]);
    const bool go_on = EditToken(root, token_args[0], colour);
    FlushConsole();
    if (!go_on) break;
  }
  FinishEditing(root);
}
