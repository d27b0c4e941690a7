// Rooks and queens: open, half-open and reachable files, rooks behind passed
// pawns and on the seventh rank, the queen's square and its distance to both
// kings; feeds record->tropism for the king stage.
#pragma once

struct SearchRecord;

int ScoreRooks(SearchRecord* record);   // White's sum minus Black's
int ScoreQueens(SearchRecord* record);  // White's sum minus Black's
