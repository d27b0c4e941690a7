// Game-level draw rules and the end of a game, tested on the real game
// position outside the search: the fifty-move rule and threefold repetition,
// draws by material, mate and stalemate of the side to move, and the draw
// claims the program announces after each game move.
#pragma once

struct SearchRecord;

// 2 when the fifty-move count of ply_status[ply] has reached 100 plies; else
// 1 when the position (with `wtm` to move) stands for at least the third
// time; else 0.
int DrawByRuleStatus(const SearchRecord* record, int ply, int wtm);

// With no pawn on the board and `value` equal to draw_score[wtm]: 2 when
// neither side has mating material by the program's rule (each side at most
// one minor piece, or two knights against at most one minor piece), 1 when
// each side has exactly two minor pieces; otherwise 0.
int MaterialDrawStatus(const SearchRecord* record, int value);

// 1 when no side can ever mate whatever is played: bare kings, a single
// minor piece against a bare king, or bishops only, all on squares of one
// colour. A graphical interface accepts an insufficient-material result only
// for such positions.
int IsDeadPosition(const SearchRecord* record);

// For `wtm` to move in the game position of the root record: 0 a legal move
// exists, 1 stalemate, 2 checkmate. The record is left as it was.
int GameEndStatus(int wtm);

// The result lines of claims that a graphical interface scores against its
// own board: those made on the engine's turn wait for its move line.
struct HeldResults {
  const char* lines[2];
  int count;
};

// The claims after a game move, called with the move on the record and the
// game_wtm still naming the side that made it: `ply` 0 after the
// opponent's move, 66 (the move tried at ply 65) on the engine's turn with
// `after_my_move` set. A repetition or fifty-move claim sets *engine_value
// to the draw score of the side the engine's value belongs to. With `held`
// the result lines go there instead of out.
void ReportDrawClaim(SearchRecord* record, int ply, bool after_my_move, int* engine_value,
                     HeldResults* held = nullptr);

// Sends the result lines held by ReportDrawClaim.
void SendHeldResults(const HeldResults& held);
