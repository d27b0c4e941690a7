// Time-control commands: the game's time control ("level", console "time"),
// the two clocks ("time" and "otime" from an interface, "timeleft", "clock",
// "settc", the clock test "tt"), search limits ("st", "sd"/"depth", "sn") and
// how the time allocator spends the clock ("surplus", "timebook",
// "operator", "usage"), and whether a time forfeit is announced ("flag").
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/input.h"
#include "base/output.h"
#include "base/text_forms.h"
#include "commands/command_text.h"
#include "commands/handlers.h"
#include "commands/processor.h"
#include "commands/search_settings.h"
#include "control/time_alloc.h"
#include "game/game_clock.h"
#include "records/globals.h"
#include "records/shared.h"

// Nonzero lets OtimeCommand announce a win when the opponent's clock runs out; FlagCommand sets
// and clears it.
int32_t time_forfeits = 0;

namespace {

// A move count that says "the rest of the game".
constexpr int kSuddenDeathMoves = 1000;

// The most moves a control may hold; a longer one is the rest of the game anyway.
constexpr int kMaxControlMoves = 100000;
// A minute is 6000 centiseconds; the division rounds down, so a minute count within this bound
// still fits the clock limit after it is multiplied back.
constexpr int kMaxClockMinutes = kMaxClockCentiseconds / 6000;
constexpr int kMaxClockSeconds = kMaxClockCentiseconds / 100;

// Minutes, or minutes:seconds as interfaces send the base time, in
// centiseconds; false for other words or a time above the clock limit.
bool ReadMinutesOrMinutesSeconds(const char* text, int* centiseconds) {
  // Without a colon the whole word is minutes: "5" gives 30000, and "5:30" gives 5 * 6000 + 30 *
  // 100 = 33000.
  const char* colon = std::strchr(text, ':');
  const std::string minutes_word = colon == nullptr ? std::string(text) : std::string(text, colon);
  int minutes = 0;
  int seconds = 0;
  if (!IsDigitsOnly(minutes_word.c_str()) ||
      !ReadBoundedInt(minutes_word.c_str(), 0, kMaxClockMinutes, &minutes))
    return false;
  // The seconds are bounded by the clock limit and not by 59, so "0:90" is accepted as 9000
  // centiseconds.
  if (colon != nullptr && (!IsDigitsOnly(colon + 1) || !ReadBoundedInt(colon + 1, 0, kMaxClockSeconds, &seconds)))
    return false;
  // Each part may be close to the limit by itself, so the sum is made in 64 bits and checked
  // before it is narrowed to int.
  const int64_t total = int64_t{minutes} * 6000 + int64_t{seconds} * 100;
  if (total > kMaxClockCentiseconds) return false;
  *centiseconds = static_cast<int>(total);
  return true;
}

// Seconds with an optional fraction, in centiseconds; false for other words
// or a time above the clock limit.
bool ReadSecondsWithFraction(const char* text, int* centiseconds) {
  if (!IsPlainDecimal(text)) return false;
  // The limit is checked on the double, before the conversion to int. Rounding to nearest matters
  // because 0.29 * 100.0 comes out slightly below 29 and truncation would give 28.
  const double value = std::atof(text) * 100.0;
  if (value > kMaxClockCentiseconds) return false;
  *centiseconds = static_cast<int>(std::lround(value));
  return true;
}

// A clock an interface sends: centiseconds, negative once the flag has fallen.
bool ReadClockWord(const char* text, int* centiseconds) {
  return ReadBoundedInt(text, -kMaxClockCentiseconds, kMaxClockCentiseconds, centiseconds);
}

// Whole minutes or seconds within the clock limit, in centiseconds.
bool ReadWholeMinutes(const char* text, int* centiseconds) {
  int minutes = 0;
  if (!ReadBoundedInt(text, 0, kMaxClockMinutes, &minutes)) return false;
  *centiseconds = minutes * 6000;
  return true;
}
bool ReadWholeSeconds(const char* text, int* centiseconds) {
  int seconds = 0;
  if (!ReadBoundedInt(text, 0, kMaxClockSeconds, &seconds)) return false;
  *centiseconds = seconds * 100;
  return true;
}

// The console "time" words: move counts and minutes, "sd" for either count,
// then the increment in seconds, each within its limit.
bool ConsoleTimeWordsAreValid() {
  // Words 1 and 3 are move counts or "sd", words 2 and 4 are minutes and word 5 is the increment
  // in seconds, as in "time 40 120 sd 30 5". Checking them all first lets ConsoleTimeControl use
  // plain atoi without range tests.
  for (int i = 1; i < token_count; i++) {
    const bool count_place = i == 1 || i == 3;
    if (count_place && std::strcmp(token_args[i], "sd") == 0) continue;
    int value = 0;
    const bool valid = count_place ? ReadBoundedInt(token_args[i], 0, kMaxControlMoves, &value)
                       : i == 5    ? ReadWholeSeconds(token_args[i], &value)
                                   : ReadWholeMinutes(token_args[i], &value);
    if (!valid) return false;
  }
  return true;
}

// Reads sudden_death as three cases: 1 means the first control covers the whole game and there is
// no second to show, 2 means the second control runs to the end of the game, and 0 means both have
// a move count.
void PrintControl() {
  const SharedRecord* s = shared;
  if (s->sudden_death == 1) {
    PrintMasked(DISPLAY_GENERAL, " game/%d minutes primary time control\n", s->control_time / 6000);
  } else {
    PrintMasked(DISPLAY_GENERAL, "%d moves/%d minutes primary time control\n", s->control_moves,
                s->control_time / 6000);
    if (s->sudden_death == 2)
      PrintMasked(DISPLAY_GENERAL, "game/%d minutes secondary time control\n", s->second_control_time / 6000);
    else
      PrintMasked(DISPLAY_GENERAL, "%d moves/%d minutes secondary time control\n", s->second_control_moves,
                  s->second_control_time / 6000);
  }
  if (s->clock_increment != 0) PrintMasked(DISPLAY_GENERAL, "increment %d seconds.\n", s->clock_increment / 100);
}

void LogClock(const char* owner, int clock) {
  LogOnly("time remaining: %s (%s).\n", FormatTimeWide(clock), owner);
}

// Shows both clocks, then the moves left to the control, unless the first control already covers
// the whole game.
void PrintClocksAndControl() {
  PrintMasked(DISPLAY_GENERAL, "time remaining %s (Tolvar)", FormatHoursMinutes(shared->engine_clock));
  PrintMasked(DISPLAY_GENERAL, "  %s (opponent).\n", FormatHoursMinutes(shared->opponent_clock));
  if (shared->sudden_death == 1)
    PrintMasked(DISPLAY_GENERAL, "Sudden-death time control in effect\n");
  else
    PrintMasked(DISPLAY_GENERAL, "%d moves to next time control (Tolvar)\n", shared->moves_to_control);
}

// The console form of "time": the whole time control.
int ConsoleTimeControl() {
  SharedRecord* s = shared;
  // These defaults stand where no words replace them: 60 moves in 180000 centiseconds, which is 30
  // minutes, without increment. For "time 40 120 sd 30 5" the steps below give 40 moves in 720000,
  // then the rest of the game in 180000, with an increment of 500.
  s->control_moves = s->second_control_moves = 60;
  s->control_time = s->second_control_time = 180000;
  s->clock_increment = 0;
  s->sudden_death = 0;
  const int args = token_count - 1;
  if (std::strcmp(token_args[1], "sd") == 0) {
    s->sudden_death = 1;
    s->control_moves = kSuddenDeathMoves;
  }
  if (args >= 2) {
    // For "sd" atoi gives 0, which the test for a count of 0 below turns back into the
    // sudden-death count.
    s->control_moves = std::atoi(token_args[1]);
    s->control_time = std::atoi(token_args[2]) * 6000;
  }
  // No move count divides a clock: 0 moves is the rest of the game.
  if (s->control_moves <= 0) {
    s->control_moves = kSuddenDeathMoves;
    s->sudden_death = 1;
  }
  // The second control repeats the first unless the third and fourth words replace it, so this
  // copy must follow the sudden-death adjustment above.
  s->second_control_moves = s->control_moves;
  s->second_control_time = s->control_time;
  if (args >= 4) {
    if (std::strcmp(token_args[3], "sd") == 0) {
      s->sudden_death = 2;
      s->second_control_moves = kSuddenDeathMoves;
    } else {
      s->second_control_moves = std::atoi(token_args[3]);
      // A second count of 0 also means the rest of the game. The kind becomes 2 only if it was 0,
      // since a first control that already covers the game stays 1.
      if (s->second_control_moves <= 0) {
        s->second_control_moves = kSuddenDeathMoves;
        if (s->sudden_death == 0) s->sudden_death = 2;
      }
    }
    s->second_control_time = std::atoi(token_args[4]) * 6000;
  }
  if (args >= 5) s->clock_increment = std::atoi(token_args[5]) * 100;
  // Both sides start with the full first control; this has to wait until the words have been
  // applied.
  s->engine_clock = s->control_time;
  s->opponent_clock = s->control_time;
  s->moves_to_control = s->control_moves;
  PrintControl();
  // The surplus threshold follows the control at one sixth of its time: 720000 centiseconds give
  // 120000, or 20 minutes. SurplusCommand can change it afterwards.
  s->surplus_threshold = s->control_time / 6;
  return CommandDone;
}

}  // namespace

// Sets one repeating control for both sides from moves, base time and increment. All three words
// are read into locals first, so a bad one leaves the current control untouched. "level 40 5:30
// 0.5" gives 40 moves, 33000 centiseconds and an increment of 50.
int LevelCommand(SearchRecord* root) {
  // A negative or unreadable value would leave a clock that cannot be played.
  // So would one too large for the clock arithmetic.
  int moves = 0;
  int control_time = 0;
  int increment = 0;
  if (token_count < 4 || !ReadBoundedInt(token_args[1], 0, kMaxControlMoves, &moves) ||
      !ReadMinutesOrMinutesSeconds(token_args[2], &control_time) ||
      !ReadSecondsWithFraction(token_args[3], &increment)) {
    PrintConsole("usage:  level <nmoves> <stime> <inc>\n");
    return CommandDone;
  }
  SharedRecord* s = shared;
  s->control_moves = moves;
  s->control_time = control_time;
  s->clock_increment = increment;
  s->engine_clock = s->control_time;
  s->opponent_clock = s->control_time;
  // A count of 0 means one control for the whole game; the stored count becomes 1000 so that
  // nothing later divides the clock by zero.
  if (moves <= 0) {
    s->sudden_death = 1;
    s->control_moves = kSuddenDeathMoves;
  } else {
    s->sudden_death = 0;
  }
  // Copied after the branch above, so that a sudden-death game gets the replaced count here too
  // and not the typed 0.
  s->second_control_moves = s->control_moves;
  s->second_control_time = s->control_time;
  s->moves_to_control = s->control_moves;
  // An interface switches a game from a fixed time per move to a clock by
  // sending only the control.
  s->search_time_limit = 0;
  PrintControl();
  // Comes last because the sizing depends on the time per move, which follows from the control
  // just stored.
  ApplyAdaptiveHashSizes(root);
  return CommandDone;
}

// The word has two meanings. Under an interface it only updates the engine's clock, in
// centiseconds, and is accepted during a search; at the console it replaces the whole time
// control, so it answers busy while a search runs.
int TimeCommand(SearchRecord*) {
  if (xboard_mode || ics_mode) {
    int clock = 0;
    if (!ReadClockWord(token_args[1], &clock)) {
      PrintConsole("usage:  time <time(unit=.01 secs)>\n");
      return CommandDone;
    }
    shared->engine_clock = clock;
    // The clock is logged only when time_limit is at least one second.
    if (shared->time_limit >= 100) LogClock("tolvar", shared->engine_clock);
    return CommandDone;
  }
  if (SearchInProgress()) return CommandBusy;
  if (!ConsoleTimeWordsAreValid()) {
    PrintConsole("usage:  time [sd|<moves> <minutes> [sd|<moves> <minutes> [<increment>]]]\n");
    return CommandDone;
  }
  return ConsoleTimeControl();
}

// Stores the opponent's clock in centiseconds. With forfeits on and xboard_mode set, a clock of 1
// or less prints a result line in favour of the engine: engine_side 1 is White, so the engine
// playing White claims "1-0". The line is printed again for each further such clock.
int OtimeCommand(SearchRecord*) {
  int clock = 0;
  if (token_count < 2 || !ReadClockWord(token_args[1], &clock)) {
    PrintConsole("usage:  otime <time(unit=.01 secs))>\n");
    return CommandDone;
  }
  shared->opponent_clock = clock;
  if (shared->time_limit >= 100) LogClock("opponent", shared->opponent_clock);
  // A result line: GUI mode keeps no general display bit, and the interface
  // must see the claim.
  if (time_forfeits && xboard_mode && shared->opponent_clock <= 1)
    PrintMasked(PRINT_ALWAYS, shared->engine_side == 1 ? "1-0 {Black ran out of time}\n"
                                                          : "0-1 {White ran out of time}\n");
  return CommandDone;
}

// Takes the clocks by colour, in whole seconds, and files them by owner. With the engine playing
// Black, "timeleft 300 240" gives the engine 24000 centiseconds and the opponent 30000. Negative
// values are allowed for a clock that has run out.
int TimeleftCommand(SearchRecord*) {
  int white = 0;
  int black = 0;
  if (token_count < 3 || !ReadBoundedInt(token_args[1], -kMaxClockSeconds, kMaxClockSeconds, &white) ||
      !ReadBoundedInt(token_args[2], -kMaxClockSeconds, kMaxClockSeconds, &black)) {
    PrintConsole("usage:  timeleft <wtime> <btime>\n");
    return CommandDone;
  }
  // The bounds were checked in seconds, so the product stays within the centisecond limit.
  white *= 100;
  black *= 100;
  shared->engine_clock = shared->engine_side == 1 ? white : black;
  shared->opponent_clock = shared->engine_side == 1 ? black : white;
  LogClock("tolvar", shared->engine_clock);
  LogClock("opponent", shared->opponent_clock);
  return CommandDone;
}

// Sets the engine's clock, the opponent's, or neither, and then shows both. A word that was not
// given counts as 0 only to pass the check below; its clock is left alone. Both words are parsed
// before either clock changes.
int ClockCommand(SearchRecord*) {
  const int engine_minutes = token_count >= 2 ? ParseColonTime(token_args[1], kMaxClockMinutes) : 0;
  const int opponent_minutes = token_count >= 3 ? ParseColonTime(token_args[2], kMaxClockMinutes) : 0;
  if (engine_minutes < 0 || opponent_minutes < 0) {
    PrintConsole("usage:  clock [<tolvar minutes> [<opponent minutes>]]\n");
    return CommandDone;
  }
  if (token_count >= 2) shared->engine_clock = engine_minutes * 6000;
  // The operator reserve must stay below the engine's clock. This is tested even when no new time
  // was given, because the clock may have run down since the reserve was set.
  if (shared->operator_time >= shared->engine_clock) {
    PrintMasked(PRINT_ALWAYS, "ERROR:  remaining time less than operator time\n");
    PrintMasked(PRINT_ALWAYS, "ERROR:  resetting operator time to 0:00.\n");
    PrintMasked(PRINT_ALWAYS, "ERROR:  use \"operator n\" command to correct.\n");
    shared->operator_time = 0;
  }
  if (token_count >= 3) shared->opponent_clock = opponent_minutes * 6000;
  PrintClocksAndControl();
  return CommandDone;
}

// Sets what is left of the current control: moves to go and both clocks. The control itself, its
// increment and its sudden-death kind stay as they are. The -1 used for absent words makes them
// fail the same test as unreadable times.
int SettcCommand(SearchRecord*) {
  int moves = 0;
  const int engine_minutes = token_count >= 4 ? ParseColonTime(token_args[2], kMaxClockMinutes) : -1;
  const int opponent_minutes = token_count >= 4 ? ParseColonTime(token_args[3], kMaxClockMinutes) : -1;
  if (token_count < 4 || !ReadBoundedInt(token_args[1], INT32_MIN, kMaxControlMoves, &moves) ||
      engine_minutes < 0 || opponent_minutes < 0) {
    PrintConsole("usage:  settc <moves> <ctime> <otime>\n");
    return CommandDone;
  }
  // Any count of 0 or less is accepted and means the rest of the game, stored as 1000 so that it
  // can serve as a divisor.
  shared->moves_to_control = moves > 0 ? moves : kSuddenDeathMoves;
  shared->engine_clock = engine_minutes * 6000;
  shared->opponent_clock = opponent_minutes * 6000;
  PrintMasked(DISPLAY_GENERAL, "time remaining: %s (tolvar).\n", FormatTimeWide(shared->engine_clock));
  PrintMasked(DISPLAY_GENERAL, "time remaining: %s (opponent).\n", FormatTimeWide(shared->opponent_clock));
  if (shared->sudden_death == 1)
    PrintMasked(DISPLAY_GENERAL, "Sudden-death time control in effect\n");
  else
    PrintMasked(DISPLAY_GENERAL, "%d moves to next time control (Tolvar)\n", shared->moves_to_control);
  return CommandDone;
}

int StCommand(SearchRecord*) {
  int limit = 0;
  if (token_count < 2 || !ReadSecondsWithFraction(token_args[1], &limit)) {
    PrintConsole("usage:  st <time>\n");
    return CommandDone;
  }
  // Kept in centiseconds, so "st 2.5" stores 250. A later "level" sets it back to 0 and the clock
  // governs again.
  shared->search_time_limit = limit;
  PrintMasked(DISPLAY_GENERAL, "search time set to %.2f.\n", shared->search_time_limit / 100.0);
  return CommandDone;
}

// Handles both spellings of the command; the typed word decides which usage line is shown. Only
// digits are accepted, so a signed depth is refused.
int SdCommand(SearchRecord*) {
  if (token_count < 2 || !IsDigitsOnly(token_args[1])) {
    PrintConsole(std::strcmp(token_args[0], "depth") == 0 ? "usage:  depth <n>\n" : "usage:  sd <depth>\n");
    return CommandDone;
  }
  search_depth_limit = std::atoi(token_args[1]);
  PrintMasked(DISPLAY_GENERAL, "search depth set to %d.\n", static_cast<int>(search_depth_limit));
  return CommandDone;
}

int SnCommand(SearchRecord*) {
  if (token_count < 2) {
    PrintConsole("usage:  sn <nodes>\n");
    return CommandDone;
  }
  search_node_limit = std::atoi(token_args[1]);
  PrintMasked(DISPLAY_GENERAL, "search nodes set to %d.\n", static_cast<int>(search_node_limit));
  // Setting any node limit, 0 included, also turns pondering off.
  ponder = 0;
  return CommandDone;
}

// With one number it sets the threshold in minutes, so "surplus 5" stores 30000 centiseconds;
// without one it only reports the current value.
int SurplusCommand(SearchRecord*) {
  if (token_count == 2) {
    int threshold = 0;
    if (!ReadWholeMinutes(token_args[1], &threshold)) {
      PrintConsole("usage:  surplus <minutes>\n");
      return CommandDone;
    }
    shared->surplus_threshold = threshold;
  }
  PrintMasked(DISPLAY_GENERAL, "time surplus set to %s.\n", FormatTimeWide(shared->surplus_threshold));
  return CommandDone;
}

int TimebookCommand(SearchRecord*) {
  if (token_count < 3) {
    PrintConsole("usage:  timebook <percentage> <move span>\n");
    return CommandDone;
  }
  // The values are stored first and checked afterwards, each separately: "timebook 600 10" reports
  // an error and leaves 0 percent with a span of 10.
  shared->timebook_percent = std::atoi(token_args[1]);
  shared->timebook_span = std::atoi(token_args[2]);
  if (shared->timebook_percent < 0 || shared->timebook_percent > 500) {
    PrintMasked(PRINT_ALWAYS, "ERROR, factor must be >= 0 and <= 500\n");
    shared->timebook_percent = 0;
  }
  if (shared->timebook_span < 0 || shared->timebook_span > 30) {
    PrintMasked(PRINT_ALWAYS, "ERROR, span must be >= 0 and <= 30\n");
    shared->timebook_span = 0;
  }
  return CommandDone;
}

int OperatorCommand(SearchRecord*) {
  // A missing word becomes -1, so it meets the same usage message as a time the parser rejects.
  const int seconds = token_count < 2 ? -1 : ParseColonTime(token_args[1], kMaxClockSeconds);
  if (seconds < 0) {
    PrintConsole("usage:  operator <seconds>\n");
    return CommandDone;
  }
  // Kept in centiseconds like the clocks, because ClockCommand compares the two directly.
  shared->operator_time = seconds * 100;
  PrintMasked(DISPLAY_GENERAL, "reserving %d seconds per move for operator overhead.\n",
              shared->operator_time / 100);
  return CommandDone;
}

int UsageCommand(SearchRecord*) {
  if (token_count < 2) {
    PrintConsole("usage:  usage <percentage>\n");
    return CommandDone;
  }
  int percent = std::atoi(token_args[1]);
  // Out-of-range values are clamped, not refused: 80 becomes 50 and -70 becomes -50. A word that
  // is not a number reads as 0, no adjustment.
  usage_percent = percent > 50 ? 50 : (percent < -50 ? -50 : percent);
  PrintMasked(DISPLAY_GENERAL, "time usage up front set to %d percent increase/(-)decrease.\n", usage_percent);
  return CommandDone;
}

int FlagCommand(SearchRecord*) {
  if (token_count < 2) {
    PrintConsole("usage:  flag on|off\n");
    return CommandDone;
  }
  // Any other word changes nothing, and the message below then reports the setting still in force.
  if (std::strcmp(token_args[1], "on") == 0) time_forfeits = 1;
  else if (std::strcmp(token_args[1], "off") == 0) time_forfeits = 0;
  PrintMasked(DISPLAY_GENERAL, time_forfeits ? "end game on time forfeits\n" : "ignore time forfeits\n");
  return CommandDone;
}

// Simulates a game's clock handling without searching: each round allocates time for a move, asks
// how much was used, charges it to both clocks, shows them and advances the move number. It ends
// on a negative answer or when input ends.
int ClockTestCommand(SearchRecord* root) {
  // It reads input lines itself and changes the clocks: not under a search.
  if (SearchInProgress()) return CommandBusy;
  for (;;) {
    // Must come before the prompt, because an empty answer below is replaced by the time_limit in
    // force after this allocation.
    AllocateMoveTime(SearchNormal);
    PrintConsole("time used? ");
    FlushConsole();
    // Through the line reader: lines typed ahead stay in order, and the end
    // of input or a termination signal ends the test.
    char line[kLineSize] = "";
    // A result of 0 means no line yet, so the read is repeated; -1 ends the test before any clock
    // is charged.
    int read;
    do read = NextInputLine(1, line);
    while (read == 0);
    if (read == -1) return CommandDone;
    int used = std::atoi(line);
    // An empty line, a 0 or a word that is not a number all read as 0 and stand for using exactly
    // the allotted time.
    if (used == 0) used = shared->time_limit;
    DeductMoveTime(used, kOpponentClock);
    DeductMoveTime(used, kEngineClock);
    // The clocks are shown by running a nested "clock" line, which overwrites command_line and
    // also applies that command's check of the operator time.
    std::strcpy(command_line, "clock");
    ProcessCommand(root);
    shared->move_number++;
    // Tested only here, so a negative answer still goes through one full round before the test
    // ends.
    if (used < 0) return CommandDone;
  }
}
