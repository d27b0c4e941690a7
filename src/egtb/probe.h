// The search's one entry into the endgame tables: the exact value of a
// position from the side to move's view, when a registered table holds it.
//
// Who writes what: the main thread: "egtb" sets tb_men_available between
// searches (an atomic, since helpers read it); tb_value_source is constant-
// initialised and only tests change it, between searches.
#pragma once

#include <atomic>
#include <cstdint>

struct SearchRecord;

// Largest number of men of the registered tables; 0 when there are none.
// The registry sets it once the tables and the trie are complete.
extern std::atomic<int32_t> tb_men_available;

// Returns 1 and writes *value (side to move's view) when the position at `ply`
// of the record is answered by a table; 0 otherwise, *value untouched.
// Callers probe only legal positions without castling rights whose man count
// is within tb_men_available. Safe on every search thread at once.
int ProbeEndgameTables(SearchRecord* record, int ply, int wtm, int32_t* value);

// Where the probe reads entries: TbProbeValue unless a test sets its own.
using TbValueSource = int32_t (*)(int class_number, int table_side, uint64_t index);
extern TbValueSource tb_value_source;
