// Book creation speed: about a million moves of generated games (random
// legal games written as PGN by the engine's move writer) made into a book
// through the create command's own path, once with the default batch (one
// sorted run) and once with small batches (many runs and merge passes).
// Prints moves per second over wall time; memory stays within the batch
// (10 bytes a move) plus 1000 records per run and the 128 KB index.
//   book_create_bench [moves]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/book/random_games.h"
#include "base/input.h"
#include "book/book_create.h"
#include "driver/startup.h"
#include "records/globals.h"
#include "records/shared.h"
#include "tools/book_pgn.h"

namespace {

double CreateSeconds(const std::filesystem::path& dir, int64_t batch) {
  book_sort_batch = batch;
  static char words[4][kTokenSize];
  std::snprintf(words[0], kTokenSize, "%s", (dir / "book").c_str());
  std::snprintf(words[1], kTokenSize, "create");
  std::snprintf(words[2], kTokenSize, "%s", (dir / "games.pgn").c_str());
  std::snprintf(words[3], kTokenSize, "60");
  const auto start = std::chrono::steady_clock::now();
  CreateBookFromPgn(RootRecord(), 4, words);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t wanted = argc > 1 ? std::atoll(argv[1]) : 1000000;
  StartupWithoutFiles();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tolvar-book-bench";
  std::filesystem::create_directories(dir);

  const auto generated = std::chrono::steady_clock::now();
  const int plies = 60;
  RandomGames games = MakeRandomGames(RootRecord(), static_cast<int>(wanted / plies) + 1, plies, 0, 1);
  std::ofstream(dir / "games.pgn") << games.pgn;
  const double generation = std::chrono::duration<double>(std::chrono::steady_clock::now() - generated).count();

  const double one_run = CreateSeconds(dir, kSortBatchDefault);
  const double many_runs = CreateSeconds(dir, 10000);
  const auto size = std::filesystem::file_size(dir / "book.bin");
  std::printf("\n\n%lld moves of PGN generated in %.2f s\n", static_cast<long long>(games.moves), generation);
  std::printf("book creation, one run:     %.2f s, %.0f moves per second\n", one_run, games.moves / one_run);
  std::printf("book creation, many runs:   %.2f s, %.0f moves per second (batches of 10000)\n", many_runs,
              games.moves / many_runs);
  std::printf("book file: %llu bytes; memory bound: %lld bytes of batch\n", static_cast<unsigned long long>(size),
              static_cast<long long>(kSortBatchDefault * static_cast<int64_t>(sizeof(SortRecord))));
  if (book_file != nullptr) std::fclose(book_file);
  book_file = nullptr;
  std::filesystem::remove_all(dir);
  return 0;
}
