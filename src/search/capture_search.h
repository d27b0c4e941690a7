// The search below the horizon: the static evaluation stands for doing
// nothing, and only captures and queen promotions are tried, most promising
// first, those the exchange evaluator calls losing left out. No checks,
// table probes or draw tests: an illegal capture is refuted one ply later by
// the capture of the king itself.
#pragma once

struct SearchRecord;

// Value of the position at `ply` for `wtm` in the window (alpha, beta): at or
// above beta on a fail high (the value found), at or below alpha on a fail
// low, else exact with the line in pv. 0 when the record's stop is set.
int CaptureSearch(SearchRecord* record, int alpha, int beta, int wtm, int ply);
