#include "driver/startup.h"

#include <cstdio>
#include <cstring>

#include "base/output.h"
#include "base/record_setup.h"
#include "board/fen.h"
#include "board/keys.h"
#include "board/position.h"
#include "board/tables.h"
#include "book/book_file.h"
#include "eval/masks.h"
#include "eval/pawn_hash.h"
#include "eval/term_edit.h"
#include "eval/terms.h"
#include "game/game_files.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "search/trans_table.h"
#include "search/tt.h"

void BuildStartupTables() {
  SearchRecord* root = RootRecord();
  SetSharedDefaults(shared);
  BuildMagicAttackTables();
  ResetSmpLocks(shared);
  SpinUnlock(root->lock);
  BuildBasicMasks();
  BuildRandomKeys();  // every hash key and book key is fixed from here on
  BuildAttackTables();
  BuildEvaluationMasks();
  SetupStartPosition(root);
  ResetKillerAndRepetitionTables();
  // Files are always byte for byte on this platform; nothing to switch.
  root->move_list_end[0] = root->move_list;
  root->move_list_end[1] = root->move_list;
}

// 65536 buckets of 48 bytes: 3 MB until "hash" says otherwise.
constexpr uint64_t kStartupTransBuckets = 65536;

void AllocateStartupHashTables() {
  if (trans_table == nullptr) ResizeTransTable(kStartupTransBuckets);
  AllocatePawnHashTable(pawn_entries);
  shared->initialized_threads += 1;
  WipeHashTables();
  RebuildDerivedEvalTables();
}

void StartupInitialize() {
  BuildStartupTables();
  OpenBookFiles();
  CheckBookVersion();
  OpenGameFiles();
  AllocateStartupHashTables();
}

void StartupWithoutFiles() {
  RoutePlatformMessages();
  CreateSharedRecord();
  CreateRootRecord();
  BuildStartupTables();
  AllocateStartupHashTables();
}
