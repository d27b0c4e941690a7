// Static evaluation speed, single thread, over the positions of
// tests/data/tactics.epd and mates.epd: evaluations per second with the pawn
// hash warm (every pawn structure already in the shared table) and cold (no
// table, every pawn structure computed). Each evaluation first copies its
// position into the one working record, as consecutive search nodes would
// present a new position; that copy is included in the figures.
//   eval_bench [seconds per figure, default 2]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/record_setup.h"
#include "board/fen.h"
#include "board/keys.h"
#include "board/position.h"
#include "board/tables.h"
#include "driver/startup.h"
#include "eval/evaluate.h"
#include "eval/masks.h"
#include "eval/pawn_hash.h"
#include "eval/terms.h"
#include "records/search_record.h"
#include "records/shared.h"

namespace {

struct BenchPosition {
  PositionRecord pos;
  PlyStatus status;
  int side;
};

void StartUp() {
  StartupWithoutFiles();
}

std::vector<BenchPosition> LoadPositions() {
  std::vector<BenchPosition> positions;
  SearchRecord* root = RootRecord();
  for (const char* name : {"tactics.epd", "mates.epd"}) {
    std::ifstream file(std::string(TOLVAR_DATA_DIR) + "/" + name);
    for (std::string line; std::getline(file, line);) {
      std::istringstream in(line);
      std::vector<std::string> words;
      for (std::string word; words.size() < 4 && in >> word;) words.push_back(word);
      if (words.size() < 4) continue;
      const char* fields[4];
      for (int i = 0; i < 4; i++) fields[i] = words[i].c_str();
      ParseFenPosition(root, 4, fields, 0);
      positions.push_back({root->pos, root->ply_status[0], game_wtm});
    }
  }
  return positions;
}

// Evaluates the set round after round for about `seconds`; returns evaluations per second.
double Rate(SearchRecord* record, const std::vector<BenchPosition>& positions, double seconds, bool cold,
            long long* checksum) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  long long count = 0;
  double elapsed = 0;
  do {
    for (const BenchPosition& p : positions) {
      record->pos = p.pos;
      record->ply_status[1] = p.status;
      if (cold) record->pawn_entry.key = ~uint64_t{0};
      *checksum += StaticEval(record, p.side, -kFullWindow, kFullWindow, 1);
    }
    count += static_cast<long long>(positions.size());
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < seconds);
  return count / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  StartUp();
  std::vector<BenchPosition> positions = LoadPositions();
  if (positions.empty()) {
    std::printf("no positions found under %s\n", TOLVAR_DATA_DIR);
    return 1;
  }
  SearchRecord* record = RootRecord();
  long long checksum = 0;

  AllocatePawnHashTable(1 << 16);
  Rate(record, positions, 0.1, false, &checksum);  // fills the table
  const double warm = Rate(record, positions, seconds, false, &checksum);

  AllocatePawnHashTable(0);
  const double cold = Rate(record, positions, seconds, true, &checksum);

  std::printf("positions: %zu\n", positions.size());
  std::printf("pawn hash warm: %.0f evaluations/s\n", warm);
  std::printf("pawn hash cold: %.0f evaluations/s\n", cold);
  std::printf("checksum: %lld\n", checksum);
  return 0;
}
