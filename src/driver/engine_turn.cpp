/*
 * Takes one engine move from search result to played move, with EngineTurn calling the helpers in
 * a fixed order. The best line is copied from root->pv[0] into previous_pv, and the move is read
 * from its path[1]. Whatever needs the position before the move, such as its SAN, is done before
 * PlayGameMove; the expected reply is checked after it. game_wtm remains the engine's side until
 * it is flipped near the end, and the helpers called before that rely on it.
 */
#include "driver/engine_turn.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/clock.h"
#include "base/input.h"
#include "base/kibitz.h"
#include "base/output.h"
#include "base/text_forms.h"
#include "board/apply.h"
#include "board/attack_tests.h"
#include "board/display.h"
#include "board/move_candidates.h"
#include "board/san_write.h"
#include "board/validate.h"
#include "book/learn.h"
#include "commands/processor.h"
#include "control/search_hook.h"
#include "game/draw_rules.h"
#include "game/game_clock.h"
#include "game/game_files.h"
#include "game/resign.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"


namespace {

// Bits above these 21 are ignored when the opponent's move is compared with the pondered one.
constexpr Move kMoveFields = 0x1fffff;  // from, to, piece, captured, promotion

const char* SideName(int side) { return side ? "White" : "Black"; }

// The SAN of the engine's move in the position before it is played; a copy,
// since every use would otherwise share the last text formed.
struct MoveText {
  char text[kSanTextSize];
};
MoveText SanOf(SearchRecord* root, Move move, int wtm) {
  MoveText san{};
  CopyBounded(san.text, sizeof san.text, MoveToSan(root, 0, wtm, move));
  return san;
}

// Accepts only a value at or below the limit: -300 before move 40 or with accept_draws off, else
// drawscore. At move 20, -250 is declined and -320 can be accepted. Without an increment, an
// opponent clock below 1000 means declining whatever the value.
void AnswerDrawOffer(int value) {
  draw_offer_received = 0;
  int limit = (shared->move_number < 40 || !accept_draws) ? -300 : drawscore;
  bool decline = value > limit || (shared->clock_increment == 0 && shared->opponent_clock < 1000);
  if (decline) {
    if (xboard_mode) {
      PrintMasked(PRINT_ALWAYS, "tellics decline\n");
      PrintMasked(DISPLAY_GENERAL, "Decline\n");
    } else {
      PrintMasked(PRINT_ALWAYS, "Draw declined.\n");
    }
    return;
  }
  if (xboard_mode) {
    PrintMasked(PRINT_ALWAYS, "tellics draw\n");
  } else {
    PrintMasked(DISPLAY_GENERAL, "Draw accepted.\n");
    SoundAlarm();
    Speak("Drawaccept");
  }
  PrintMasked(PRINT_ALWAYS, "1/2-1/2 {Draw agreed}\n");
  std::strcpy(pgn_result, "1/2-1/2");
}

// The engine's side has no legal move: mate or stalemate ends the game.
void AnnounceNoMove(int value) {
  game_over = 1;
  // Only the exact score MatedIn(1) means checkmate; any other value with an empty line is taken
  // as stalemate. game_wtm is the side without a move, so White to move gives 0-1.
  if (value == MatedIn(1)) {
    if (game_wtm) {
      PrintMasked(PRINT_ALWAYS, "0-1 {Black mates}\n");
      std::strcpy(pgn_result, "0-1");
    } else {
      PrintMasked(PRINT_ALWAYS, "1-0 {White mates}\n");
      std::strcpy(pgn_result, "1-0");
    }
    Speak("Checkmate");
    return;
  }
  if (xboard_mode) {
    PrintMasked(PRINT_ALWAYS, "1/2-1/2 {stalemate}\n");
    std::strcpy(pgn_result, "1/2-1/2");
    return;
  }
  PrintConsole("%s", ConsoleHighlightColors());
  PrintMasked(DISPLAY_GENERAL, "stalemate\n");
  Speak("Stalemate");
  PrintConsole("%s", ConsoleNormalColors());
}

// The limits leave out MateIn(2), which EngineTurn answers with a result line after the move, and
// MatedIn(1), which AnnounceNoMove handles. The kibitz carries a negative count when the engine is
// the side being mated.
void AnnounceMate(int value, uint64_t nodes) {
  if (value > kMateBound && value <= MateIn(3)) {
    int moves = MovesToMate(value);
    PrintMasked(DISPLAY_GENERAL, "\nmate in %d moves.\n\n", moves);
    SendKibitz(KibitzMate, game_wtm, 0, 0, moves, nodes, 0, " ");
  } else if (value >= MatedIn(2) && value < -kMateBound) {
    int moves = MovesToMate(value);
    PrintMasked(DISPLAY_GENERAL, "\nmated in %d moves.\n\n", moves);
    SendKibitz(KibitzMate, game_wtm, 0, 0, -moves, nodes, 0, " ");
  }
}

void PrintMoveLine(const char* san) {
  int number = shared->move_number;
  if (xboard_mode) {
    LogOnly("%s(%d): %s\n", SideName(game_wtm), number, san);
    // Straight out, unmasked and unlogged; the next masked line flushes it.
    PrintConsole("move %s\n", san);
    return;
  }
  if (ics_mode) {
    PrintMasked(DISPLAY_GENERAL, "*%s\n", san);
    return;
  }
  PrintMasked(DISPLAY_GENERAL, "\n");
  PrintConsole("%s", ConsoleHighlightColors());
  SoundAlarm();
  Speak(san);
  PrintMasked(DISPLAY_GENERAL, "%s(%d): %s ", SideName(game_wtm), number, san);
  PrintConsole("%s", ConsoleNormalColors());
  PrintMasked(DISPLAY_GENERAL, "\n");
}

// Keeps the expected reply and drops the first two moves of the line, which
// then seeds the next search.
void KeepPonderMove(SearchRecord* root) {
  // The path counts from 1: path[1] is the move just played, path[2] the reply, tested with the
  // other side to move. With pathl 5 and depth 9, path[3] to path[5] move down to 1 to 3, pathl
  // becomes 3, and depth 7 is capped to 3. A depth below 2 wraps to a large byte, which the same
  // cap brings down.
  PvLine& line = previous_pv;
  if (line.pathl >= 2 && VerifyMoveLegal(root, 0, game_wtm ^ 1, line.path[2])) {
    ponder_move = line.path[2];
    for (int i = 1; i <= line.pathl - 2; i++) line.path[i] = line.path[i + 2];
    int pathl = line.pathl - 2;
    int depth = static_cast<uint8_t>(line.depth - 2);
    line.pathl = static_cast<uint8_t>(pathl);
    line.depth = static_cast<uint8_t>(depth < pathl ? depth : pathl);
    return;
  }
  ponder_move = 0;
  line.pathl = 0;
  line.depth = 0;
}

void FeedLearning(int value) {
  // Zero means a book move was just played: its choice is stored for later learning, or dropped
  // once the slots are full.
  if (shared->moves_since_book == 0) {
    if (book_learn_count < kBookLearnSlots) {
      book_learn_offsets[book_learn_count] = book_cluster_offset;
      book_learn_keys[book_learn_count] = book_chosen_key;
      book_learn_choices[book_learn_count] = book_choice_count;
      book_learn_count++;
    }
    return;
  }
  // KeepPonderMove has already taken two plies off the depth when it kept a reply, hence the + 2.
  LearnBook(last_search_value, previous_pv.depth + 2, 0, kLearnBookMove);
  if (std::abs(value) > kForcedMateBound) {
    // The result is signed for White: an engine playing Black that is being mated turns -300 into
    // 300, a White win.
    int result = shared->engine_side ? 300 : -300;
    LearnBook(value < 0 ? -result : result, 0, 1, kLearnResult);
  }
}

}  // namespace

int EngineTurn(SearchRecord* root, int ponder_result, int value, Move opponent_move) {
  CheckPositionConsistency(root, "Main(1)", opponent_move);
  if (force_mode) return value;
  shared->engine_side = game_wtm;

  if (ponder_result == PonderFinished) {
    bool predicted = ponder_move != 0 && (opponent_move & kMoveFields) == (ponder_move & kMoveFields);
    // A ponder search that ran to its end is a hit only if the opponent played the pondered move;
    // otherwise a new search replaces its value.
    ponder_result = predicted ? PonderHit : PonderNone;
    if (predicted && !book_move_played) predicted_moves++;
  }
  // Cleared only now, as the comparison above still needs it.
  ponder_move = 0;
  shared->thinking = 1;
  if (ponder_result != PonderHit) {
    std::strcpy(shared->summary_text, "n/a");
    previous_pv.pathl = 0;
    previous_pv.depth = 0;
    position_copy = root->pos;
    value = run_search(game_wtm, SearchNormal, 0);
  }
  if (draw_offer_received) AnswerDrawOffer(value);

  previous_pv = root->pv[0];
  last_search_value = value;
  if (std::abs(value) > kMateBound) last_mate_value = value;
  shared->thinking = 0;

  // A line read during the search that ended this game ("new") or stopped
  // the engine from moving (GUI "force") has already taken effect: the move
  // belongs to no game any more.
  if (new_game_pending || force_mode) return value;

  if (previous_pv.pathl == 0) {
    AnnounceNoMove(value);
    return value;
  }
  const Move move = previous_pv.path[1];
  AnnounceMate(value, root->node_count);

  // The move is tried on a scratch ply that starts from the root's status, then taken back, so the
  // claim sees the new position while the root still stands before the move.
  root->ply_status[kScratchPly] = root->ply_status[0];
  ApplyMove(root, kScratchPly, move, game_wtm);
  // An interface tests a claim on its own board: the move must reach it first.
  HeldResults claim_results{};
  // The claim may replace value, and the resign decision, the mate test and learning below then
  // use the new one.
  ReportDrawClaim(root, kScratchPly + 1, true, &value, &claim_results);
  RetractMove(root, kScratchPly, move, game_wtm);

  ConsiderResignOrDrawOffer(root, value);
  const MoveText san = SanOf(root, move, game_wtm);
  PrintMoveLine(san.text);
  SendHeldResults(claim_results);
  if (value == MateIn(2)) {
    PrintMasked(PRINT_ALWAYS, game_wtm ? "1-0 {White mates}\n" : "0-1 {Black mates}\n");
    std::strcpy(pgn_result, game_wtm ? "1-0" : "0-1");
  }

  int used = ElapsedCentiseconds(shared->engine_start_time, shared->engine_end_time);
  // A negative difference would turn into a huge time in the unsigned cast below.
  if (used < 0) used = 0;
  PrintMasked(DISPLAY_TIME, "              time used: %s\n", FormatTimeWide(static_cast<uint32_t>(used)));
  DeductMoveTime(used, kEngineClock);

  // The record index needs the move number and side as they were before the move.
  WriteGameRecord(GameRecordIndex(shared->move_number, game_wtm), san.text);
  last_move_value = value;
  PlayGameMove(root, move, game_wtm);
  game_has_moves = 1;
  if (shared->time_limit > 300 && log_file != nullptr) {
    PrintBoard(log_file, &root->pos);
    FlushLog();
  }

  KeepPonderMove(root);

  game_wtm ^= 1;
  // The side is flipped first, so this tests whether the opponent has a reply.
  if (GameEndStatus(game_wtm) == 1) {
    PrintMasked(PRINT_ALWAYS, "1/2-1/2 {stalemate}\n");
    std::strcpy(pgn_result, "1/2-1/2");
  }
  if (book_move_played) {
    shared->moves_since_book = 0;
    // A book move is counted here at once; the count at the top of the turn skips it while
    // book_move_played is set.
    predicted_moves++;
    if (ponder_move != 0) CopyBounded(ponder_text, kTextSize, MoveToSan(root, 0, game_wtm, ponder_move));
  } else {
    shared->moves_since_book++;
  }
  // White to move again means Black has just completed the numbered move.
  if (game_wtm) shared->move_number++;
  CheckPositionConsistency(root, "Main(2)", move);

  if (kibitz_level != 0) {
    if (shared->best_move_depth != 0)
      SendKibitz(KibitzSummary, shared->engine_side, shared->best_move_depth,
                 ElapsedCentiseconds(shared->start_time, shared->end_time), value, root->node_count, root->egtb_hits,
                 shared->summary_text);
    else
      SendKibitz(KibitzText, shared->engine_side, 0, 0, 0, 0, 0, shared->summary_text);
  }
  FeedLearning(value);

  if (tournament_mode) {
    std::strcpy(command_line, "clock");
    ProcessCommand(root);
    PrintMasked(DISPLAY_GENERAL, "if clocks are wrong, use 'clock' command to adjust them\n");
  }
  return value;
}
