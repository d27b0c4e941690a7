// Chess-server and opponent commands: "ics", "kibitz", "whisper" and
// "channel" choose how search results reach the server; "name", "rating"
// and "computer" tell who the opponent is and adapt resignation, draws, book
// and kibitz behaviour to a known opponent from the opponent lists.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/input.h"
#include "base/output.h"
#include "base/text_forms.h"
#include "book/book_file.h"
#include "commands/handlers.h"
#include "commands/info_commands.h"
#include "commands/processor.h"
#include "records/globals.h"
#include "records/shared.h"

namespace {

std::string LowerCase(const char* text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

int ShownCpus() { return shared->max_threads > 1 ? static_cast<int>(shared->max_threads) : 1; }

void PlayingComputer() {
  PrintMasked(DISPLAY_GENERAL, "playing a computer!\n");
  usage_percent = 0;
  shared->opponent_is_computer = 1;
  book_width = 1;
}

void PlayingGrandmaster() {
  PrintMasked(DISPLAY_GENERAL, "playing a GM!\n");
  book_width = 3;
  if (resign_threshold > 6) resign_threshold = 6;
  resign_streak = 4;
  accept_draws = 1;
  draw_streak = 4;
  kibitz_level = 0;
}

void PlayingMaster() {
  PrintMasked(DISPLAY_GENERAL, "playing an IM!\n");
  resign_streak = 5;
  accept_draws = 1;
  book_width = 4;
  draw_streak = 4;
  if (resign_threshold > 9) resign_threshold = 9;
  kibitz_level = 0;
}

void UseSpecialPlayerBook(const std::string& path, const char* player) {
  FILE* book = std::fopen(path.c_str(), "rb");
  if (book == nullptr) {
    PrintMasked(PRINT_ALWAYS, "Error!  unable to open %s for player %s.\n", path.c_str(), player);
    return;
  }
  // The start book in use, when it was opened for another player, is closed.
  UseStartBook(book);
}

void PlayingSpecialPlayer(SearchRecord* root, int slot, const char* player) {
  PrintMasked(DISPLAY_GENERAL, "playing a special player!\n");
  if (!SpecialPlayerBook(slot).empty()) UseSpecialPlayerBook(SpecialPlayerBook(slot), player);
  const std::string& personality = SpecialPlayerPersonality(slot);
  if (personality.empty()) return;
  std::snprintf(command_line, kLineSize, "personality load %s", personality.c_str());
  ProcessCommand(root);
}

}  // namespace

int IcsCommand(SearchRecord*) {
  shared->display_flags = shared->display_flags & 0xfdf;
  ics_mode = 1;
  return CommandDone;
}

int KibitzCommand(SearchRecord*) {
  if (token_count < 2) {
    PrintConsole("usage:  kibitz <level>\n");
    return CommandDone;
  }
  kibitz_level = std::atoi(token_args[1]);
  return CommandDone;
}

int WhisperCommand(SearchRecord*) {
  if (token_count < 2) {
    PrintConsole("usage:  whisper <level>\n");
    return CommandDone;
  }
  kibitz_level = std::atoi(token_args[1]) + 16;
  return CommandDone;
}

int ChannelCommand(SearchRecord*) {
  token_count = SplitTokens(command_line, token_args, " \t;");
  if (token_count < 2) {
    PrintConsole("usage:  channel <n> [title]\n");
    return CommandDone;
  }
  const int channel = std::atoi(token_args[1]);
  if (channel != 0) tell_channel = channel;
  // The title is cut to its 31 characters.
  size_t length = 0;
  for (const char* c = token_args[2]; *c != '\0' && length < sizeof tell_title - 1; c++)
    if (*c != '*') tell_title[length++] = *c;
  tell_title[length] = '\0';
  return CommandDone;
}

int NameCommand(SearchRecord* root) {
  if (token_count < 2) {
    PrintConsole("usage:  name <name>\n");
    return CommandDone;
  }
  char player[kTokenSize];
  CopyBounded(player, sizeof player, token_args[1]);
  const std::string lower = LowerCase(player);
  const int sp_slot = tournament_mode ? -1 : FindOpponent(kListSP, lower.c_str());
  // Loading a personality rewrites what the search reads: not while it runs.
  if (sp_slot >= 0 && !SpecialPlayerPersonality(sp_slot).empty() && SearchInProgress()) return CommandBusy;

  char engine[kTagSize];
  std::snprintf(engine, sizeof engine, "Tolvar %s", version);
  CopyBounded(game_wtm ? pgn_white : pgn_black, kTagSize, player);
  CopyBounded(game_wtm ? pgn_black : pgn_white, kTagSize, engine);
  PrintMasked(DISPLAY_GENERAL, "Tolvar %s vs %s\n", version, player);

  if (!tournament_mode) {
    if (FindOpponent(kListAK, lower.c_str()) >= 0) kibitz_level = 4;
    if (FindOpponent(kListC, lower.c_str()) >= 0) PlayingComputer();
    if (FindOpponent(kListGM, lower.c_str()) >= 0) PlayingGrandmaster();
    if (FindOpponent(kListIM, lower.c_str()) >= 0) PlayingMaster();
    if (sp_slot >= 0) PlayingSpecialPlayer(root, sp_slot, player);
  }
  PrintConsole("tellicsnoalias kibitz Hello from Tolvar v%s! (%d cpus)\n", version, ShownCpus());
  FlushConsole();
  return CommandDone;
}

int RatingCommand(SearchRecord*) {
  if (token_count < 3) {
    PrintConsole("usage:  rating <tolvar> <opponent>\n");
    return CommandDone;
  }
  engine_rating = std::atoi(token_args[1]);
  opponent_rating = std::atoi(token_args[2]);
  if (engine_rating == 0 && opponent_rating == 0) {
    engine_rating = 2500;
    opponent_rating = 2300;
  }
  if (shared->opponent_is_computer) {
    drawscore = 1;
  } else {
    const int difference = engine_rating - opponent_rating;
    drawscore = difference < 0 ? 20 : difference < 100 ? 1 : difference < 300 ? -20 : difference < 500 ? -30 : -50;
  }
  LogOnly("Tolvar's rating: %d.\n", engine_rating);
  LogOnly("opponent's rating: %d.\n", opponent_rating);
  return CommandDone;
}

int ComputerCommand(SearchRecord*) {
  PrintMasked(DISPLAY_GENERAL, "playing a computer!\n");
  UseStartBook(bookc_file != nullptr ? bookc_file : books_file);
  resign_threshold = 5;
  shared->opponent_is_computer = 1;
  resign_counter = 4;
  accept_draws = 1;
  book_width = 1;
  usage_percent = 0;
  return CommandDone;
}
