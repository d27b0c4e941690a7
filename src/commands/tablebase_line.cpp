/*
 * Plays both sides from the game position, one table-rated move at a time, and prints the moves as
 * text. ShowTablebaseLine works on a copy of the record: BestTableMove picks a move by the value
 * of the position after it, the move is written and made at ply 1, and the new ply status is
 * copied back so that each turn starts at ply 1 again. PrintWrappedLine then breaks the finished
 * text into lines.
 */
#include "commands/tablebase_line.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/output.h"
#include "board/apply.h"
#include "board/attack_tests.h"
#include "board/movegen.h"
#include "board/san_write.h"
#include "commands/egtb_state.h"
#include "egtb/probe.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"

namespace {

constexpr int kMostLineMoves = 1023;
constexpr int kMostMoves = 256;
// One below the signed 16-bit range, so the first known value within that range replaces it.
constexpr int32_t kBelowEveryValue = -32769;
constexpr size_t kWrapSearchFirst = 64;
constexpr size_t kWrapSearchLast = 79;

bool MayCastle(const PlyStatus& status) { return status.castle[0] > 0 || status.castle[1] > 0; }

// The best-valued legal move of the side to move `wtm` at ply 1 of the
// scratch record; 0 when no legal move has a value. `only` tells whether no
// other reached it, `legal` how many legal moves there are.
Move BestTableMove(SearchRecord* scratch, int wtm, bool* only, int* legal) {
  Move moves[kMostMoves];
  Move* end = GenerateCaptureMoves(scratch, 1, wtm, moves);
  end = GenerateQuietMoves(scratch, 1, wtm, end);
  int32_t best = kBelowEveryValue;
  Move best_move = 0;
  *legal = 0;
  *only = false;
  for (Move* move = moves; move < end; ++move) {
    ApplyMove(scratch, 1, *move, wtm);
    // The generated moves may leave the mover's own king attacked; such a move is taken back and
    // not counted as legal.
    if (IsSquareAttackedBy(scratch, scratch->pos.king_square[wtm], wtm ^ 1) != 0) {
      RetractMove(scratch, 1, *move, wtm);
      continue;
    }
    ++*legal;
    int32_t value = 0;
    bool known = true;
    // With only the two kings left the tables are not asked: the value is the mover's draw score.
    if (scratch->pos.TotalAllPieces == 2) {
      value = shared->draw_score[wtm];
    } else {
      int32_t reply = 0;
      // The probe is for the opponent, who moves next, so its value changes sign: a reply of -120
      // is worth 120 to the mover.
      known = ProbeEndgameTables(scratch, 2, wtm ^ 1, &reply) != 0;
      value = -reply;
    }
    RetractMove(scratch, 1, *move, wtm);
    // A move without a value cannot be chosen, but it has already been counted in `legal`.
    if (!known) continue;
    // Values 5, 5, 7 set `only` to true, false, true; of equal moves the first one generated is
    // kept.
    if (value > best) {
      best = value;
      best_move = *move;
      *only = true;
    } else if (value == best) {
      *only = false;
    }
  }
  return best_move;
}

}  // namespace

void PrintWrappedLine(const char* text, int width) {
  std::string rest = text;
  while (rest.size() > static_cast<size_t>(width > 0 ? width : 0)) {
    const size_t blank = rest.size() > kWrapSearchFirst ? rest.find(' ', kWrapSearchFirst) : std::string::npos;
    if (blank == std::string::npos || blank > kWrapSearchLast) break;
    PrintConsole("%s\n", rest.substr(0, blank).c_str());
    rest.erase(0, blank + 1);
  }
  PrintConsole("%s\n", rest.c_str());
  FlushConsole();
}

void ShowTablebaseLine(const SearchRecord* record, int wtm) {
  if (egtb_initialized == 0) return;
  // The walk plays up to 1023 moves, more than the repetition lists hold, and
  // may take en-passant captures: a scratch record keeps the game's intact.
  auto scratch = std::make_unique<SearchRecord>();
  scratch->pos = record->pos;
  std::memcpy(scratch->repetition_list, record->repetition_list, sizeof scratch->repetition_list);
  scratch->repetition_count[0] = record->repetition_count[0];
  scratch->repetition_count[1] = record->repetition_count[1];
  scratch->pawn_set_both = record->pawn_set_both;
  scratch->ply_status[0] = record->ply_status[0];
  scratch->ply_status[1] = record->ply_status[0];
  if (MayCastle(scratch->ply_status[1])) return;
  int32_t value = 0;
  if (ProbeEndgameTables(scratch.get(), 1, wtm, &value) == 0) return;

  const bool numbers = (shared->display_flags & DISPLAY_MOVENUM) != 0;
  int move_number = shared->move_number;
  std::string text;
  // At move 34 the text starts "34." for White and "34. ..." for Black.
  if (numbers) text = std::to_string(move_number) + "." + (wtm == 0 ? " ..." : "");
  std::vector<uint64_t> keys;  // key of the position before each move of the line
  int side = wtm;
  int played = 0;
  while (played < kMostLineMoves) {
    keys.push_back(scratch->pos.hash_key);
    bool only = false;
    int legal = 0;
    const Move best = BestTableMove(scratch.get(), side, &only, &legal);
    if (best == 0) break;
    if (numbers && played > 0 && side == 1) text.append(" ").append(std::to_string(move_number)).append(".");
    text += " ";
    // The notation is made before the move is, while the scratch board still shows the position it
    // is played from.
    text += MoveToSan(scratch.get(), 1, side, best);
    if (text.find('#') == std::string::npos && legal > 1 && only) text += "!";
    ApplyMove(scratch.get(), 1, best, side);
    scratch->ply_status[1] = scratch->ply_status[2];
    side ^= 1;
    ++played;
    bool repeated = false;
    // Steps of two compare positions with the same side to move: with 5 moves played, keys[4] is
    // checked against keys[2] and keys[0].
    for (int earlier = played - 3; earlier >= 0; earlier -= 2) repeated |= keys[earlier] == keys[played - 1];
    if (side == 1) ++move_number;
    if (repeated || text.find('#') != std::string::npos) break;
  }
  if (played == 0) return;
  PrintWrappedLine(text.c_str(), line_length);
}
