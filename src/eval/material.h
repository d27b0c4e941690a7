// The first evaluation stage: material with its imbalance adjustments.
#pragma once

struct SearchRecord;

// Side-to-move bonus, material_evaluation, knight/bishop-pair/queen/rook
// adjustments by the pawns left, and the bad-trade term; White's view.
int ScoreMaterial(const SearchRecord* record, int wtm);
