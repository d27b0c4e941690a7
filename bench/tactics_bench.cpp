// Tactics benchmark: every position of tests/data/tactics.epd, each with one
// clearly best move ("bm"), searched by the iterative-deepening driver for
// one second of thinking time on one thread from an empty table. Prints the
// move found per position and how many best moves were found.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/record_setup.h"
#include "board/fen.h"
#include "board/keys.h"
#include "board/position.h"
#include "board/san_read.h"
#include "board/san_write.h"
#include "board/tables.h"
#include "control/iterate.h"
#include "driver/startup.h"
#include "eval/masks.h"
#include "eval/pawn_hash.h"
#include "eval/terms.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "search/trans_table.h"
#include "search/tt.h"

namespace {

constexpr int kThinkingTime = 100;  // centiseconds per position

// The start-up steps the search needs, without files or messages.
void Initialize() {
  StartupWithoutFiles();
  ResizeTransTable(1 << 20);
  batch_mode = 1;
  shared->display_flags = 0;
}

struct TacticsPosition {
  std::vector<std::string> fen;  // the four FEN fields
  std::string best;              // "bm" in algebraic notation
  std::string id;
};

// "FEN4 bm SAN; id "t-001"; ..." per line.
std::vector<TacticsPosition> ReadPositions(const char* path) {
  std::vector<TacticsPosition> positions;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const size_t bm = line.find(" bm ");
    if (bm == std::string::npos) continue;
    TacticsPosition p;
    std::istringstream fields(line.substr(0, bm));
    for (std::string field; fields >> field;) p.fen.push_back(field);
    const size_t end = line.find(';', bm);
    p.best = line.substr(bm + 4, end - bm - 4);
    const size_t id = line.find("id \"");
    if (id != std::string::npos) p.id = line.substr(id + 4, line.find('"', id + 4) - id - 4);
    positions.push_back(p);
  }
  return positions;
}

// Sets up the position as the root of a search; returns its side to move.
int SetUpRoot(const TacticsPosition& p) {
  std::vector<const char*> fields;
  for (const std::string& f : p.fen) fields.push_back(f.c_str());
  SearchRecord* root = RootRecord();
  ParseFenPosition(root, static_cast<int>(fields.size()), fields.data(), 0);
  root->ply_status[1] = root->ply_status[0];
  root->move_list_end[0] = root->move_list;
  root->move_list_end[1] = root->move_list;
  previous_pv = PvLine{};
  last_search_value = 0;
  last_mate_value = 0;
  last_opponent_move = 0;
  WipeHashTables();
  ClearTransTable();
  return game_wtm;
}

}  // namespace

int main() {
  Initialize();
  const std::vector<TacticsPosition> positions = ReadPositions(TOLVAR_DATA_DIR "/tactics.epd");
  int found = 0;
  uint64_t total_nodes = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const TacticsPosition& p : positions) {
    const int side = SetUpRoot(p);
    std::string best_text = p.best;
    const Move best = ParseSanMove(RootRecord(), best_text.data(), 1, side, 1, 0);
    shared->thinking = 1;
    shared->search_time_limit = kThinkingTime;
    const int value = IterativeDeepening(side, SearchNormal, 0);
    shared->thinking = 0;
    const Move played = RootRecord()->pv[0].pathl >= 1 ? RootRecord()->pv[0].path[1] : 0;
    char played_text[kSanTextSize] = "-";
    if (played != 0) std::snprintf(played_text, sizeof played_text, "%s", MoveToSan(RootRecord(), 1, side, played));
    const bool solved = best != 0 && played == best;
    found += solved ? 1 : 0;
    total_nodes += RootRecord()->node_count;
    std::printf("%-6s bm %-7s played %-7s %s  depth %2d  value %6d  nodes %10" PRIu64 "\n", p.id.c_str(),
                p.best.c_str(), played_text, solved ? "found" : "     ", static_cast<int>(shared->iteration_number),
                value, RootRecord()->node_count.load());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("Best moves found: %d of %zu\n", found, positions.size());
  std::printf("Total nodes: %" PRIu64 "  time %.1f s  nodes per second %.0f\n", total_nodes, seconds,
              seconds > 0 ? total_nodes / seconds : 0.0);
  return 0;
}
