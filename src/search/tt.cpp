/*
 * Wipes both hash tables together, skipping a transposition table not yet installed.
 */
#include "search/tt.h"

#include "eval/pawn_hash.h"
#include "records/shared.h"
#include "search/trans_table.h"

void WipeHashTables() {
  shared->hash_age = 0;

  if (trans_table != nullptr) ClearTransTable();

  ClearPawnHashTable();
}
