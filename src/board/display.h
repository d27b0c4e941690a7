// The board diagram: a framed 8x8 text picture of a position, rank 8 on top,
// Black men as <K>, White men as -K-, empty dark squares as " . ".
#pragma once

#include <cstdio>

struct PositionRecord;

// Draws the board of `position` (only its board is read) on `stream`.
void PrintBoard(FILE* stream, const PositionRecord* position);
