// Game annotation: "annotate", "annotateh" and "annotatet" read a PGN file
// game by game, replay each game on the root record and, for the moves
// chosen by colour or player name and by a range of move numbers, search the
// position before the move. Where the engine values its own choice above the
// move played by more than a margin, the line of the move played and the
// better lines are written as variations with depth, score and evaluation
// mark; moves suggested in the game's comments and variations are searched
// too. The output is the input path with ".can" (PGN), ".html" or ".tex"
// appended.
//
// The command leaves the current game as it found it: its position, side to
// move, move number, start position, PGN tags and game-record file; it gives
// back the depth limit and the swindle setting, while pondering stays off
// and a fixed time per move set before is gone. Main thread only.
#pragma once

// The most searches of the best remaining move at one position.
constexpr int kMaxAlternatives = 100;

// Runs the command in command_line: "annotate[h|t] <file> <color> <moves>
// <margin> <time> [nmoves]". The first word picks the output form; it is
// compared in full ("annotateh", "annotatet"), anything else writes PGN.
void AnnotateGame();
