#include "test_support.h"

#include <cstdlib>

#include "board/fen.h"
#include "board/keys.h"
#include "board/position.h"
#include "board/tables.h"
#include "driver/records.h"

void InitTestEnvironment() {
  static bool done = false;
  if (done) return;
  done = true;
  CreateSharedRecord();
  SetSharedDefaults(shared);
  CreateRootRecord();
  BuildMagicAttackTables();
  ResetSmpLocks(shared);
  BuildBasicMasks();
  BuildRandomKeys();
  BuildAttackTables();
  SetupStartPosition(RootRecord());
  ResetKillerAndRepetitionTables();
  RootRecord()->move_list_end[0] = RootRecord()->move_list;
  RootRecord()->move_list_end[1] = RootRecord()->move_list;
}

std::string TestDataPath(const char* name) { return std::string(TOLVAR_DATA_DIR) + "/" + name; }

bool RunningSanitized() { return std::getenv("TOLVAR_SANITIZED") != nullptr; }
