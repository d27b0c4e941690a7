/*
 * Each handler passes root to its position routine and always returns CommandDone.
 */
#include "commands/mirror_commands.h"

#include "board/fen_write.h"
#include "records/shared.h"

int FlipCommand(SearchRecord* root) {
  FlipPosition(root);
  return CommandDone;
}

int FlopCommand(SearchRecord* root) {
  FlopPosition(root);
  return CommandDone;
}
