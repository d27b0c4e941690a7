/*
 * Runs engine start-up once per process behind a static flag, and reads test files in binary
 * 4096-byte pieces so their bytes arrive unchanged; the sanitizer check asks whether a variable
 * exists, not its value.
 */
#include "test_support.h"

#include <cstdio>
#include <cstdlib>

#include "driver/startup.h"

void InitTestEnvironment() {
  static bool done = false;
  if (done) return;
  done = true;
  StartupWithoutFiles();
}

std::string TestDataPath(const char* name) { return std::string(TOLVAR_DATA_DIR) + "/" + name; }

std::string ReadTestData(const char* name) {
  std::string text;
  FILE* file = std::fopen(TestDataPath(name).c_str(), "rb");
  if (file == nullptr) return text;
  char chunk[4096];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
  std::fclose(file);
  return text;
}

bool RunningSanitized() { return std::getenv("TOLVAR_SANITIZED") != nullptr; }
