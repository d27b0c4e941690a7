#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "base/input.h"
#include "board/fen.h"
#include "commands/processor.h"
#include "commands/settings_commands.h"
#include "control/input_hook.h"
#include "driver/startup.h"
#include "records/shared.h"

namespace {

// Chain entries, by name: those that leave the process, search, wait for the
// console, allocate what the input asks for, run lines of a file or an
// outside program, or belong to another target.
constexpr const char* kPassedOver[] = {
    "end",   "quit",   "exit",  "go",    "move",  "?",     "analyze", "annotate", "annotateh", "annotatet",
    "bench", "test",   "perf",  "perft", "edit",  "tt",    "mt",      "smpmt",    "hash",      "hashp",
    "cache", "speech", "ponder", "input", "book", "create", "learn",  "egtb",     "level",     "evtest",
    "setboard", "FEN", "reada", "read",  "personality",
};

}  // namespace

bool PassedOverByFuzzing(const std::string& line) {
  if (line.size() >= kLineSize) return true;  // the engine never hands on such a line
  const size_t start = line.find_first_not_of(" \t");
  if (start != std::string::npos && line[start] == '!') return true;
  // The entry the engine itself would choose, from its own split of the line.
  const CommandEntry* entry = CommandEntryForLine(line.c_str());
  if (entry == nullptr) return false;
  for (const char* name : kPassedOver)
    if (std::strcmp(entry->name, name) == 0) return true;
  return false;
}

std::string PersonalityLinesToRun(const uint8_t* data, size_t size) {
  // Lines as the loader's fgets hands them out: up to a newline, or
  // kLineSize - 1 bytes of a longer line. A kept line goes on unchanged, with
  // a newline of its own when it has none, which the loader reads as an
  // empty line.
  std::string kept;
  size_t at = 0;
  while (at < size) {
    size_t length = 0;
    while (at + length < size && length < kLineSize - 1 && data[at + length] != '\n') length++;
    if (at + length < size && length < kLineSize - 1) length++;  // its newline
    const std::string raw(reinterpret_cast<const char*>(data + at), length);
    at += length;
    char line[kLineSize];
    std::memcpy(line, raw.data(), raw.size());
    line[raw.size()] = '\0';
    PreparePersonalityLine(line);
    if (PassedOverByFuzzing(line)) continue;
    kept += raw;
    if (raw.back() != '\n') kept += '\n';
  }
  return kept;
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
