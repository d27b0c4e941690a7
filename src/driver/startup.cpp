#include "driver/startup.h"

#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "board/keys.h"
#include "board/position.h"
#include "board/tables.h"
#include "game/game_files.h"
#include "records/globals.h"
#include "base/record_setup.h"
#include "base/output.h"
#include "records/shared.h"
#include "eval/masks.h"
#include "eval/pawn_hash.h"
#include "eval/terms.h"
#include "records/search_record.h"
#include "search/trans_table.h"
#include "search/tt.h"
#include "eval/term_edit.h"

namespace {

// The oldest book.bin layout this program reads: version 20.17.
constexpr int kOldestBookMajor = 20;
constexpr int kOldestBookMinor = 17;

FILE* OpenBook(const char* name, const char* mode) {
  char path[kFileNameSize];
  std::snprintf(path, sizeof path, "%s/%s", bookpath, name);
  return std::fopen(path, mode);
}

int32_t DecodeI32LE(const unsigned char* bytes) {
  uint32_t word = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                  static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  return static_cast<int32_t>(word);
}

// The version word in the last four bytes; false when the file is too short.
bool ReadBookVersion(FILE* book, int* major, int* minor) {
  unsigned char bytes[4];
  if (std::fseek(book, 0, SEEK_END) != 0 || std::ftell(book) < 4) return false;
  if (std::fseek(book, -4, SEEK_END) != 0 || std::fread(bytes, 1, 4, book) != 4) return false;
  int32_t word = DecodeI32LE(bytes);
  *major = static_cast<int16_t>(static_cast<uint32_t>(word) >> 16);
  *minor = word & 0xffff;
  return true;
}

}  // namespace

void OpenBookFiles() {
  book_read_only = 0;
  book_file = OpenBook("book.bin", "rb+");
  if (book_file == nullptr) {
    book_file = OpenBook("book.bin", "rb");
    if (book_file != nullptr) {
      // Learning writes into book.bin; a read-only file must never be written.
      book_read_only = 1;
      PrintMasked(DISPLAY_GENERAL, "unable to open book file [%s/book.bin] for \"write\".\n", bookpath);
      PrintMasked(DISPLAY_GENERAL, "learning is disabled\n");
    } else {
      PrintMasked(DISPLAY_GENERAL, "unable to open book file [%s/book.bin].\n", bookpath);
      PrintMasked(DISPLAY_GENERAL, "book is disabled\n");
    }
  }
  books_file = OpenBook("books.bin", "rb");
  start_book_file = books_file;
  if (books_file == nullptr) PrintMasked(DISPLAY_GENERAL, "unable to open book file [%s/books.bin].\n", bookpath);
  bookc_file = OpenBook("bookc.bin", "rb");
  if (bookc_file != nullptr)
    PrintMasked(DISPLAY_GENERAL, "found computer opening book file [%s/bookc.bin].\n", bookpath);
}

int CheckBookVersion() {
  if (book_file == nullptr) return 0;
  int major = 0;
  int minor = 0;
  bool readable = ReadBookVersion(book_file, &major, &minor);
  if (readable && (major > kOldestBookMajor || (major == kOldestBookMajor && minor >= kOldestBookMinor)))
    return 1;
  PrintMasked(PRINT_ALWAYS, "\nERROR!  book.bin not made by version 20.17 or later\n");
  std::fclose(book_file);
  if (books_file != nullptr) std::fclose(books_file);
  book_file = nullptr;
  books_file = nullptr;
  start_book_file = nullptr;
  book_read_only = 0;
  return 0;
}

void BuildStartupTables() {
  SearchRecord* root = RootRecord();
  SetSharedDefaults(shared);
  BuildMagicAttackTables();
  ResetSmpLocks(shared);
  SpinUnlock(root->lock);
  BuildBasicMasks();
  BuildRandomKeys();  // every hash key and book key is fixed from here on
  BuildAttackTables();
  BuildEvaluationMasks();
  SetupStartPosition(root);
  ResetKillerAndRepetitionTables();
  // Files are always byte for byte on this platform; nothing to switch.
  root->move_list_end[0] = root->move_list;
  root->move_list_end[1] = root->move_list;
}

// 65536 buckets of 48 bytes: 3 MB until "hash" says otherwise.
constexpr uint64_t kStartupTransBuckets = 65536;

void AllocateStartupHashTables() {
  if (trans_table == nullptr) ResizeTransTable(kStartupTransBuckets);
  AllocatePawnHashTable(pawn_entries);
  shared->initialized_threads += 1;
  WipeHashTables();
  RebuildDerivedEvalTables();
}

void StartupInitialize() {
  BuildStartupTables();
  OpenBookFiles();
  CheckBookVersion();
  OpenGameFiles();
  AllocateStartupHashTables();
}

void StartupWithoutFiles() {
  CreateSharedRecord();
  CreateRootRecord();
  BuildStartupTables();
  AllocateStartupHashTables();
}
