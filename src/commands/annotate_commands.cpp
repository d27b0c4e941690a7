/*
 * Hands over to AnnotateGame, leaves the record unused and returns CommandDone regardless.
 */
#include "commands/annotate_commands.h"

#include "records/shared.h"
#include "tools/annotate.h"

int AnnotateCommand(SearchRecord*) {
  AnnotateGame();
  return CommandDone;
}
