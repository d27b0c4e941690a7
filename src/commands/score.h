// The "score" command: the evaluation of the game position stage by stage,
// each row from White's point of view, and the full evaluation's total.
#pragma once

struct SearchRecord;

// Runs on the root record; the processor answers CommandBusy for it while a
// search runs. Prints the breakdown with DISPLAY_GENERAL; CommandDone.
int ScoreCommand(SearchRecord* root);
