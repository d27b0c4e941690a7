// The evaluation symmetry test ("evtest <file>"): every FEN line of a file
// is evaluated as set up, mirrored left to right, colour-reversed as well,
// and colour-reversed only; a position whose four scores differ is reported
// with its board. The root record is left on the file's last position.
#pragma once

struct SearchRecord;

// Runs the test over the file; "file %s does not exist." when it cannot be
// opened. Reads the file itself, so the input source it was run from (the
// console, the start-up file or a command file) goes on afterwards.
void EvtestCommand(const char* filename);

// The "evtest" command of the command processor: usage text without a file
// name, then the test, then the game's ponder move and variation are
// forgotten. CommandDone.
int EvtestHandler(SearchRecord* root);
