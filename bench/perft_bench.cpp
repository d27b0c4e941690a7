// Leaf-counting speed, single thread: the start position at depth 6 and the
// second position of tests/data/perft.epd at depth 5, as leaves per second,
// each count checked against the file (rate over processor time). With an argument N it also counts
// every position of the file at every depth with at most N leaves; "--one I D"
// counts only position I of the file (from 1) at depth D, for profilers.
//   perft_bench [max_leaves | --one I D]
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/record_setup.h"
#include "board/fen.h"
#include "board/keys.h"
#include "board/perft.h"
#include "board/position.h"
#include "board/tables.h"
#include "driver/startup.h"
#include "records/search_record.h"
#include "records/shared.h"

namespace {

struct PerftLine {
  std::string fen;
  std::vector<uint64_t> counts;  // counts[d - 1] at depth d
};

std::vector<PerftLine> ReadPerftFile(const std::string& path) {
  std::vector<PerftLine> lines;
  std::ifstream in(path);
  std::string text;
  while (std::getline(in, text)) {
    std::stringstream parts(text);
    PerftLine line;
    if (!std::getline(parts, line.fen, ';')) continue;
    std::string item;
    while (std::getline(parts, item, ';')) {
      std::stringstream words(item);
      std::string depth;
      uint64_t count = 0;
      if (words >> depth >> count) line.counts.push_back(count);
    }
    if (!line.counts.empty()) lines.push_back(line);
  }
  return lines;
}

void StartUp() {
  StartupWithoutFiles();
}

bool SetPosition(const std::string& fen) {
  std::stringstream words(fen);
  std::vector<std::string> fields;
  std::string word;
  while (words >> word) fields.push_back(word);
  std::vector<const char*> pointers;
  for (const std::string& f : fields) pointers.push_back(f.c_str());
  initial_position[0] = '\0';
  ParseFenPosition(RootRecord(), static_cast<int>(pointers.size()), pointers.data(), 0);
  SearchRecord* record = RootRecord();
  record->ply_status[1] = record->ply_status[0];
  record->move_list_end[0] = record->move_list;
  return true;
}

// Counts one position and prints the rate; false when the count is wrong.
bool Measure(const char* label, const PerftLine& line, int depth) {
  SetPosition(line.fen);
  leaf_count = 0;
  leaf_count_incomplete = 0;
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpu_start = std::clock();
  CountLeafNodes(RootRecord(), 1, depth, game_wtm);
  const double cpu_seconds = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const uint64_t expected = line.counts[depth - 1];
  const bool right = leaf_count == expected && !leaf_count_incomplete;
  // The rate is taken over processor time, so a busy machine that preempts
  // the run does not show as a slow count; the wall time is shown beside it.
  std::printf("%-16s depth %d: %12" PRIu64 " leaves  %8.3f s cpu  %8.3f s wall  %7.1f M leaves/s  %s\n",
              label, depth, leaf_count, cpu_seconds, seconds,
              cpu_seconds > 0 ? leaf_count / cpu_seconds / 1e6 : 0.0, right ? "ok" : "WRONG");
  if (!right) std::printf("  expected %" PRIu64 " for %s\n", expected, line.fen.c_str());
  std::fflush(stdout);
  return right;
}

}  // namespace

int main(int argc, char** argv) {
  StartUp();
  const std::vector<PerftLine> lines = ReadPerftFile(std::string(TOLVAR_DATA_DIR) + "/perft.epd");
  if (lines.size() < 2 || lines[0].counts.size() < 6 || lines[1].counts.size() < 5) {
    std::printf("cannot read %s/perft.epd\n", TOLVAR_DATA_DIR);
    return 1;
  }
  if (argc == 4 && std::string(argv[1]) == "--one") {
    const size_t index = std::strtoul(argv[2], nullptr, 10);
    const int depth = std::atoi(argv[3]);
    if (index < 1 || index > lines.size() || depth < 1 || depth > static_cast<int>(lines[index - 1].counts.size())) {
      std::printf("no position %zu with a count at depth %d in the file\n", index, depth);
      return 1;
    }
    const std::string label = "position " + std::to_string(index);
    return Measure(label.c_str(), lines[index - 1], depth) ? 0 : 1;
  }
  bool right = Measure("start position", lines[0], 6);
  right = Measure("position 2", lines[1], 5) && right;

  if (argc > 1) {
    const uint64_t budget = std::strtoull(argv[1], nullptr, 10);
    for (size_t i = 0; i < lines.size(); i++) {
      const std::string label = "position " + std::to_string(i + 1);
      for (size_t d = 1; d <= lines[i].counts.size(); d++)
        if (lines[i].counts[d - 1] <= budget)
          right = Measure(label.c_str(), lines[i], static_cast<int>(d)) && right;
    }
  }
  return right ? 0 : 1;
}
