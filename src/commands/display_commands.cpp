// Display, output and console settings: the display options that masked
// output tests, the board diagram, long or short move notation, console
// colours, the width of variation lines, the alarm after the engine's move,
// batch mode and spoken output. They only set flags the output code reads.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/input.h"
#include "base/output.h"
#include "board/display.h"
#include "board/san_write.h"
#include "commands/command_text.h"
#include "commands/handlers.h"
#include "records/globals.h"
#include "records/shared.h"

namespace {

struct DisplayOption {
  const char* set_word;
  const char* clear_word;
  int bit;
  const char* set_message;
  const char* clear_message;
  const char* listing;
};

// In the order the words are compared: "movenum" before "moves".
constexpr DisplayOption kDisplayOptions[] = {
    {"time", "notime", DISPLAY_TIME, "display time for moves played in game.\n",
     "don't display time for moves played in game.\n", "display time for moves\n"},
    {"changes", "nochanges", DISPLAY_CHANGES, "display PV each time it changes.\n",
     "don't display PV each time it changes.\n", "display variation when it changes.\n"},
    {"variation", "novariation", DISPLAY_VARIATION, "display PV at end of each iteration.\n",
     "don't display PV at end of each iteration.\n", "display variation at end of iteration.\n"},
    {"stats", "nostats", DISPLAY_STATS, "display statistics at end of each search.\n",
     "don't.display statistics at end of each search.\n", "display basic search stats.\n"},
    {"extstats", "noextstats", DISPLAY_EXTSTATS, "display extended statistics at end of each search.\n",
     "don't display extended statistics at end of each search.\n", "display extended search stats.\n"},
    {"movenum", "nomovenum", DISPLAY_MOVENUM, "display move numbers in variations.\n",
     "don't display move numbers in variations.\n", "display move numbers in variations.\n"},
    {"moves", "nomoves", DISPLAY_MOVES, "display ply-1 moves as they are searched.\n",
     "don't display ply-1 moves as they are searched.\n", "display ply-1 moves as they are searched.\n"},
    {"general", "nogeneral", DISPLAY_GENERAL, "display informational messages.\n",
     "don't display informational messages.\n", "display general messages.\n"},
    {"nodes", "nonodes", DISPLAY_NODES, "display ply-1 node counts after each iteration.\n",
     "don't display ply-1 node counts after each iteration.\n", "display ply-1 node counts every iteration.\n"},
    {"ply1", "noply1", DISPLAY_PLY1, "display ply-1 moves/evaluations.\n",
     "don't display ply-1 moves/evaluations.\n", "display ply-1 moves and evaluations.\n"},
};

void ListDisplayOptions() {
  for (int bit = 1; bit <= DISPLAY_PLY1; bit <<= 1)
    for (const DisplayOption& option : kDisplayOptions)
      if (option.bit == bit && (shared->display_flags & bit) != 0) PrintConsole("%s", option.listing);
}

// "on" gives 1, "off" 0, any other word -1.
int OnOff(const char* word) {
  if (std::strcmp(word, "on") == 0) return 1;
  if (std::strcmp(word, "off") == 0) return 0;
  return -1;
}

}  // namespace

int DisplayCommand(SearchRecord*) {
  if (token_count < 2) {
    const PositionRecord copy = position_copy;
    PrintBoard(stdout, &copy);
    FlushConsole();
    return CommandDone;
  }
  const char* word = token_args[1];
  for (const DisplayOption& option : kDisplayOptions) {
    if (MatchCommandPrefix(option.set_word, word)) {
      shared->display_flags = shared->display_flags | option.bit;
      PrintMasked(DISPLAY_GENERAL, "%s", option.set_message);
      return CommandDone;
    }
    if (MatchCommandPrefix(option.clear_word, word)) {
      shared->display_flags = shared->display_flags & (0xfff & ~option.bit);
      PrintMasked(DISPLAY_GENERAL, "%s", option.clear_message);
      return CommandDone;
    }
  }
  if (MatchCommandPrefix("*", word)) ListDisplayOptions();
  FlushConsole();
  return CommandDone;
}

int OutputCommand(SearchRecord*) {
  if (token_count < 2) {
    PrintConsole("usage:  output long|short\n");
    return CommandDone;
  }
  if (std::strcmp(token_args[1], "long") == 0)
    long_output = 1;
  else if (std::strcmp(token_args[1], "short") == 0)
    long_output = 0;
  else
    PrintConsole("usage:  output long|short\n");
  if (long_output == 1) PrintMasked(DISPLAY_GENERAL, "output moves in long algebraic format\n");
  if (long_output == 0) PrintMasked(DISPLAY_GENERAL, "output moves in short algebraic format\n");
  return CommandDone;
}

int AnsiCommand(SearchRecord*) {
  if (token_count < 2) {
    PrintConsole("usage:  ansi on|off\n");
    return CommandDone;
  }
  const int value = OnOff(token_args[1]);
  if (value >= 0) ansi = value;
  return CommandDone;
}

int LinelengthCommand(SearchRecord*) {
  if (token_count > 2) {
    PrintConsole("usage:  linelength <n>\n");
    return CommandDone;
  }
  if (token_count == 2) line_length = std::atoi(token_args[1]);
  PrintConsole("line length set to %d.\n", static_cast<int>(line_length));
  return CommandDone;
}

int AlarmCommand(SearchRecord*) {
  const int value = OnOff(token_args[1]);
  if (value < 0)
    PrintConsole("usage:  alarm on|off\n");
  else
    alarm_char = value ? 7 : 0;
  return CommandDone;
}

int BatchCommand(SearchRecord*) {
  const int value = OnOff(token_args[1]);
  if (value < 0)
    PrintConsole("usage:  batch on|off\n");
  else
    batch_mode = value;
  return CommandDone;
}

int SpeechCommand(SearchRecord*) {
  if (token_count < 2) {
    PrintConsole("usage:  speech on|off\n");
    return CommandDone;
  }
  const int value = OnOff(token_args[1]);
  if (value >= 0) speech = value;
  PrintMasked(PRINT_ALWAYS, speech ? "Audio output enabled\n" : "Audio output disabled\n");
  return CommandDone;
}
