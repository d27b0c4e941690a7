// The static evaluation: the frame that runs the stages in their fixed
// order, the early exits, the final adjustments (opposite bishops, drawn
// material, fifty-move scaling, skill blend) and the result from the side to
// move's view. Below full `skill` (records/globals.h) a random part is
// blended in.
#pragma once

struct PositionRecord;
struct SearchRecord;

// A window no score can leave: every term is computed.
constexpr int kFullWindow = 99999;

// Score of the record's position from the side to move's view. alpha and
// beta matter only to the lazy cut-offs; ply selects the fifty-move count.
int StaticEval(SearchRecord* record, int wtm, int alpha, int beta, int ply);

// The opposite-coloured bishops adjustment of the final steps: with one
// bishop each on different colours and at most 8 units a side, the score (or
// only its part above material_evaluation) is halved.
int ScaleOppositeBishops(const PositionRecord& pos, int score);
