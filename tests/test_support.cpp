#include "test_support.h"

#include <cstdlib>

#include "driver/startup.h"

void InitTestEnvironment() {
  static bool done = false;
  if (done) return;
  done = true;
  StartupWithoutFiles();
}

std::string TestDataPath(const char* name) { return std::string(TOLVAR_DATA_DIR) + "/" + name; }

bool RunningSanitized() { return std::getenv("TOLVAR_SANITIZED") != nullptr; }
