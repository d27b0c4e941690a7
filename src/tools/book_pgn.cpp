#include "tools/book_pgn.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/clock.h"
#include "base/output.h"
#include "base/text_forms.h"
#include "board/apply.h"
#include "board/display.h"
#include "board/fen.h"
#include "board/keys.h"
#include "book/book_create.h"
#include "book/book_file.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "tools/pgn_read.h"

namespace {

// The replay's own plies: the current state is kept at ply 2 and each move
// made there writes ply 3.
constexpr int kReplayPly = 2;
constexpr int64_t kProgressDot = 100000;
constexpr int64_t kProgressLine = 6000000;
// An output name: a whole token and the ".bin" that may be added to it.
constexpr int kBookNameSize = kTokenSize + 8;

// Game result codes; bit 0 gives the Black-won flag, bit 1 the White-won
// flag, and a draw the drawn flag.
constexpr int kResultDrawn = 0;
constexpr int kResultBlackWon = 1;
constexpr int kResultWhiteWon = 2;
constexpr int kResultNone = 3;

// Printed every 100,000 moves: "S" once a run was written since the last.
char progress_mark = '.';

struct Replay {
  FILE* pgn;
  int maxply;
  int result = kResultDrawn;
  bool failed = false;  // a run could not be written
  int64_t parsed = 0;
  int32_t games = 0;
  int32_t errors = 0;
  int32_t beyond_maxply = 0;
  int32_t deepest = 0;
};

int ResultFlags(int result) {
  if (result == kResultDrawn) return BOOK_FLAG_DRAWN;
  return ((result & 1) ? BOOK_FLAG_BLACK_WON : 0) | ((result & 2) ? BOOK_FLAG_WHITE_WON : 0);
}

void ReadTag(Replay* replay) {
  if (std::strstr(command_line, "Site") != nullptr) {
    replay->games++;
    replay->result = kResultNone;
  } else if (std::strstr(command_line, "esult") != nullptr) {
    if (std::strstr(command_line, "1-0") != nullptr) {
      replay->result = kResultWhiteWon;
    } else if (std::strstr(command_line, "0-1") != nullptr) {
      replay->result = kResultBlackWon;
    } else if (std::strstr(command_line, "1/2-1/2") != nullptr) {
      replay->result = kResultDrawn;
    } else if (std::strchr(command_line, '*') != nullptr) {
      replay->result = kResultNone;
    }
  }
}

// A move text, not a move number or a result.
bool LooksLikeMove(const char* text) { return text[std::strspn(text, "0123456789/-.*")] != '\0'; }

void ParseProgress(int64_t parsed) {
  if (parsed % kProgressDot != 0) return;
  PrintConsole("%c", progress_mark);
  progress_mark = '.';
  if (parsed % kProgressLine == 0) PrintConsole(" (%dk)\n", static_cast<int>(parsed / 1000));
  FlushConsole();
}

// Plays one move text of the game at ply 2. Returns false when the text
// is no legal move there.
bool PlayMove(SearchRecord* record, Replay* replay, int annotation, int* ply_count, int* wtm, int* move_number) {
  const int32_t move = ParsePgnMove(record, command_line, kReplayPly, *wtm);
  if (move <= 0) return false;  // "exit" (-1) is no move either
  replay->parsed++;
  (*ply_count)++;
  replay->deepest = std::max(replay->deepest, *ply_count);
  const uint64_t parent = record->pos.hash_key;
  ApplyMove(record, kReplayPly, move, *wtm);
  if (record->ply_status[kReplayPly + 1].fifty_count == 0) record->repetition_count[0] = record->repetition_count[1] = 0;
  record->ply_status[kReplayPly] = record->ply_status[kReplayPly + 1];
  const uint64_t key = BookKeyFrom(parent, record->pos.hash_key, book_side_keys[*wtm]);
  const int percentage = std::clamp(play_percentage, 0, kMaxPlayPercentage);
  const int side_percent = (*wtm == kWhite ? 128 : 0) + percentage;
  const int runs_before = BookRunCount();
  if (!AddBookOccurrence(key, annotation | ResultFlags(replay->result), side_percent)) replay->failed = true;
  if (BookRunCount() != runs_before) progress_mark = 'S';
  ParseProgress(replay->parsed);
  *wtm ^= 1;
  if (*wtm == kWhite) (*move_number)++;
  return true;
}

// Replays the game that begins with the move text in command_line; returns
// the token that ended it (a tag pair or the end of the file).
int ReplayGame(SearchRecord* record, Replay* replay) {
  SetupStartPosition(record);
  record->ply_status[1] = record->ply_status[0];
  record->ply_status[kReplayPly] = record->ply_status[0];
  int side = game_wtm;
  int move_number = 1;
  int ply_count = 0;
  int token = PgnMoveText;
  while (token == PgnMoveText && !replay->failed) {
    int annotation = 0;
    if (char* mark = std::strpbrk(command_line, "?!")) {
      annotation = ParseAnnotationFlags(mark);
      *mark = '\0';
    }
    const bool skipped = std::strpbrk(command_line, "$*") != nullptr;
    if (!skipped && ply_count < replay->maxply) {
      if (!PlayMove(record, replay, annotation, &ply_count, &side, &move_number) && LooksLikeMove(command_line)) {
        replay->errors++;
        PrintMasked(PRINT_ALWAYS, "ERROR!  move %d: %s is illegal (line %d)\n", move_number, command_line,
                    ReadPgnToken(replay->pgn, PgnLineNumber));
        PrintBoard(stdout, &record->pos);
        // The rest of the game is passed over; a tag the reader hands back
        // with the next line still counts.
        token = ReadPgnToken(replay->pgn, PgnDropLine);
        while (token == PgnMoveText) token = ReadPgnToken(replay->pgn, PgnMainLine);
        return token;
      }
    } else if (!skipped && LooksLikeMove(command_line)) {
      replay->beyond_maxply++;
    }
    token = ReadPgnToken(replay->pgn, PgnMainLine);
  }
  return token;
}

// Reads every game; false when the creation failed on the way.
bool ReplayGames(SearchRecord* record, Replay* replay) {
  int token = ReadPgnToken(replay->pgn, PgnMainLine);
  while (token == PgnMoveText) token = ReadPgnToken(replay->pgn, PgnMainLine);
  while (token != PgnEndOfFile && !replay->failed) {
    if (token == PgnTagLine) {
      ReadTag(replay);
      token = ReadPgnToken(replay->pgn, PgnMainLine);
      if (token == PgnMoveText && std::strcmp(command_line, "end") == 0) return true;
    } else if (token == PgnMoveText) {
      token = ReplayGame(record, replay);
    } else {
      token = ReadPgnToken(replay->pgn, PgnMainLine);
    }
  }
  if (token == PgnEndOfFile) PrintConsole("end-of-file reached\n");
  return !replay->failed;
}

// The replay leaves its last game on the record; the game goes on from the
// normal start.
void RestoreStartPosition(SearchRecord* record) {
  initial_position[0] = '\0';
  SetupStartPosition(record);
}

}  // namespace

void CreateBookFromPgn(SearchRecord* record, int word_count, const char (*words)[kTokenSize]) {
  if (word_count < 4) {
    PrintMasked(PRINT_ALWAYS, "usage:  <binfile> create <pgn-filename> ");
    PrintMasked(PRINT_ALWAYS, "maxply [minplay] [win/lose %%]\n");
    return;
  }
  // The words live in the token buffers, which a FEN tag's "setboard" reuses.
  char output_name[kBookNameSize];
  std::snprintf(output_name, sizeof output_name, "%s%s", words[0], std::strstr(words[0], ".bin") ? "" : ".bin");
  char pgn_name[kTokenSize];
  CopyBounded(pgn_name, kTokenSize, words[2]);
  Replay replay;
  replay.maxply = std::atoi(words[3]);
  const int minplay = word_count >= 5 ? std::atoi(words[4]) : 0;
  const double win_lose_percent = word_count >= 6 ? std::atof(words[5]) : 0.0;
  const bool store_percentages = std::strstr(output_name, "book.bin") == nullptr;

  replay.pgn = std::fopen(pgn_name, "r");
  if (replay.pgn == nullptr) {
    PrintConsole("file %s does not exist.\n", pgn_name);
    FlushConsole();
    return;
  }
  ReadPgnToken(nullptr, PgnMainLine);
  // A book that may not be written is refused before the games are read.
  if (!BookTargetWritable(output_name)) {
    std::fclose(replay.pgn);
    PrintMasked(PRINT_ALWAYS, "book not created, %s left as it was.\n", output_name);
    RestoreStartPosition(record);
    return;
  }
  if (!BeginBookCreation()) {
    std::fclose(replay.pgn);
    return;
  }
  PrintConsole("parsing pgn move file (100k moves/dot)\n");
  FlushConsole();
  const int start = ClockCentiseconds();

  const bool read = ReplayGames(record, &replay);
  std::fclose(replay.pgn);
  const bool flushed = read && FlushBookBatch();
  PrintConsole("S  <done>\n");
  FlushConsole();
  if (!flushed || replay.parsed == 0) {
    if (flushed) PrintMasked(PRINT_ALWAYS, "ERROR - empty input PGN file\n");
    PrintMasked(PRINT_ALWAYS, "book not created, %s left as it was.\n", output_name);
    AbandonBookCreation();
    RestoreStartPosition(record);
    return;
  }

  PrintConsole("merging sorted files (%d) (100k/dot)\n", BookRunCount());
  FlushConsole();
  BookCreateTotals totals{};
  const int start_books = StartBooksReading(output_name);
  FILE* book = FinishBookCreation(output_name, store_percentages, minplay, win_lose_percent, &totals);
  RestoreStartPosition(record);
  if (book == nullptr) {
    PrintMasked(PRINT_ALWAYS, "book not created, %s left as it was.\n", output_name);
    return;
  }
  // A start book in use that was the file replaced reads the new one.
  ReopenStartBooks(start_books, output_name);
  // The new file is the book in use from now on, whatever its name.
  if (book_file != nullptr && book_file != start_book_file && book_file != books_file && book_file != bookc_file)
    std::fclose(book_file);
  book_file = book;
  book_read_only = 0;

  PrintMasked(PRINT_ALWAYS, "\n\nparsed %d moves (%d games).\n", static_cast<int>(replay.parsed), replay.games);
  PrintMasked(PRINT_ALWAYS, "found %d errors during parsing.\n", replay.errors);
  PrintMasked(PRINT_ALWAYS, "discarded %d moves (maxply=%d).\n", replay.beyond_maxply, replay.maxply);
  PrintMasked(PRINT_ALWAYS, "discarded %d moves (minplayed=%d).\n", totals.dropped_minplay, minplay);
  PrintMasked(PRINT_ALWAYS, "discarded %d moves (win/lose=%.1f%%).\n", totals.dropped_win_lose, win_lose_percent);
  if (totals.dropped_full > 0)
    PrintMasked(PRINT_ALWAYS, "discarded %d moves (cluster full at %d).\n", totals.dropped_full, kBookClusterCapacity);
  PrintMasked(PRINT_ALWAYS, "book contains %d unique positions.\n", totals.written);
  PrintMasked(PRINT_ALWAYS, "deepest book line was %d plies.\n", replay.deepest);
  PrintMasked(PRINT_ALWAYS, "longest cluster of moves was %d.\n", totals.longest_cluster);
  PrintMasked(PRINT_ALWAYS, "time used:  %s elapsed.\n",
              FormatTimeWide(static_cast<uint32_t>(ClockCentiseconds() - start)));
}
