#include "game/draw_rules.h"

#include "base/output.h"
#include "board/apply.h"
#include "board/attack_tests.h"
#include "board/movegen.h"
#include "eval/masks.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "search/draws.h"

namespace {

int Units(const SearchRecord* record, int side) { return record->pos.piece_count[side][0]; }

bool AnyPawn(const SearchRecord* record) {
  return (record->pos.bitboards[kWhite][kPawn] | record->pos.bitboards[kBlack][kPawn]) != 0;
}

struct Claim {
  const char* text;         // after the opponent's move
  const char* after_mine;   // after the engine's move
  const char* result_line;  // the result a graphical interface reads
};
constexpr Claim kRepetition = {"%sI claim a draw by 3-fold repetition.%s\n",
                               "%sI claim a draw by 3-fold repetition after my move.%s\n",
                               "1/2-1/2 {Drawn by 3-fold repetition}\n"};
constexpr Claim kFiftyMoves = {"%sI claim a draw by the 50 move rule.%s\n",
                               "%sI claim a draw by the 50 move rule after my move.%s\n",
                               "1/2-1/2 {Drawn by 50-move rule}\n"};
constexpr Claim kMaterial = {"%sI claim a draw due to insufficient material.%s\n",
                             "%sI claim a draw due to insufficient material after my move.%s\n",
                             "1/2-1/2 {Insufficient material}\n"};

// The claim in the highlight colours, the normal colours after it; in GUI
// mode the result line, now or held.
void PrintClaim(const Claim& claim, bool after_my_move, bool with_result, HeldResults* held) {
  const char* highlight = ConsoleHighlightColors();
  PrintMasked(DISPLAY_GENERAL, after_my_move ? claim.after_mine : claim.text, highlight, "");
  ConsoleNormalColors();
  if (!xboard_mode || !with_result) return;
  if (held != nullptr)
    held->lines[held->count++] = claim.result_line;
  else
    PrintMasked(PRINT_ALWAYS, "%s", claim.result_line);
}

// A mate on the board ends the game, whatever the fifty-move count says, so
// a mating move is never claimed as a draw by that rule.
bool SideToMoveIsMated(SearchRecord* record, int ply, int wtm) {
  if (!IsSquareAttackedBy(record, record->pos.king_square[wtm], wtm ^ 1)) return false;
  Move list[kMaxGeneratedMoves];
  Move* end = GenerateCaptureMoves(record, ply, wtm, list);
  end = GenerateQuietMoves(record, ply, wtm, end);
  for (Move* move = list; move < end; move++) {
    ApplyMove(record, ply, *move, wtm);
    const bool legal = !IsSquareAttackedBy(record, record->pos.king_square[wtm], wtm ^ 1);
    RetractMove(record, ply, *move, wtm);
    if (legal) return false;
  }
  return true;
}

}  // namespace

int DrawByRuleStatus(const SearchRecord* record, int ply, int wtm) {
  if (record->ply_status[ply].fifty_count > 99) return 2;
  // Two earlier occurrences make the third; a later occurrence is still a
  // repetition that can be claimed.
  return CountRepetitions(record, wtm, kRepetitionCapacity, 2) >= 2 ? 1 : 0;
}

int MaterialDrawStatus(const SearchRecord* record, int value) {
  if (AnyPawn(record)) return 0;
  if (value != shared->draw_score[game_wtm]) return 0;
  const int white = Units(record, kWhite);
  const int black = Units(record, kBlack);
  if (white < 5 && black < 5) return 2;
  if (white == 5 || white > 6 || black == 5 || black > 6) return 0;
  const PositionRecord& pos = record->pos;
  if (white == 6 && pos.bitboards[kWhite][kBishop] == 0 && pos.material_evaluation > 0) return 2;
  if (black == 6 && pos.bitboards[kBlack][kBishop] == 0 && pos.material_evaluation < 0) return 2;
  return white == black ? 1 : 0;
}

int IsDeadPosition(const SearchRecord* record) {
  const PositionRecord& pos = record->pos;
  if (AnyPawn(record)) return 0;
  const int white = Units(record, kWhite);
  const int black = Units(record, kBlack);
  if (white + black <= 3) return 1;  // bare kings, or one minor piece in all
  Bitboard knights = pos.bitboards[kWhite][kKnight] | pos.bitboards[kBlack][kKnight];
  Bitboard bishops = pos.bitboards[kWhite][kBishop] | pos.bitboards[kBlack][kBishop];
  Bitboard all_men = pos.bitboards[kWhite][0] | pos.bitboards[kBlack][0];
  Bitboard kings = pos.bitboards[kWhite][kKing] | pos.bitboards[kBlack][kKing];
  if (knights != 0 || (all_men & ~kings & ~bishops) != 0) return 0;
  return (bishops & dark_squares) == 0 || (bishops & ~dark_squares) == 0;
}

int GameEndStatus(int wtm) {
  SearchRecord* record = RootRecord();
  record->ply_status[1] = record->ply_status[0];
  Move list[kMaxGeneratedMoves];
  Move* end = GenerateCaptureMoves(record, 1, wtm, list);
  end = GenerateQuietMoves(record, 1, wtm, end);
  bool any_legal = false;
  for (Move* move = list; move < end; move++) {
    ApplyMove(record, 1, *move, wtm);
    if (!IsSquareAttackedBy(record, record->pos.king_square[wtm], wtm ^ 1)) any_legal = true;
    RetractMove(record, 1, *move, wtm);
  }
  if (any_legal) return 0;
  return IsSquareAttackedBy(record, record->pos.king_square[wtm], wtm ^ 1) ? 2 : 1;
}

void ReportDrawClaim(SearchRecord* record, int ply, bool after_my_move, int* engine_value, HeldResults* held) {
  if (held != nullptr) held->count = 0;
  int rule = DrawByRuleStatus(record, ply, game_wtm ^ 1);
  if (rule == 2 && SideToMoveIsMated(record, ply, game_wtm ^ 1)) rule = 0;
  if (rule != 0) {
    PrintClaim(rule == 1 ? kRepetition : kFiftyMoves, after_my_move, true, held);
    // The engine's value is from the engine's side: after the opponent's
    // move that is the side now to move.
    *engine_value = shared->draw_score[after_my_move ? game_wtm : game_wtm ^ 1];
  }
  if (MaterialDrawStatus(record, last_move_value) == 2)
    PrintClaim(kMaterial, after_my_move, IsDeadPosition(record) != 0, held);
}

void SendHeldResults(const HeldResults& held) {
  for (int i = 0; i < held.count; i++) PrintMasked(PRINT_ALWAYS, "%s", held.lines[i]);
}
