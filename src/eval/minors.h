// Knights and bishops: square tables, outposts, knights stranded on the
// edge, trapped bishops and the closeness to the enemy king, which also
// feeds record->tropism for the king stage.
#pragma once

struct SearchRecord;

int ScoreKnights(SearchRecord* record);  // White's sum minus Black's
int ScoreBishops(SearchRecord* record);  // White's sum minus Black's
