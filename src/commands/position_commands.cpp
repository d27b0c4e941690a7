// Position, PGN and start-position commands: "setboard" and the bare FEN
// line, "savepos", "pgn", "tags" and "wild".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/input.h"
#include "base/output.h"
#include "base/replaced_file.h"
#include "base/text_forms.h"
#include "board/fen.h"
#include "board/fen_write.h"
#include "commands/handlers.h"
#include "commands/pass_move.h"
#include "commands/processor.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"

namespace {

void ReportFenSaved() {
  PrintConsole("FEN save complete.\n");
  FlushConsole();
}

// Sets up the FEN words from `first` on as the game's position and start
// position: move 1, Black to move recorded as White's pass, nothing kept of
// the search, and the text stored with "savepos *".
int SetUpFenWords(SearchRecord* root, int first) {
  token_count = SplitTokens(command_line, token_args, " \t;=");
  const char* fields[kTokenSlots];
  int field_count = 0;
  for (int i = first; i < token_count; i++) fields[field_count++] = token_args[i];
  const bool accepted = ParseFenPosition(root, field_count, fields, 0, true);
  // The console goes on from the start position; a GUI must be told, and its
  // moves are refused until it sets up a position again.
  position_refused = xboard_mode && !accepted;
  if (position_refused) PrintMasked(PRINT_ALWAYS, "tellusererror Illegal position\n");
  shared->move_number = 1;
  if (game_wtm == 0) {
    game_wtm = 1;
    RecordPassMove();
  }
  ponder_move = 0;
  previous_pv.pathl = 0;
  previous_pv.depth = 0;
  game_over = 0;
  std::strcpy(command_line, "savepos *");
  ProcessCommand(root);
  return CommandDone;
}

// A record holding only the game position, for "savepos" while a search runs
// on the root record: the board as the game loop last copied it and the game
// position's status, which the search leaves alone at ply 0.
SearchRecord* GamePositionDuringSearch(const SearchRecord* root) {
  static SearchRecord scratch;
  scratch.pos = position_copy;
  scratch.ply_status[0] = root->ply_status[0];
  return &scratch;
}

// Appends the words from `first` on, each followed by one blank; a value
// longer than the tag is cut where the tag ends.
void JoinWords(char* tag, int first) {
  tag[0] = '\0';
  size_t used = 0;
  const size_t room = static_cast<size_t>(kTagSize) - 1;
  for (int i = first; i < token_count && used < room; i++) {
    size_t length = std::strlen(token_args[i]);
    if (length > room - used) length = room - used;
    std::memcpy(tag + used, token_args[i], length);
    used += length;
    if (used < room) tag[used++] = ' ';
    tag[used] = '\0';
  }
}

}  // namespace

int SetboardCommand(SearchRecord* root) { return SetUpFenWords(root, 1); }

int FenLineCommand(SearchRecord* root) { return SetUpFenWords(root, 0); }

int SaveposCommand(SearchRecord* root) {
  SearchRecord* record = root;
  if (SearchInProgress()) record = GamePositionDuringSearch(root);
  if (token_count < 2) {
    FormatFenPosition(record, stdout);
    ReportFenSaved();
    return CommandDone;
  }
  if (std::strcmp(token_args[1], "*") == 0) {
    initial_position[0] = '\0';
    FormatFenPosition(record, initial_position);
    return CommandDone;
  }
  ReplacedFile replacement;
  FILE* file = BeginReplacement(&replacement, token_args[1]);
  if (file == nullptr) {
    PrintConsole("unable to open %s for write.\n", token_args[1]);
    return CommandDone;
  }
  FormatFenPosition(record, file);
  if (FinishReplacement(&replacement, token_args[1])) ReportFenSaved();
  return CommandDone;
}

int PgnCommand(SearchRecord*) {
  if (token_count < 3) {
    PrintConsole("usage:  pgn <tag> <value>\n");
    return CommandDone;
  }
  const char* tag = token_args[1];
  if (std::strcmp(tag, "Event") == 0) JoinWords(pgn_event, 2);
  else if (std::strcmp(tag, "Site") == 0) JoinWords(pgn_site, 2);
  else if (std::strcmp(tag, "White") == 0) JoinWords(pgn_white, 2);
  else if (std::strcmp(tag, "Black") == 0) JoinWords(pgn_black, 2);
  else if (std::strcmp(tag, "Round") == 0) CopyBounded(pgn_round, kTagSize, token_args[2]);
  else if (std::strcmp(tag, "WhiteElo") == 0) CopyBounded(pgn_white_elo, kTagSize, token_args[2]);
  else if (std::strcmp(tag, "BlackElo") == 0) CopyBounded(pgn_black_elo, kTagSize, token_args[2]);
  return CommandDone;
}

int TagsCommand(SearchRecord*) {
  std::time_t now = std::time(nullptr);
  std::tm local = *std::localtime(&now);
  PrintConsole("[Event \"%s\"]\n", pgn_event);
  PrintConsole("[Site \"%s\"]\n", pgn_site);
  PrintConsole("[Date \"%4d.%02d.%02d\"]\n", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  PrintConsole("[Round \"%s\"]\n", pgn_round);
  PrintConsole("[White \"%s\"]\n", pgn_white);
  PrintConsole("[WhiteElo \"%s\"]\n", pgn_white_elo);
  PrintConsole("[Black \"%s\"]\n", pgn_black);
  PrintConsole("[BlackElo \"%s\"]\n", pgn_black_elo);
  PrintConsole("[Result \"%s\"]\n", pgn_result);
  return CommandDone;
}

int WildCommand(SearchRecord* root) {
  if (token_count < 2) {
    PrintConsole("usage:  wild <value>\n");
    return CommandDone;
  }
  if (std::atoi(token_args[1]) != 7) {
    PrintConsole("sorry, only wild7 implemented at present\n");
    return CommandDone;
  }
  std::strcpy(command_line, "setboard 4k/5ppp/////PPP/3K/ w");
  ProcessCommand(root);
  return CommandDone;
}
