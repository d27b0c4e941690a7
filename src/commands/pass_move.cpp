/*
 * Enters or takes back a pass in the numbered game records.
 */
#include "commands/pass_move.h"

#include <cstdio>
#include <cstring>

#include "game/game_files.h"
#include "records/globals.h"
#include "records/shared.h"

void RecordPassMove() {
  // White's record for move n is 2n-2 and Black's 2n-1: move 1 uses 0 and 1.
  int record = 2 * shared->move_number - game_wtm - 1;
  char previous[16] = "";
  if (record > 0) ReadGameRecord(record - 1, previous, sizeof previous);
  if (record > 0 && std::strcmp(previous, "pass") == 0) {
    if (game_wtm) shared->move_number--;  // the pass taken back was Black's
    game_wtm ^= 1;
    return;
  }
  WriteGameRecord(record, "pass");
  if (!game_wtm) shared->move_number++;
  game_wtm ^= 1;
}
