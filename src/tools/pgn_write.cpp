/*
 * Writes the current game as PGN: tag pairs from the globals, then the moves read back one by one
 * from the game records, then the result. Even-numbered records are White's and odd ones Black's,
 * and the record count, the move numbers and the test for a Black start all rest on that.
 */
#include "tools/pgn_write.h"

#include <cstring>
#include <ctime>
#include <sstream>
#include <string>

#include "board/fen.h"
#include "game/game_files.h"
#include "records/globals.h"
#include "records/shared.h"

namespace {

constexpr size_t kMovetextLineLength = 60;

void WriteTag(FILE* stream, const char* name, const char* value) {
  std::fprintf(stream, "[%s \"%s\"]\n", name, value);
}

// A game began with Black to move when its first record is White's pass.
bool BeganWithBlack(int record_count) {
  if (record_count < 1) return false;
  char word[kGameRecordSize + 1];
  ReadGameRecord(0, word, sizeof word);
  return std::strcmp(word, "pass") == 0;
}

}  // namespace

std::string PgnFenText(const char* position) {
  // A run of blanks is one break, so the kept text's two blanks before a
  // lone "-" read as one.
  std::istringstream words(position);
  // A word the text lacks stays empty and becomes "-": after "w  -" the lone "-" is read as
  // castling, the target is missing, and the result ends in "w - - 0 1".
  std::string placement, side, castling, en_passant;
  words >> placement >> side >> castling >> en_passant;
  const char* rights = castling.empty() ? "-" : castling.c_str();
  const char* target = en_passant.empty() ? "-" : en_passant.c_str();
  return placement + ' ' + side + ' ' + rights + ' ' + target + " 0 1";
}

void WritePgnGame(FILE* stream) {
  std::time_t now = std::time(nullptr);
  std::tm local = *std::localtime(&now);
  char date[32];
  std::snprintf(date, sizeof date, "%4d.%02d.%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);

  WriteTag(stream, "Event", pgn_event);
  WriteTag(stream, "Site", pgn_site);
  WriteTag(stream, "Date", date);
  WriteTag(stream, "Round", pgn_round);
  WriteTag(stream, "White", pgn_white);
  WriteTag(stream, "WhiteElo", pgn_white_elo);
  WriteTag(stream, "Black", pgn_black);
  WriteTag(stream, "BlackElo", pgn_black_elo);
  WriteTag(stream, "Result", pgn_result);

  // Half-moves so far: 2 - 1 - 1 = 0 at move 1 with White to move, 2 - 0 - 1 = 1 after White's
  // move, 4 - 1 - 1 = 2 after Black's reply.
  const int record_count = 2 * shared->move_number - game_wtm - 1;
  const bool black_first = BeganWithBlack(record_count);
  if (initial_position[0] != '\0' || black_first) {
    const std::string fen = initial_position[0] != '\0' ? PgnFenText(initial_position) : kBlackToMoveStartFen;
    WriteTag(stream, "FEN", fen.c_str());
    WriteTag(stream, "SetUp", "1");
  }
  std::fputs("\n", stream);

  std::string line = black_first ? "1... " : "";
  bool visited = false;
  bool line_just_written = false;
  // A Black start skips the pass in record 0; record 1 follows "1... " and record 2 gets the
  // number 2 / 2 + 1 = 2.
  for (int k = black_first ? 1 : 0; k < record_count; k++) {
    char word[kGameRecordSize + 1];
    ReadGameRecord(k, word, sizeof word);
    if (k % 2 == 0) line += std::to_string(k / 2 + 1) + ". ";
    line += word;
    line += ' ';
    visited = true;
    line_just_written = false;
    if (line.size() >= kMovetextLineLength) {
      std::fprintf(stream, "%s\n", line.c_str());
      line.clear();
      line_just_written = true;
    }
  }
  // Leftover moves share their line with the result; when no move was read, even the "1... " is
  // dropped.
  if (visited && !line_just_written) std::fputs(line.c_str(), stream);
  std::fprintf(stream, "%s\n", pgn_result);
}
