#include "control/time_alloc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/output.h"
#include "base/text_forms.h"
#include "records/globals.h"
#include "records/shared.h"

namespace {

// Clock ratios (opponent over engine) above which the engine is behind on
// time, with the divisor of its target; the first that holds applies.
struct BehindRow {
  float ratio;
  int divisor;
};
constexpr int kShortClock = 600;           // centiseconds
constexpr int kShortClockIncrements = 30;  // increments
// The share of the clock a sudden-death move gets: moves expected to come,
// fewer when pondering wins time back on the opponent's clock.
constexpr int kIncrementMovesPondering = 23;
constexpr int kIncrementMoves = 28;
constexpr int kSuddenDeathMovesPondering = 29;
constexpr int kSuddenDeathMoves = 35;
constexpr BehindRow kBehindRows[] = {{32.0f, 96}, {16.0f, 48}, {8.0f, 24}, {4.0f, 12}, {2.0f, 6}, {1.5f, 3}};

// A fixed time per move is kept by the interface's clock, which also counts
// the last look at the clock, the output and the pipe: the search ends a
// tenth of a second and a thirty-second part of the time before it (the last
// look comes later when the speed drops, as it does with tablebases), and
// never spends less than half of it.
constexpr int kFixedTimeReserve = 10;  // centiseconds
constexpr int kFixedTimeShare = 32;
inline int FixedTimeLimit(int fixed) {
  return fixed - std::min(fixed / 2, kFixedTimeReserve + fixed / kFixedTimeShare);
}

// A count that divides is never below one, even after a "level" with 0 moves
// or a replayed game that ran past the control.
inline int AtLeastOne(int count) { return count < 1 ? 1 : count; }

inline int RoundToInt(double value) { return static_cast<int>(std::lround(value)); }

// Targets and limits are worked out in 64 bits, as clocks and counts set by
// hand multiply past 32, and brought back within a range whose small
// multiples still fit an int.
constexpr int64_t kTimeBound = INT32_MAX / 8;
inline int Bounded(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, -kTimeBound, kTimeBound)); }

// Clock and control settings, read once.
struct ClockState {
  int64_t engine;     // C
  int64_t opponent;   // O
  int64_t increment;  // I
  int64_t moves_left; // N, at least 1
  int64_t reserve;    // R: operator overhead per move
  int64_t usable;     // U = C - R x N
};

ClockState ReadClockState() {
  ClockState c;
  c.engine = shared->engine_clock;
  c.opponent = shared->opponent_clock;
  c.increment = shared->clock_increment;
  c.moves_left = AtLeastOne(shared->moves_to_control);
  c.reserve = shared->operator_time;
  c.usable = c.engine - c.reserve * c.moves_left;
  return c;
}

// The base target; *surplus is set for a normal control.
int64_t BaseTarget(const ClockState& c, int64_t* surplus) {
  const bool pondering_allowed = ponder != 0;
  *surplus = 0;
  if (shared->sudden_death == 1) {
    if (c.increment != 0) {
      // A short clock lives on the increment. Short is below 6 s (3 s for
      // half the increment), or below 30 (15) increments when that is less:
      // with a base of a few seconds and a small increment the clock starts
      // below 6 s, and a share of it must still be spent.
      if (c.engine >= std::min<int64_t>(kShortClock, kShortClockIncrements * c.increment)) {
        return c.usable / (pondering_allowed ? kIncrementMovesPondering : kIncrementMoves) + c.increment;
      }
      if (c.engine >= std::min<int64_t>(kShortClock / 2, kShortClockIncrements / 2 * c.increment)) return c.increment;
      // Half an increment of one centisecond is still one: a zero here
      // would become the five centiseconds of an empty target, more than
      // a longer clock gets, and drain the clock the band is to rebuild.
      return std::max<int64_t>(c.increment / 2, 1);
    }
    return c.engine / (pondering_allowed ? kSuddenDeathMovesPondering : kSuddenDeathMoves);
  }
  const int control_moves = AtLeastOne(shared->control_moves);
  const int64_t nominal = shared->move_number <= control_moves
                          ? (shared->control_time - c.reserve * c.moves_left) / control_moves
                          : (shared->second_control_time - c.reserve * c.moves_left) /
                                AtLeastOne(shared->second_control_moves);
  *surplus = std::max<int64_t>(c.usable - c.moves_left * nominal, 0);
  const int64_t per_move = (c.usable + c.moves_left * c.increment) / c.moves_left;
  return *surplus < shared->surplus_threshold ? std::min(per_move, nominal) : std::min(per_move, 2 * nominal);
}

// A human opponent with more time left than the engine: think less.
int AdjustForBeingBehind(const ClockState& c, int target) {
  for (const BehindRow& row : kBehindRows) {
    if (static_cast<float>(c.opponent) > static_cast<float>(c.engine) * row.ratio) {
      target /= row.divisor;
      PrintMasked(DISPLAY_GENERAL, "tolvar is behind %4.1f on time, reducing by 1/%d.\n", row.ratio, row.divisor);
      break;
    }
  }
  if (c.increment == 0 && c.engine < c.opponent && c.engine < 3000) {
    if (c.engine >= 2000) {
      target /= 2;
    } else if (c.engine >= 1000) {
      target /= 4;
    } else {
      target = 1;
    }
  }
  return target;
}

void PrintTimeLine(int surplus, int target, int extra, int hard) {
  if (shared->sudden_death != 0) {
    PrintMasked(DISPLAY_GENERAL, "              ");
  } else {
    PrintMasked(DISPLAY_GENERAL, "              time surplus %s  ", FormatTimeWide(static_cast<uint32_t>(surplus)));
  }
  PrintMasked(DISPLAY_GENERAL, "time limit %s", FormatTimeCompact(static_cast<uint32_t>(target)));
  PrintMasked(DISPLAY_GENERAL, " (+%s)", FormatTimeCompact(static_cast<uint32_t>(extra)));
  PrintMasked(DISPLAY_GENERAL, " (%s)", FormatTimeCompact(static_cast<uint32_t>(hard)));
  if (usage_percent != 0) {
    PrintMasked(DISPLAY_GENERAL, "/");
    PrintMasked(DISPLAY_GENERAL, "(%d)", usage_percent);
  }
  if (shared->easy_move) PrintMasked(DISPLAY_GENERAL, " [easy move]");
  PrintMasked(DISPLAY_GENERAL, "\n");
}

}  // namespace

void AllocateMoveTime(int kind) {
  const ClockState c = ReadClockState();

  // The base target, a little more early out of book with a large
  // increment, and never nothing.
  int64_t surplus_64 = 0;
  int target = Bounded(BaseTarget(c, &surplus_64));
  const int surplus = Bounded(surplus_64);
  if (c.increment > 200 && shared->moves_since_book < 2) target = RoundToInt(target * 1.2);
  if (target <= 0) target = 5;

  int hard = Bounded(std::min<int64_t>({7 * int64_t{target}, surplus / 2 + c.usable / 4 + target, c.engine / 2}));

  // The user's adjustment; without pondering no time is won on the
  // opponent's clock, so spend less of our own.
  if (usage_percent != 0) target = RoundToInt(target * (1.0 + usage_percent / 100.0));
  if (!ponder) target = 3 * target / 4;

  // Extra time for the first moves out of book, fading move by move.
  int extra = 0;
  const int span = shared->timebook_span;
  if (shared->timebook_percent != 0 && shared->moves_since_book < span) {
    const int64_t scaled = int64_t{shared->timebook_percent} * target * (span - shared->moves_since_book + 1);
    extra = Bounded(scaled / span / 100);
    target = Bounded(int64_t{target} + extra);
  }

  // Against a human out of tournament mode, less time when behind on the clock.
  if (tournament_mode != 1 && shared->opponent_is_computer == 0) target = AdjustForBeingBehind(c, target);

  // Fixed time per move, the short searches, and the ceiling of a
  // normal control.
  if (shared->search_time_limit != 0) target = hard = FixedTimeLimit(shared->search_time_limit);
  if (kind == SearchPuzzle || shared->book_search) {
    target /= 10;
    hard = 3 * target;
  }
  if (shared->sudden_death == 0 && shared->search_time_limit == 0) {
    target = Bounded(std::min<int64_t>(target, 3 * int64_t{shared->control_time} / AtLeastOne(shared->control_moves)));
  }

  // Show the time line; the target is at least one centisecond.
  if (kind != SearchPuzzle) PrintTimeLine(surplus, target, extra, hard);
  if (target <= 1) {
    target = 1;
    usage_percent = 0;
  }
  shared->time_limit = target;
  shared->hard_time_limit = hard;
}
