// Parallel speed-up through the path the engine plays: for each thread count
// the commands "mt N", "st 900", "sd D" and "setboard <position>" go through
// the command processor, "go" starts the engine's own search (the
// iterative-deepening driver with its aspiration windows, helpers started
// and ended as in a game), and the hash tables are wiped before each search.
// The six positions of the "bench" command are searched at their depths.
//
// Per thread count it prints the time to depth, the nodes, the nodes per
// second (also per thread, against one thread), the extra nodes against one
// thread, the speed-up, the splits and aborted splits, and where the helpers'
// time went (see search/smp.h, SmpProfile). Runs are interleaved: every
// repeat searches each position with every thread count in turn, so a change
// of the machine's load touches all counts alike. Parallel trees vary from
// run to run; repeats (-r) show by how much.
//
//   parallel_bench [threads ...] [-r repeats] [-d plies] [-p positions] [-x command] [-v]
//     threads     thread counts, default 1 2 4 8
//     -r N        repeats, default 1
//     -d N        search every position N plies less deep (-d -2: two deeper)
//     -p 2,6      only these positions (1 to 6)
//     -x "cmd"    a command run before every search (may be given often),
//                 for example -x "smpgroup 8" or -x "hash 64m"
//     -v          one line per search
//     -o          the engine's own output too (each iteration's lines)
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/input.h"
#include "commands/processor.h"
#include "commands/search_settings.h"
#include "control/iterate.h"
#include "driver/startup.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "search/helpers.h"
#include "search/smp.h"
#include "search/tt.h"
#include "tools/bench.h"

namespace {

constexpr int kNoMoveSearchTime = 900;  // seconds: only the depth ends a search

struct Options {
  std::vector<int> threads;
  std::vector<int> positions;  // 0-based
  std::vector<std::string> commands;
  int repeats = 1;
  int depth_cut = 0;
  bool verbose = false;
  bool engine_output = false;
};

// One search's figures.
struct Sample {
  double seconds = 0;
  uint64_t nodes = 0;
  int64_t splits = 0;
  int64_t aborts = 0;
  SmpProfile profile;
};

// A line typed at the engine.
void Command(const std::string& line) {
  std::snprintf(command_line, kLineSize, "%s", line.c_str());
  ProcessCommand(RootRecord());
  ApplyPendingThreadCount();
}

// The engine's turn after "go", up to the search's result: the game loop's
// and the turn's own preparation, then the driver.
int SearchAfterGo() {
  SearchRecord* root = RootRecord();
  std::snprintf(command_line, kLineSize, "go");
  const int result = ProcessCommand(root);
  if (result != StartThinking) {
    std::fprintf(stderr, "\"go\" did not start the search (%d)\n", result);
    std::exit(1);
  }
  root->ply_status[1] = root->ply_status[0];
  shared->thinking = 1;
  previous_pv.pathl = 0;
  previous_pv.depth = 0;
  const int value = IterativeDeepening(game_wtm, SearchNormal, 0);
  previous_pv = root->pv[0];
  last_search_value = value;
  shared->thinking = 0;
  return value;
}

Sample SearchOne(const Options& options, int threads, const BenchPosition& p) {
  Command("mt " + std::to_string(threads));
  for (const std::string& line : options.commands) Command(line);
  Command("st " + std::to_string(kNoMoveSearchTime));
  const int depth = std::max(1, p.depth - options.depth_cut);
  Command("sd " + std::to_string(depth));
  Command(std::string("setboard ") + p.placement + " " + p.side + " " + (p.castling ? p.castling : "-") + " -");
  WipeHashTables();
  ResetSmpProfile();
  last_search_value = 0;
  last_mate_value = 0;
  const auto start = std::chrono::steady_clock::now();
  SearchAfterGo();
  Sample sample;
  sample.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  sample.nodes = RootRecord()->node_count;
  sample.splits = shared->smp_splits;
  sample.aborts = shared->smp_aborts;
  sample.profile = ReadSmpProfile();
  return sample;
}

void Add(Sample* total, const Sample& s) {
  total->seconds += s.seconds;
  total->nodes += s.nodes;
  total->splits += s.splits;
  total->aborts += s.aborts;
  AddSmpProfile(&total->profile, s.profile);
}

double Ratio(double a, double b) { return b > 0 ? a / b : 0.0; }

void PrintProfile(int threads, const SmpProfile& p, uint64_t nodes) {
  const double cycles = static_cast<double>(p.cycles);
  auto share = [&](uint64_t part) { return cycles > 0 ? 100.0 * static_cast<double>(part) / cycles : 0.0; };
  auto of = [](uint64_t part, uint64_t whole) {
    return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
  };
  std::printf("%7d  %6.1f%%  %7.1f%%  %6.2f%%  %6.2f%%  %12.1f%%  %12.2f  %11" PRIu64 "  %9" PRIu64 "  %8.1f%%  %11.1f%%  %11.1f%%\n",
              threads, share(p.idle_cycles), share(p.wait_own_cycles), share(p.lock_cycles), share(p.copy_cycles),
              of(p.stopped_nodes, nodes), p.splits > 0 ? static_cast<double>(p.blocks) / static_cast<double>(p.splits) : 0.0,
              p.root_splits, p.pv_splits, of(p.pv_split_nodes, nodes), of(p.raised_alpha_moves, p.moves),
              of(p.raised_alpha_nodes, nodes));
}

Options ReadOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const char* word = argv[i];
    if (std::strcmp(word, "-r") == 0 && i + 1 < argc) {
      options.repeats = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(word, "-d") == 0 && i + 1 < argc) {
      options.depth_cut = std::atoi(argv[++i]);
    } else if (std::strcmp(word, "-x") == 0 && i + 1 < argc) {
      options.commands.emplace_back(argv[++i]);
    } else if (std::strcmp(word, "-v") == 0) {
      options.verbose = true;
    } else if (std::strcmp(word, "-o") == 0) {
      options.engine_output = true;
    } else if (std::strcmp(word, "-p") == 0 && i + 1 < argc) {
      for (const char* at = argv[++i]; *at != '\0';) {
        const int n = std::atoi(at);
        if (n >= 1 && n <= static_cast<int>(BenchPositions().size())) options.positions.push_back(n - 1);
        while (*at != '\0' && *at != ',') ++at;
        if (*at == ',') ++at;
      }
    } else {
      const int n = std::atoi(word);
      if (n >= 1 && n <= kMaxThreads) options.threads.push_back(n);
    }
  }
  if (options.threads.empty()) options.threads = {1, 2, 4, 8};
  if (options.positions.empty()) {
    for (int n = 0; n < static_cast<int>(BenchPositions().size()); ++n) options.positions.push_back(n);
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ReadOptions(argc, argv);
  StartupWithoutFiles();
  batch_mode = 1;  // no input is ever waiting
  if (!options.engine_output) shared->display_flags = 0;

  const size_t counts = options.threads.size();
  const size_t positions = options.positions.size();
  // totals[c][p]: thread count c, position p, summed over the repeats.
  std::vector<std::vector<Sample>> totals(counts, std::vector<Sample>(positions));
  for (int r = 0; r < options.repeats; ++r) {
    for (size_t p = 0; p < positions; ++p) {
      const BenchPosition& position = BenchPositions()[options.positions[p]];
      for (size_t c = 0; c < counts; ++c) {
        const Sample s = SearchOne(options, options.threads[c], position);
        Add(&totals[c][p], s);
        if (options.verbose) {
          std::printf("repeat %d  position %d  threads %d  time %8.3f s  nodes %11" PRIu64 "  splits %6" PRId64
                      "  aborts %5" PRId64 "\n",
                      r + 1, options.positions[p] + 1, options.threads[c], s.seconds, s.nodes, s.splits, s.aborts);
          std::fflush(stdout);
        }
      }
    }
  }
  Command("mt 0");
  StopAllHelperThreads();

  const double repeats = options.repeats;
  std::printf("\nper position (means over %d repeat%s)\n", options.repeats, options.repeats > 1 ? "s" : "");
  std::printf("pos depth threads     time s        nodes  extra nodes  speed-up    splits   aborts\n");
  for (size_t p = 0; p < positions; ++p) {
    const BenchPosition& position = BenchPositions()[options.positions[p]];
    const Sample& base = totals[0][p];
    for (size_t c = 0; c < counts; ++c) {
      const Sample& s = totals[c][p];
      std::printf("%3d %5d %7d %10.3f %12.0f  %10.1f%%  %7.2fx %9.0f %8.0f\n", options.positions[p] + 1,
                  std::max(1, position.depth - options.depth_cut), options.threads[c], s.seconds / repeats,
                  s.nodes / repeats, 100.0 * (Ratio(s.nodes, base.nodes) - 1.0), Ratio(base.seconds, s.seconds),
                  s.splits / repeats, s.aborts / repeats);
    }
  }

  std::vector<Sample> sums(counts);
  for (size_t c = 0; c < counts; ++c) {
    for (size_t p = 0; p < positions; ++p) Add(&sums[c], totals[c][p]);
  }
  const Sample& one = sums[0];
  const double base_nps = Ratio(one.nodes, one.seconds) / options.threads[0];
  std::printf("\nall positions (means over the repeats; the first count is the base)\n");
  std::printf("threads  time to depth  speed-up        nodes  extra nodes  nodes per second  nps/thread    splits   aborts\n");
  for (size_t c = 0; c < counts; ++c) {
    const Sample& s = sums[c];
    const double nps = Ratio(s.nodes, s.seconds);
    std::printf("%7d  %11.3f s  %7.2fx %12.0f  %10.1f%%  %16.0f  %9.2fx %9.0f %8.0f\n", options.threads[c],
                s.seconds / repeats, Ratio(one.seconds, s.seconds), s.nodes / repeats,
                100.0 * (Ratio(s.nodes, one.nodes) - 1.0), nps, Ratio(nps / options.threads[c], base_nps),
                s.splits / repeats, s.aborts / repeats);
  }
  std::printf("\nwhere the threads' time went (shares of all threads' search time)\n");
  std::printf("threads    idle  own-wait    locks   copies  stopped nodes  blocks/split  root splits  pv splits  pv nodes  raised alpha  raised nodes\n");
  for (size_t c = 0; c < counts; ++c) PrintProfile(options.threads[c], sums[c].profile, sums[c].nodes);
  std::printf("\nthreads  moves/split  handoff us  after-stop  empty splits  empty blocks  owner first  waiter blocks  unrelated  late returns  late time   splits by depth in plies 0..7+ (share of block nodes)\n");
  for (size_t c = 0; c < counts; ++c) {
    const SmpProfile& p = sums[c].profile;
    const double cycles = static_cast<double>(p.cycles);
    std::printf("%7d  %11.2f  %10.1f  %9.1f%%  %12" PRIu64 "  %12" PRIu64 "  %11" PRIu64 "  %13" PRIu64 "  %9" PRIu64 "  %12" PRIu64 "  %8.2f%%  ", options.threads[c],
                p.splits > 0 ? static_cast<double>(p.moves) / static_cast<double>(p.splits) : 0.0,
                p.blocks > 0 && sums[c].seconds > 0
                    ? static_cast<double>(p.handoff_cycles) / static_cast<double>(p.blocks) /
                          (cycles / options.threads[c] / sums[c].seconds / 1e6)
                    : 0.0,
                sums[c].nodes > 0 ? 100.0 * static_cast<double>(p.after_stop_nodes) / static_cast<double>(sums[c].nodes) : 0.0,
                p.empty_splits, p.empty_blocks, p.owner_first, p.waiter_blocks, p.unrelated_blocks, p.late_returns, cycles > 0 ? 100.0 * static_cast<double>(p.late_cycles) / cycles : 0.0);
    for (int d = 0; d < 8; ++d) {
      std::printf(" %" PRIu64 "(%.0f%%)", p.depth_splits[d],
                  sums[c].nodes > 0 ? 100.0 * static_cast<double>(p.depth_nodes[d]) / static_cast<double>(sums[c].nodes) : 0.0);
    }
    std::printf("\n");
  }
  std::printf("idle: helpers waiting for work; own-wait: threads that split, waiting for their helpers;\n"
              "stopped nodes: searched in blocks a sibling's fail high stopped, of all nodes; pv splits:\n"
              "below the root with an open window, and the share of all nodes their blocks searched;\n"
              "raised alpha: moves a block searched with alpha raised to a sibling's better value, and\n"
              "the share of all nodes they took; owner first: splits whose own thread joined first,\n"
              "where taking the threads in number order would have filled the group without it.\n");
  return 0;
}
