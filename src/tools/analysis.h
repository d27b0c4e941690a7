// The analysis mode of the "analyze" command: the game position is searched
// without a time limit until a line of input arrives; the line then plays a
// move (recorded in the game), takes plies back ("back [n]", or an empty
// line), or runs as a command, and a new search of the resulting position
// starts. "exit" or the end of input leaves the mode. At the console the
// mode prompts with the move number and shows time, changes and variations;
// under a GUI (xboard_mode) it prompts nothing and leaves the display alone.
#pragma once

// Runs the mode on the root record until "exit"; the game keeps what was
// played or taken back. The command processor calls it only while no
// search runs.
void AnalyzeLoop();

// The number of plies "back" may take back: the plies of the game history,
// less a leading "pass" record (a game set up with Black to move).
int PliesToTakeBack();
