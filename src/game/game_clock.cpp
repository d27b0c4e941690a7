#include "game/game_clock.h"

#include <algorithm>

#include "base/output.h"
#include "board/apply.h"
#include "records/search_record.h"
#include "records/shared.h"

namespace {

// Takes `used` off `clock`, never below zero (a negative clock becomes 0).
int32_t Charged(int32_t clock, int used) {
  if (used < 0) used = 0;  // a duration is never negative
  return static_cast<int32_t>(std::max<int64_t>(0, int64_t{clock} - used));
}

// A clock with time added, held at the largest clock a command may set, so
// that increments credited move after move never overflow it.
int32_t Credited(int32_t clock, int32_t added) {
  return static_cast<int32_t>(std::min<int64_t>(int64_t{clock} + added, kMaxClockCentiseconds));
}

}  // namespace

void DeductMoveTime(int used, int side) {
  SharedRecord* s = shared;
  if (side != kEngineClock) {
    s->opponent_clock = Charged(s->opponent_clock, used);
    if (s->clock_increment != 0) s->opponent_clock = Credited(s->opponent_clock, s->clock_increment);
    return;
  }
  s->engine_clock = Charged(s->engine_clock, used);
  if (s->moves_to_control != 1) {
    s->moves_to_control--;
  } else {
    if (s->sudden_death == 2) s->sudden_death = 1;
    s->opponent_clock = Credited(s->opponent_clock, s->second_control_time);
    s->moves_to_control = s->second_control_moves;
    s->engine_clock = Credited(s->engine_clock, s->second_control_time);
    PrintMasked(PRINT_ALWAYS, "time control reached\n");
  }
  if (s->clock_increment != 0) s->engine_clock = Credited(s->engine_clock, s->clock_increment);
}

void PlayGameMove(SearchRecord* record, Move move, int wtm) {
  ApplyMove(record, 0, move, wtm);
  PlyStatus& status = record->ply_status[1];
  // No position before a capture or pawn move can come back.
  if (status.fifty_count == 0) {
    record->repetition_count[0] = 0;
    record->repetition_count[1] = 0;
  }
  for (int side = 0; side < 2; side++)
    if (status.castle[side] < 0) status.castle[side] = 0;
  record->ply_status[0] = status;
}
