// "flip" and "flop": the game position colour-reversed, or mirrored left to
// right (the evaluation symmetry test runs both through the processor).
#pragma once

struct SearchRecord;

int FlipCommand(SearchRecord* root);  // CommandDone
int FlopCommand(SearchRecord* root);  // CommandDone
