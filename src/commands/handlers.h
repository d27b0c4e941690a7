// The command handlers that the chain of the command processor reaches. Each
// takes the root record, reads its words from token_args / token_count as
// the processor split them, and returns the processor's result.
#pragma once

struct SearchRecord;

// "end" and "quit": close the game's files and end the program (exit code 0).
int EndCommand(SearchRecord* root);

// "setboard <FEN>" and a bare FEN line: set up a position as a new game record.
int SetboardCommand(SearchRecord* root);
int FenLineCommand(SearchRecord* root);
// "savepos [<file> | *]": the position as a "setboard" line, or as the start position.
int SaveposCommand(SearchRecord* root);
// "pgn <tag> <value>" and "tags": the PGN tag texts.
int PgnCommand(SearchRecord* root);
int TagsCommand(SearchRecord* root);
// "wild <value>": the one variant start position (7).
int WildCommand(SearchRecord* root);

// "perf": timing of move generation and make/unmake; "perft <depth>": leaf count.
int PerfCommand(SearchRecord* root);
int PerftCommand(SearchRecord* root);
