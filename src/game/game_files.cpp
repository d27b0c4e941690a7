#include "game/game_files.h"

#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "book/book_file.h"
#include "base/exit.h"
#include "records/globals.h"
#include "records/shared.h"
#include "search/tt.h"

namespace {

// The settings that opponent-specific commands may change during a game;
// every new game starts with them as they were after start-up.
struct SettingsSnapshot {
  int32_t book_width;
  int32_t kibitz_level;
  int32_t tell_channel;
  int32_t resign_threshold;
  int32_t resign_streak;
  int32_t draw_streak;
  int32_t learning;
  int32_t accept_draws;
};
SettingsSnapshot snapshot{};
bool snapshot_taken = false;

bool FileExists(const char* name) {
  FILE* file = std::fopen(name, "r");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

bool PairExists(int number) {
  char name[kFileNameSize];
  std::snprintf(name, sizeof name, "%s/log.%03d", logpath, number);
  if (FileExists(name)) return true;
  std::snprintf(name, sizeof name, "%s/game.%03d", logpath, number);
  return FileExists(name);
}

void CloseGameFiles() {
  if (log_file != nullptr) std::fclose(log_file);
  if (history_file != nullptr) std::fclose(history_file);
  log_file = nullptr;
  history_file = nullptr;
}

void RestoreSnapshot() {
  book_width = snapshot.book_width;
  kibitz_level = snapshot.kibitz_level;
  tell_channel = snapshot.tell_channel;
  resign_threshold = snapshot.resign_threshold;
  resign_streak = snapshot.resign_streak;
  draw_streak = snapshot.draw_streak;
  learning = snapshot.learning;
  accept_draws = snapshot.accept_draws;
}

}  // namespace

int FindFreeLogNumber() {
  int number = log_number != 0 ? log_number : 1;
  while (PairExists(number)) number++;
  log_number = number + 1;
  return number;
}

void OpenGameFiles() {
  int number = FindFreeLogNumber();
  std::snprintf(log_filename, sizeof log_filename, "%s/log.%03d", logpath, number);
  std::snprintf(history_filename, sizeof history_filename, "%s/game.%03d", logpath, number);
  log_file = std::fopen(log_filename, "w");
  history_file = std::fopen(history_filename, "w+");
  if (history_file == nullptr) {
    std::printf("ERROR, unable to open game history file, exiting\n");
    ShutdownAndExit(1);
  }
}

void WriteGameRecord(int index, const char* text) {
  if (history_file == nullptr) return;
  std::fseek(history_file, static_cast<long>(index) * kGameRecordSize, SEEK_SET);
  std::fprintf(history_file, "%9.9s\n", text);
}

void ReadGameRecord(int index, char* word, int size) {
  word[0] = '\0';
  if (history_file == nullptr) return;
  char record[kGameRecordSize + 1] = "";
  std::fseek(history_file, static_cast<long>(index) * kGameRecordSize, SEEK_SET);
  size_t got = std::fread(record, 1, kGameRecordSize, history_file);
  record[got] = '\0';
  const char* start = record + std::strspn(record, " ");
  size_t length = std::strcspn(start, " \n");
  if (length >= static_cast<size_t>(size)) length = static_cast<size_t>(size) - 1;
  std::memcpy(word, start, length);
  word[length] = '\0';
}

void ResetForNewGame(int mode) {
  new_game_pending = 0;
  if (mode != 0) {
    snapshot = {book_width,    kibitz_level, tell_channel, resign_threshold,
                resign_streak, draw_streak,  learning,     accept_draws};
    snapshot_taken = true;
    return;
  }
  if (ics_mode) std::printf("*whisper Hello from Tolvar v%s !\n", version);
  if (xboard_mode)
    std::printf("tellicsnoalias set 1 Tolvar v%s (%d cpus)\n", version,
                shared->max_threads > 0 ? static_cast<int>(shared->max_threads) : 1);
  std::fflush(stdout);

  game_over = 0;
  ponder_move = 0;
  last_move_value = 0;
  shared->moves_since_book = 0;
  previous_pv.pathl = 0;
  previous_pv.depth = 0;
  initial_position[0] = '\0';

  SetupStartPosition(RootRecord());
  WipeHashTables();

  UseStartBook(books_file);
  shared->trojan_check = 0;
  force_mode = 0;
  shared->opponent_is_computer = 0;
  shared->draw_score[0] = 0;
  shared->draw_score[1] = 0;

  game_wtm = 1;
  shared->move_number = 1;
  shared->engine_clock = shared->control_time;
  shared->opponent_clock = shared->control_time;
  shared->moves_to_control = shared->control_moves;

  if (game_has_moves) {
    CloseGameFiles();
    OpenGameFiles();
  }

  if (snapshot_taken) RestoreSnapshot();
  game_has_moves = 0;
  resign_counter = 0;
  draw_counter = 0;
  shared->best_move_depth = 0;
  RootRecord()->node_count = 0;
  RootRecord()->cutoff_count = 0;
  RootRecord()->first_move_cutoffs = 0;
  usage_percent = 0;
  predicted_moves = 0;
  shared->summary_text[0] = '\0';
}
