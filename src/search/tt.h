// The hash tables' wholesale operations over the transposition table
// (search/trans_table.h) and the pawn hash table (eval/pawn_hash.h).
#pragma once

// Empties the hash tables and sets hash_age to 0. Main thread, no search running.
void WipeHashTables();
