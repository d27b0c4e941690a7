#include "board/fen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/output.h"
#include "board/attack_tests.h"
#include "board/display.h"
#include "board/position.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "records/types.h"

char initial_position[kInitialPositionSize] = "";

namespace {

// The FEN fields this reader looks at; initial_position splits into at most
// this many, the rest of its text is not needed.
constexpr int kFenFieldsRead = 4;

constexpr int kA1 = 0, kE1 = 4, kH1 = 7, kA8 = 56, kE8 = 60, kH8 = 63;

// Length of initial_position, which other code fills and which need not be
// terminated inside its 96 bytes.
int InitialPositionLength() {
  return static_cast<int>(std::find(initial_position, initial_position + kInitialPositionSize, '\0') -
                          initial_position);
}

// A field the caller did not fill reads as empty.
const char* Field(int field_count, const char* const* fields, int index) {
  if (index >= field_count || fields == nullptr || fields[index] == nullptr) return "";
  return fields[index];
}

// Piece code of a placement letter (White positive); 0 with *found false for
// anything that is not one of "kqrbnpPNBRQK*".
int8_t PlacementCode(char c, bool* found) {
  static constexpr char kLetters[] = "kqrbnp*PNBRQK";
  *found = c != '\0' && std::strchr(kLetters, c) != nullptr;
  if (!*found) return 0;
  return static_cast<int8_t>(std::strchr(kLetters, c) - kLetters - 6);
}

// Reads the placement field into board, a8 first. Returns false after
// printing the reason when the text is not a placement. A rank may be
// short (its remaining squares stay empty); an eighth "/" may end the text,
// but nothing may follow it. Two digits in a row are no placement.
bool ReadPlacement(const char* text, int8_t board[64]) {
  int rank_start = kA8;
  int square = kA8;
  int count = 0;
  for (const char* p = text; *p != '\0'; p++) {
    const char c = *p;
    if (rank_start < 0) {
      PrintConsole("more than 8 ranks in piece placement\n");
      return false;
    }
    bool is_man = false;
    const int8_t code = PlacementCode(c, &is_man);
    if (c >= '0' && c <= '9' && p != text && p[-1] >= '0' && p[-1] <= '9') {
      PrintConsole("two digits in a row in piece placement\n");
      return false;
    }
    if (is_man) {
      if (++count > 8) {
        PrintConsole("more than 8 squares on one rank\n");
        return false;
      }
      board[square++] = code;
    } else if (c >= '1' && c <= '8') {
      count += c - '0';
      if (count > 8) {
        PrintConsole("more than 8 squares on one rank\n");
        return false;
      }
      square += c - '0';
    } else if (c == '/') {
      rank_start -= 8;
      square = rank_start;
      count = 0;
    } else {
      PrintConsole("unknown character in piece placement\n");
      return false;
    }
  }
  return true;
}

// Castling letters combine: a repeated letter changes nothing.
bool ReadCastling(const char* text, int8_t castle[2]) {
  castle[kBlack] = castle[kWhite] = 0;
  if (text[0] == '\0' || std::strcmp(text, "-") == 0) return true;
  bool ok = true;
  for (const char* p = text; *p != '\0'; p++) {
    switch (*p) {
      case 'K': castle[kWhite] |= 1; break;
      case 'Q': castle[kWhite] |= 2; break;
      case 'k': castle[kBlack] |= 1; break;
      case 'q': castle[kBlack] |= 2; break;
      default:
        if (text[0] != '-') {
          PrintConsole("castling status is bad.\n");
          ok = false;
        }
    }
  }
  return ok;
}

// A right needs the king and that rook on their home squares.
bool CastlingMatchesBoard(const int8_t board[64], int8_t castle[2]) {
  struct Right { int side, bit, king_square, rook_square; };
  static constexpr Right kRights[] = {
      {kWhite, 2, kE1, kA1}, {kWhite, 1, kE1, kH1}, {kBlack, 2, kE8, kA8}, {kBlack, 1, kE8, kH8}};
  bool ok = true;
  for (const Right& right : kRights) {
    if (!(castle[right.side] & right.bit)) continue;
    const int8_t sign = right.side == kWhite ? 1 : -1;
    if (board[right.king_square] != sign * kKing || board[right.rook_square] != sign * kRook) {
      PrintConsole("ERROR-- castling status does not match board position\n");
      ok = false;
    }
  }
  return ok;
}

// Reads the en-passant field: 0 for none, the square otherwise, -1 after
// printing why the text is not a square.
int ReadEnPassantSquare(const char* text) {
  if (text[0] == '\0' || text[0] == '-') return 0;
  if (text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') {
    PrintConsole("enpassant status is bad.\n");
    return -1;
  }
  return (text[0] - 'a') + 8 * (text[1] - '1');
}

// A target square must be on the third rank behind a White pawn or on the
// sixth behind a Black pawn.
bool EnPassantOnItsRank(const int8_t board[64], int square) {
  const int rank = Rank(square);
  return (rank == 2 && board[square + 8] == kPawn) || (rank == 5 && board[square - 8] == -kPawn);
}

// The target is kept only when the side to move could take on it right now:
// the enemy pawn stands just beyond it as if it had just double-stepped (the
// target and the pawn's start square empty) and a pawn of the side to move
// stands beside that pawn. Then ep_square means exactly what ApplyMove makes
// it mean, and the capture generators never see a target without a victim.
bool EnPassantUsable(const int8_t board[64], int square, int wtm) {
  const int forward = wtm == kWhite ? 8 : -8;
  if (Rank(square) != (wtm == kWhite ? 5 : 2)) return false;
  const int victim = square - forward;
  const int start = square + forward;
  const int8_t own_pawn = wtm == kWhite ? kPawn : -kPawn;
  if (board[victim] != -own_pawn || board[square] != 0 || board[start] != 0) return false;
  return (File(victim) > 0 && board[victim - 1] == own_pawn) ||
         (File(victim) < 7 && board[victim + 1] == own_pawn);
}

// A counter field: a plain decimal number from 0 to kMaxFenCounter.
bool IsFenCounter(const char* text) {
  if (text[0] == '\0' || std::strlen(text) > 4) return false;
  for (const char* p = text; *p != '\0'; p++)
    if (*p < '0' || *p > '9') return false;
  return std::atoi(text) <= kMaxFenCounter;
}

// A field that reads as a number (a digit first, or a sign and a digit) is
// a counter; EPD operations begin with a letter.
bool IsCounterField(const char* text) {
  const char* digits = text[0] == '+' || text[0] == '-' ? text + 1 : text;
  return digits[0] >= '0' && digits[0] <= '9';
}

// The fields after the en-passant square: up to two counters, the half-move
// count and the move number, each checked. The first field that is no number
// ends the position text; it and what follows it (EPD operations), like
// anything after the two counters, are not read.
bool ReadCounters(int field_count, const char* const* fields) {
  constexpr int kFirstCounter = 4;
  static constexpr const char* kBadCounter[] = {"half-move count is bad.\n", "move number is bad.\n"};
  bool ok = true;
  for (int i = 0; i < 2; i++) {
    const char* text = Field(field_count, fields, kFirstCounter + i);
    if (!IsCounterField(text)) break;
    if (!IsFenCounter(text)) {
      PrintConsole("%s", kBadCounter[i]);
      ok = false;
    }
  }
  return ok;
}

void SetupNormalStart(SearchRecord* record) {
  static constexpr int8_t kBackRank[8] = {kRook, kKnight, kBishop, kQueen, kKing, kBishop, kKnight, kRook};
  int8_t* board = record->pos.board;
  std::memset(board, 0, 64);
  for (int file = 0; file < 8; file++) {
    board[MakeSquare(0, file)] = kBackRank[file];
    board[MakeSquare(1, file)] = kPawn;
    board[MakeSquare(6, file)] = -kPawn;
    board[MakeSquare(7, file)] = static_cast<int8_t>(-kBackRank[file]);
  }
  record->repetition_count[kBlack] = record->repetition_count[kWhite] = 0;
  game_wtm = 1;
  record->ply_status[0] = PlyStatus{0, {3, 3}, 0};
  record->ply_status[1].fifty_count = 0;
  RebuildPositionState(record);
}

}  // namespace

bool ParseFenPosition(SearchRecord* record, int field_count, const char* const* fields, int from_initial,
                      bool check_counters) {
  int8_t board[64] = {};
  bool error = false;

  if (!ReadPlacement(Field(field_count, fields, 0), board)) error = true;

  const char side_text = Field(field_count, fields, 1)[0];
  int side = kBlack;
  if (side_text == 'w') {
    side = kWhite;
  } else if (side_text != 'b') {
    PrintConsole("side to move is bad\n");
    error = true;
  }

  int8_t castle[2] = {0, 0};
  if (field_count >= 3 && !ReadCastling(Field(field_count, fields, 2), castle)) error = true;

  int ep_square = 0;
  if (field_count >= 4) {
    ep_square = ReadEnPassantSquare(Field(field_count, fields, 3));
    if (ep_square < 0) {
      error = true;
      ep_square = 0;
    }
  }

  std::memcpy(record->pos.board, board, sizeof board);
  record->ply_status[0] = PlyStatus{0, {castle[kBlack], castle[kWhite]}, 0};

  if (ep_square != 0 && !EnPassantOnItsRank(board, ep_square)) {
    PrintConsole("enpassant status is bad (must be on 3rd/6th rank only.\n");
    error = true;
    ep_square = 0;
  }
  if (!CastlingMatchesBoard(board, castle)) error = true;
  if (ep_square != 0 && !EnPassantUsable(board, ep_square, side)) ep_square = 0;
  record->ply_status[0].ep_square = static_cast<uint8_t>(ep_square);

  RebuildPositionState(record);
  game_wtm = side;

  if (check_counters && !ReadCounters(field_count, fields)) error = true;

  if (CheckPositionLegal(record) || error) {
    const char* text = from_initial ? initial_position : Field(field_count, fields, 0);
    const int length = from_initial ? InitialPositionLength() : static_cast<int>(std::strlen(text));
    PrintMasked(PRINT_ALWAYS, "bad string = \"%.*s\"\n", length, text);
    if (from_initial)
      SetupNormalStart(record);
    else
      SetupStartPosition(record);
    PrintMasked(PRINT_ALWAYS, "Illegal position, using normal initial chess position\n");
    return false;
  }

  if (log_file != nullptr) {
    const PositionRecord copy = record->pos;
    PrintBoard(log_file, &copy);
  }
  record->repetition_count[kBlack] = record->repetition_count[kWhite] = 0;
  record->ply_status[0].fifty_count = 0;
  if (!from_initial) {
    // A new position from text: nothing the last searches learned applies.
    last_mate_value = 0;
    ResetKillerAndRepetitionTables();
    previous_pv.pathl = 0;
    previous_pv.depth = 0;
    record->pv[0].pathl = 0;
    record->pv[0].depth = 0;
    if (shared != nullptr) shared->moves_since_book = 0;
  }
  return true;
}

int CheckPositionLegal(SearchRecord* record) {
  static constexpr const char* kSideName[2] = {"black", "white"};
  static constexpr const char* kPieceName[7] = {"", "pawns", "knights", "bishops", "rooks", "queens", "kings"};
  const PositionRecord& pos = record->pos;
  int failed = 0;
  for (int side : {kWhite, kBlack}) {
    const int pawns = CountBits(pos.bitboards[side][kPawn]);
    if (pawns > 8) {
      PrintMasked(PRINT_ALWAYS, "illegal position, too many %s pawns\n", kSideName[side]);
      failed = 1;
    }
    int pieces = 0;
    for (int type = kKnight; type <= kQueen; type++) {
      const int count = CountBits(pos.bitboards[side][type]);
      pieces += count;
      if (pawns + count > 10) {
        PrintMasked(PRINT_ALWAYS, "illegal position, too many %s %s\n", kSideName[side], kPieceName[type]);
        failed = 1;
      }
    }
    if (pos.king_square[side] == kNoSquare) {
      PrintMasked(PRINT_ALWAYS, "illegal position, no %s king\n", kSideName[side]);
      failed = 1;
    } else if (CountBits(pos.bitboards[side][kKing]) > 1) {
      // king_square names only one king; the move generators and the
      // legality tests know nothing of a second one.
      PrintMasked(PRINT_ALWAYS, "illegal position, too many %s kings\n", kSideName[side]);
      failed = 1;
    }
    if (pawns + pieces > 15) {
      PrintMasked(PRINT_ALWAYS, "illegal position, too many %s pieces\n", kSideName[side]);
      failed = 1;
    }
    if (pos.bitboards[side][kPawn] & 0xff000000000000ffull) {
      PrintMasked(PRINT_ALWAYS, "illegal position, %s pawns on first/eighth rank(s)\n", kSideName[side]);
      failed = 1;
    }
  }
  if (failed) return 1;
  if (IsSquareAttackedBy(record, pos.king_square[1 - game_wtm], game_wtm)) {
    PrintMasked(PRINT_ALWAYS, "ERROR side not on move is in check!\n");
    return 1;
  }
  return 0;
}

namespace {

// Splits a copy of initial_position, in `text`, on blanks and ";" (a run of
// them counts as one); only the fields the reader looks at are kept.
int SplitInitialPosition(char (&text)[kInitialPositionSize + 1], const char* (&fields)[kFenFieldsRead]) {
  const int length = InitialPositionLength();
  std::memcpy(text, initial_position, length);
  text[length] = '\0';
  int count = 0;
  char* p = text;
  while (*p != '\0' && count < kFenFieldsRead) {
    while (*p == ' ' || *p == ';') p++;
    if (*p == '\0') break;
    fields[count++] = p;
    while (*p != '\0' && *p != ' ' && *p != ';') p++;
    if (*p != '\0') *p++ = '\0';
  }
  return count;
}

}  // namespace

void SetupStartPosition(SearchRecord* record) {
  if (InitialPositionLength() == 0) {
    SetupNormalStart(record);
    return;
  }
  char text[kInitialPositionSize + 1];
  const char* fields[kFenFieldsRead] = {};
  const int count = SplitInitialPosition(text, fields);
  ParseFenPosition(record, count, fields, 1);
}

int InitialSideToMove() {
  if (InitialPositionLength() == 0) return kWhite;
  char text[kInitialPositionSize + 1];
  const char* fields[kFenFieldsRead] = {};
  const int count = SplitInitialPosition(text, fields);
  return Field(count, fields, 1)[0] == 'b' ? kBlack : kWhite;
}
