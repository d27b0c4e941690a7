#include "game/resign.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/output.h"
#include "book/learn.h"
#include "game/draw_rules.h"
#include "records/globals.h"
#include "records/shared.h"

namespace {

enum Decision { kNoDecision, kResign, kOffer };

// Both streaks pause while the opponent is short of time: a hopeless or
// drawish value then says little about the game's outcome.
bool ClockAllowsStreaks() {
  return shared->clock_increment > 200 || shared->opponent_clock >= 3000;
}

bool ResignWorthy(int value) {
  return value < MatedIn(15) || (value > -kMateBound && value < -100 * resign_threshold);
}

bool Drawish(int value) {
  int draw = shared->draw_score[game_wtm];
  int difference = std::abs(std::abs(value) - std::abs(draw));
  return difference < 2 && shared->moves_since_book > 3;
}

void Resign() {
  LearnBook(shared->engine_side == 1 ? -300 : 300, 0, 1, kLearnResult);
  if (xboard_mode) PrintMasked(PRINT_ALWAYS, "tellics resign\n");
  SoundAlarm();
  Speak("Resign");
  if (shared->engine_side == 1) {
    PrintMasked(PRINT_ALWAYS, "0-1 {White resigns}\n");
    std::strcpy(pgn_result, "0-1");
  } else {
    PrintMasked(PRINT_ALWAYS, "1-0 {Black resigns}\n");
    std::strcpy(pgn_result, "1-0");
  }
  draw_offered = 0;
  // One resignation per game: the streak would otherwise resign again on
  // every later move while the interface still lets the game run.
  resign_threshold = 0;
}

void OfferDraw() {
  draw_offered = 1;
  if (xboard_mode) {
    PrintMasked(PRINT_ALWAYS, "offer draw\n");
  } else if (ics_mode) {
    PrintMasked(PRINT_ALWAYS, "\n*draw\n");
  } else {
    PrintMasked(DISPLAY_GENERAL, "\nI offer a draw.\n\n");
    SoundAlarm();
    Speak("Drawoffer");
  }
}

}  // namespace

void Speak(const char* word) {
#ifdef TOLVAR_FUZZING
  return;
#endif
  if (!speech) return;
  // The speech helper is an outside program found on the path; a generated
  // move text or a fixed word is all it is ever given.
  char line[64];
  std::snprintf(line, sizeof line, "tolvar-speak %s >/dev/null 2>&1", word);
  int status = std::system(line);
  (void)status;
}

void SoundAlarm() {
  if (alarm_char == 0) return;
  PrintConsole("%c", alarm_char);
  FlushConsole();
}

void ConsiderResignOrDrawOffer(SearchRecord* record, int value) {
  Decision decision = kNoDecision;
  if (MaterialDrawStatus(record, value) == 1) decision = kOffer;
  if (ClockAllowsStreaks()) {
    if (resign_threshold != 0) {
      if (ResignWorthy(value)) {
        if (++resign_counter >= resign_streak) decision = kResign;
      } else {
        resign_counter = 0;
      }
    }
    if (Drawish(value)) {
      if (++draw_counter >= draw_streak) {
        draw_counter = 0;
        decision = kOffer;
      }
    } else {
      draw_counter = 0;
    }
  }
  if (decision == kResign) {
    Resign();
    return;
  }
  if (!offer_draws || decision != kOffer) {
    draw_offered = 0;
    return;
  }
  OfferDraw();
}
