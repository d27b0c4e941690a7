// Mobility of bishops and rooks, the last piece stage: the squares each
// attacks weighted by how central they are, enemy heavy pieces attacked and
// friendly batteries; a side's first two bishops are scored together.
#pragma once

#include "records/types.h"

struct SearchRecord;

// Square classes of the weights: [0] the edge ring .. [3] the four centre
// squares (bishops); [0] files a/h .. [3] files d/e (rooks).
constexpr Bitboard bishop_mobility_classes[4] = {0xff818181818181ffull, 0x007e424242427e00ull,
                                                  0x00003c24243c0000ull, 0x0000001818000000ull};
constexpr Bitboard rook_mobility_classes[4] = {0x8181818181818181ull, 0x4242424242424242ull,
                                                0x2424242424242424ull, 0x1818181818181818ull};

int ScoreMobility(SearchRecord* record);  // White's mobility minus Black's
