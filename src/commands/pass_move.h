// A ply without a move: "pass" as the side to move's record in the game-record
// file, so the record numbering stays in step with the side to move. A pass
// right after a pass takes the first one back instead.
#pragma once

void RecordPassMove();
