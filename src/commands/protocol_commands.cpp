// GUI protocol and game-control commands: protocol mode and the feature
// handshake, "ping", new games, who moves when ("go", "force" is with the
// editing commands, "white", "black", "playother"), thinking output,
// pondering, draw offers, resignation, results, and the protocol words that
// are accepted and ignored.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/input.h"
#include "base/output.h"
#include "book/learn.h"
#include "commands/handlers.h"
#include "commands/pass_move.h"
#include "commands/processor.h"
#include "control/ponder.h"
#include "game/game_files.h"
#include "platform/signals.h"
#include "records/globals.h"
#include "records/shared.h"

namespace {

int Cpus() { return shared->max_threads > 1 ? static_cast<int>(shared->max_threads) : 1; }

void ForgetPrediction() {
  ponder_move = 0;
  previous_pv.pathl = 0;
  previous_pv.depth = 0;
}

// The tag of the side to move names this program once it moves for it.
void ClaimSideToMove() {
  const char* tag = game_wtm ? pgn_white : pgn_black;
  if (std::strncmp(tag, "Tolvar", 6) == 0) return;
  char swap[kTagSize];
  std::memcpy(swap, pgn_white, kTagSize);
  std::memcpy(pgn_white, pgn_black, kTagSize);
  std::memcpy(pgn_black, swap, kTagSize);
}

// Makes `wtm` the side to move, recording a pass for the other.
int MakeSideToMove(int wtm) {
  ForgetPrediction();
  if (game_wtm != wtm) RecordPassMove();
  force_mode = 0;
  return CommandDone;
}

// The number of a "ping" as it was sent: an optional sign and the digits the
// word begins with; a word without digits is the ping 0, as a missing one is.
void KeepPingNumber(char* kept, const char* word) {
  const size_t sign = (word[0] == '-' || word[0] == '+') ? 1 : 0;
  const size_t digits = std::strspn(word + sign, "0123456789");
  if (digits == 0) {
    std::strcpy(kept, "0");
    return;
  }
  std::memcpy(kept, word, sign + digits);
  kept[sign + digits] = '\0';
}

void SetResult(const char* result, int white_value) {
  std::strcpy(pgn_result, result);
  LearnBook(white_value, 0, 1, kLearnResult);
}

}  // namespace

int XboardCommand(SearchRecord*) {
  if (xboard_mode) return CommandDone;
  IgnoreInterruptSignal();
  shared->display_flags = shared->display_flags & 0xf40;
  xboard_mode = 1;
  ansi = 0;
  PrintConsole("\n");
  PrintConsole("tellicsnoalias set 1 Tolvar v%s (%d cpus)\n", version, Cpus());
  PrintConsole("tellicsnoalias kibitz Hello from Tolvar v%s! (%d cpus)\n", version, Cpus());
  FlushConsole();
  return CommandDone;
}

int ProtoverCommand(SearchRecord*) {
  int protocol = std::atoi(token_args[1]);
  if (protocol <= 0 || protocol > 3) {
    PrintMasked(PRINT_ALWAYS, "ERROR, bogus xboard protocol version received.\n");
    return CommandDone;
  }
  if (protocol == 1) return CommandDone;
  PrintMasked(PRINT_ALWAYS, "feature ping=1 setboard=1 san=1 time=1 draw=1\n");
  PrintMasked(PRINT_ALWAYS, "feature sigint=0 sigterm=0 reuse=1 analyze=1\n");
  PrintMasked(PRINT_ALWAYS, "feature myname=\"Tolvar-%s\" name=1\n", version);
  PrintMasked(PRINT_ALWAYS, "feature playother=1 colors=0\n");
  PrintMasked(PRINT_ALWAYS, "feature variants=\"normal,nocastle\"\n");
  PrintMasked(PRINT_ALWAYS, "feature done=1\n");
  features_done_sent = 1;
  return CommandDone;
}

int AcceptedCommand(SearchRecord*) { return CommandDone; }

int RejectedCommand(SearchRecord*) {
  PrintMasked(PRINT_ALWAYS, "ERROR.  feature %s rejected by xboard\n", token_args[1]);
  return CommandDone;
}

int PingCommand(SearchRecord*) {
  // Analysis makes no move to wait for, also once its search has ended.
  if (shared->pondering || analyze_mode) {
    PrintMasked(PRINT_ALWAYS, "pong %s\n", token_args[1]);
    return CommandDone;
  }
  // Answered once the engine's move is out. A full list answers its oldest
  // now rather than lose it.
  if (pending_ping_count == kMaxPendingPings) {
    PrintMasked(PRINT_ALWAYS, "pong %s\n", pending_pings[0]);
    std::memmove(pending_pings, pending_pings + 1, sizeof pending_pings - sizeof pending_pings[0]);
    pending_ping_count--;
  }
  KeepPingNumber(pending_pings[pending_ping_count++], token_args[1]);
  return CommandDone;
}

int NewCommand(SearchRecord*) {
  new_game_pending = 1;
  position_refused = 0;
  if (SearchInProgress()) return AbortSearch;
  if (shared->max_threads != 0) {
    PrintMasked(DISPLAY_GENERAL, "parallel threads terminated.\n");
    // Running helper threads leave on the quit mark and count themselves
    // down; a slot with no thread behind it is left alone.
    if (shared->running_threads > 0) {
      SpinLock(shared->lock_smp);
      for (int i = 1; i < kMaxThreads; i++) shared->thread_work[i] = reinterpret_cast<SearchRecord*>(~uintptr_t{0});
      SpinUnlock(shared->lock_smp);
    }
  }
  ResetForNewGame(0);
  return AbortSearch;
}

int GoCommand(SearchRecord*) {
  // The engine would move in a position the GUI does not have.
  if (position_refused) {
    PrintMasked(PRINT_ALWAYS, "Error (illegal position): %s\n", token_args[0]);
    return CommandDone;
  }
  ClaimSideToMove();
  force_mode = 0;
  return StartThinking;
}

int PlayotherCommand(SearchRecord*) {
  force_mode = 0;
  return CommandDone;
}

int WhiteCommand(SearchRecord*) { return MakeSideToMove(1); }
int BlackCommand(SearchRecord*) { return MakeSideToMove(0); }

int PostCommand(SearchRecord*) {
  post = 1;
  return CommandDone;
}

int NopostCommand(SearchRecord*) {
  post = 0;
  return CommandDone;
}

int HintCommand(SearchRecord*) {
  PrintHint();
  return CommandDone;
}

int BkCommand(SearchRecord*) {
  // The interface shows the lines up to the empty one as the book window;
  // an empty text would leave it empty.
  PrintConsole("\t%s\n\n", ponder_text[0] != '\0' ? ponder_text : "no book move");
  FlushConsole();
  return xboard_mode ? CommandDone : NotACommand;
}

int StatusCommand(SearchRecord*) {
  if (!xboard_mode) return NotACommand;
  PrintConsole("stat01: 0 0 0 0 0\n");
  FlushConsole();
  return CommandDone;
}

int MoveNowCommand(SearchRecord*) { return CommandDone; }

int EasyCommand(SearchRecord*) {
  ponder = 0;
  PrintMasked(DISPLAY_GENERAL, "pondering disabled.\n");
  return CommandDone;
}

int HardCommand(SearchRecord*) {
  ponder = 1;
  PrintMasked(DISPLAY_GENERAL, "pondering enabled.\n");
  return CommandDone;
}

int DrawCommand(SearchRecord*) {
  if (token_count < 2) {
    draw_offer_received = 1;
    if (draw_offered) {
      PrintMasked(PRINT_ALWAYS, "1/2-1/2 {Draw agreed}\n");
      std::strcpy(pgn_result, "1/2-1/2");
    }
    return CommandDone;
  }
  const char* word = token_args[1];
  if (std::strcmp(word, "accept") == 0) {
    accept_draws = 1;
    PrintMasked(DISPLAY_GENERAL, "accept draw offers\n");
  } else if (std::strcmp(word, "decline") == 0) {
    accept_draws = 0;
    PrintMasked(DISPLAY_GENERAL, "decline draw offers\n");
  } else if (std::strcmp(word, "offer") == 0) {
    offer_draws = 1;
    PrintMasked(DISPLAY_GENERAL, "offer draws\n");
  } else if (std::strcmp(word, "nooffer") == 0) {
    offer_draws = 0;
    PrintMasked(DISPLAY_GENERAL, "do not offer draws\n");
  } else {
    PrintMasked(DISPLAY_GENERAL, "usage: draw accept|decline|offer|nooffer\n");
  }
  return CommandDone;
}

int ResignCommand(SearchRecord*) {
  if (token_count < 2) {
    bool engine_white = shared->engine_side == 1;
    PrintMasked(PRINT_ALWAYS, engine_white ? "result 1-0\n" : "result 0-1\n");
    std::strcpy(pgn_result, engine_white ? "1-0" : "0-1");
    return CommandDone;
  }
  resign_threshold = std::atoi(token_args[1]);
  if (token_count == 3) resign_streak = std::atoi(token_args[2]);
  if (resign_threshold != 0)
    PrintMasked(DISPLAY_GENERAL, "resign after %d consecutive moves with score < %d.\n", resign_streak,
                -resign_threshold);
  else
    PrintMasked(DISPLAY_GENERAL, "disabled resignations.\n");
  return CommandDone;
}

int ResultCommand(SearchRecord*) {
  if (token_count < 2) return CommandDone;
  const char* word = token_args[1];
  if (std::strcmp(word, "1-0") == 0) SetResult("1-0", 300);
  else if (std::strcmp(word, "0-1") == 0) SetResult("0-1", -300);
  else if (std::strcmp(word, "1/2-1/2") == 0) SetResult("1/2-1/2", 0);
  return CommandDone;
}

int VariantCommand(SearchRecord* root) {
  PrintConsole("command=[%s]\n", command_line);
  FlushConsole();
  // The advertised variants are played from their start, at the move number
  // the game has; the engine's turn follows, as after "go".
  if (token_count >= 2 && std::strcmp(token_args[1], "nocastle") == 0) {
    const int move_number = shared->move_number;
    std::strcpy(command_line, "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w -");
    ProcessCommand(root);
    shared->move_number = move_number;
  }
  // As with "go": no move in a position the GUI does not have.
  return position_refused ? CommandDone : StartThinking;
}

int IgnoredInGuiCommand(SearchRecord*) { return xboard_mode ? CommandDone : NotACommand; }

int MoveNumberCommand(SearchRecord*) {
  if (token_count < 2) {
    PrintConsole("usage:  mn <number>\n");
    return CommandDone;
  }
  shared->move_number = std::atoi(token_args[1]);
  PrintMasked(DISPLAY_GENERAL, "move number set to %d\n", static_cast<int>(shared->move_number));
  return CommandDone;
}

int ExitCommand(SearchRecord*) {
  if (analyze_mode) return NotACommand;
  // Leaves a command file and drops what was read ahead of it; lines sent
  // to standard input are kept. No source set yet means standard input.
  if (input_source != nullptr && input_source != stdin) {
    std::fclose(input_source);
    SetInputSource(nullptr);
    ClearInputBuffer();
  }
  PrintMasked(DISPLAY_GENERAL, "\n");
  return CommandDone;
}

int EotCommand(SearchRecord*) { return CommandDone; }
