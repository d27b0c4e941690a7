#include "game/game_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/exit.h"
#include "base/output.h"
#include "board/fen.h"
#include "book/book_file.h"
#include "book/learn.h"
#include "platform/process.h"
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

// Said once per file: a disk that is full stays full for every move.
bool history_write_failed = false;

}  // namespace

void CloseGameFiles() {
  CloseLog();
  if (history_file != nullptr && !CloseWrittenFile(history_file, history_filename)) history_write_failed = true;
  history_file = nullptr;
}

namespace {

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

namespace {

void OpenGameFilesNumbered(int number) {
  std::snprintf(log_filename, sizeof log_filename, "%s/log.%03d", logpath, number);
  std::snprintf(history_filename, sizeof history_filename, "%s/game.%03d", logpath, number);
  history_write_failed = false;
  log_file = std::fopen(log_filename, "w");
  history_file = std::fopen(history_filename, "w+");
}

// Interfaces often start an engine in a folder it cannot write. The files
// then go to a private temporary folder, said once: later games use it too.
// A log folder the user named is kept to, as that is where they will look.
bool MoveGameFilesToPrivateFolder() {
  if (std::strcmp(logpath, ".") != 0) return false;
  char folder[kPathSize];
  if (!CreatePrivateTempDirectory(folder, sizeof folder)) return false;
  PrintConsole("the working directory cannot be written: log and game files go to %s\n", folder);
  FlushConsole();
  std::strcpy(logpath, folder);
  return true;
}

}  // namespace

void OpenGameFiles() {
  const int number = FindFreeLogNumber();
  OpenGameFilesNumbered(number);
  if (history_file == nullptr && MoveGameFilesToPrivateFolder()) {
    if (log_file != nullptr) std::fclose(log_file);
    OpenGameFilesNumbered(number);
  }
  if (history_file == nullptr) {
    PrintConsole("ERROR, unable to open game history file, exiting\n");
    ShutdownAndExit(1);
  }
}

namespace {

// The files of one pair with their names, set aside while another opens.
struct FilePair {
  FILE* log;
  FILE* history;
  char log_name[kFileNameSize];
  char history_name[kFileNameSize];
  bool history_write_failed;
};

FilePair PairInUse() {
  FilePair pair{log_file, history_file, "", "", history_write_failed};
  std::strcpy(pair.log_name, log_filename);
  std::strcpy(pair.history_name, history_filename);
  return pair;
}

void UsePair(const FilePair& pair) {
  log_file = pair.log;
  history_file = pair.history;
  std::strcpy(log_filename, pair.log_name);
  std::strcpy(history_filename, pair.history_name);
  history_write_failed = pair.history_write_failed;
}

}  // namespace

bool OpenNextGameFiles() {
  const FilePair old_pair = PairInUse();
  const int number = FindFreeLogNumber();
  OpenGameFilesNumbered(number);
  if (history_file == nullptr && MoveGameFilesToPrivateFolder()) {
    if (log_file != nullptr) std::fclose(log_file);
    OpenGameFilesNumbered(number);
  }
  if (history_file != nullptr) {
    // The new pair is open: only now may the old one go.
    const FilePair new_pair = PairInUse();
    UsePair(old_pair);
    CloseGameFiles();
    UsePair(new_pair);
    return true;
  }
  // Losing the game's moves to a folder that cannot be written would be
  // worse than going on in the files already open.
  if (log_file != nullptr) {
    std::fclose(log_file);
    std::remove(log_filename);
  }
  PrintConsole("ERROR, unable to open game history file %s, still using %s\n", history_filename,
              old_pair.history != nullptr ? old_pair.history_name : "none");
  FlushConsole();
  UsePair(old_pair);
  return false;
}

void WriteGameRecord(int index, const char* text) {
  if (history_file == nullptr) return;
  errno = 0;
  std::fseek(history_file, static_cast<long>(index) * kGameRecordSize, SEEK_SET);
  std::fprintf(history_file, "%9.9s\n", text);
  if (std::fflush(history_file) == 0 && !std::ferror(history_file)) return;
  const int error = errno;
  std::clearerr(history_file);
  if (history_write_failed) return;
  history_write_failed = true;
  ReportWriteFailure(history_filename, error);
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
  // Book learning from the finished game, once it has left the book.
  if ((learning & kBookLearningBit) != 0 && shared->moves_since_book != 0)
    LearnBook(shared->engine_side ? last_move_value : -last_move_value, 0, 0, kLearnGameEnd);
  if (ics_mode) PrintConsole("*whisper Hello from Tolvar v%s !\n", version);
  if (xboard_mode)
    PrintConsole("tellicsnoalias set 1 Tolvar v%s (%d cpus)\n", version,
                shared->max_threads > 0 ? static_cast<int>(shared->max_threads) : 1);
  FlushConsole();

  game_over = 0;
  book_learn_count = 0;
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

  // Without a new pair the new game's moves replace the last game's in the
  // record in use; mixed with its old tail they would read as one game.
  if (game_has_moves && !OpenNextGameFiles() && history_file != nullptr)
    history_file = std::freopen(history_filename, "w+", history_file);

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
