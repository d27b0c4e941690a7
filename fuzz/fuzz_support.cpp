#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "base/input.h"
#include "board/fen.h"
#include "control/input_hook.h"
#include "driver/startup.h"
#include "records/shared.h"

namespace {

constexpr const char* kPassedOver[] = {
    "end", "quit", "exit", "go", "analyze", "annotate", "annotateh", "annotatet", "bench", "test",
    "perft", "edit", "mt", "hash", "hashp", "cache", "speech", "ponder", "input", "book", "learn",
    "egtb", "st", "sd", "sn", "level", "time", "pipe", "evtest", "move", "puzzle", "setboard", "reada",
    "read", "personality",
};

}  // namespace

bool PassedOverByFuzzing(const std::string& line) {
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  if (line[start] == '!') return true;
  size_t end = line.find_first_of(" \t;=/", start);
  const std::string word = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  for (const char* name : kPassedOver) {
    if (std::strncmp(name, word.c_str(), word.size()) == 0 || word.rfind(name, 0) == 0) return true;
  }
  return false;
}

void InitFuzzEngine() {
  static bool started = false;
  if (!started) {
    started = true;
    char directory[] = "/tmp/tolvar_fuzz_XXXXXX";
    if (mkdtemp(directory) == nullptr || chdir(directory) != 0) std::abort();
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    StartupWithoutFiles();
    // Small tables: "new" and the like clear them on every run.
    RunFuzzCommand("hash 1M");
    RunFuzzCommand("hashp 256K");
  }
  SetupStartPosition(RootRecord());
}

std::string FuzzLine(const uint8_t* data, size_t size, size_t limit) {
  std::string line;
  for (size_t i = 0; i < size && line.size() < limit; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\0' || c == '\n' || c == '\r') break;
    line += c;
  }
  return line;
}

void WriteFuzzFile(const char* name, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(name, "wb");
  if (file == nullptr) std::abort();
  if (size != 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

int RunFuzzCommand(const std::string& line) {
  std::snprintf(command_line, kLineSize, "%s", line.c_str());
  return ProcessCommand(RootRecord());
}
