/*
 * Turns the text in command_line into one handler call and hands the handler's result code back.
 * ProcessCommand counts the nesting and calls Dispatch, which splits the line into token_args and
 * token_count, picks the first matching entry of the chain, applies its busy rule and calls its
 * handler. A handler can store a new line in command_line and call ProcessCommand again; nothing
 * is restored afterwards, so the line, words and count are then those of the inner command.
 * CommandEntryForLine finds the entry for a line without running it and without touching the
 * shared words.
 */
#include "commands/processor.h"

#include <cstdlib>
#include <cstring>

#include "base/output.h"
#include "commands/annotate_commands.h"  // annotate, annotateh, annotatet
#include "commands/command_text.h"
#include "commands/egtb_commands.h"    // egtb, cache
#include "commands/handlers.h"
#include "commands/mirror_commands.h"  // flip, flop
#include "commands/score.h"            // score
#include "records/globals.h"
#include "records/shared.h"
#include "tools/evtest.h"               // evtest

namespace {

using M = CommandMatch;
using B = BusyRule;

// The chain, in the order the words are tried. An abbreviation selects the
// first entry whose name begins with it, so the order is part of the
// behaviour ("q" is quit, "s" is smpgroup, "w" is whisper). Handlers still
// null are built by later work; until then the entry says so. Entries whose
// handler decides itself about a running search ("book", "egtb", "log",
// "smpmt", "mt", "test", "time", "new", "force") are marked to run.
constexpr CommandEntry kChain[] = {
    {".", M::kPrefix, B::kRuns, StatusCommand},         // 1
    {"accepted", M::kPrefix, B::kRuns, AcceptedCommand}, // 2
    {"adaptive", M::kPrefix, B::kRuns, AdaptiveCommand},        // 3
    {"alarm", M::kPrefix, B::kRuns, AlarmCommand},      // 4
    {"analyze", M::kPrefix, B::kBusy, AnalyzeCommand}, // 5
    {"annotate", M::kPrefix, B::kBusy, AnnotateCommand},        // 6
    {"annotateh", M::kPrefix, B::kBusy, AnnotateCommand},       // 7
    {"annotatet", M::kPrefix, B::kBusy, AnnotateCommand},       // 8
    {"ansi", M::kPrefix, B::kRuns, AnsiCommand},        // 9
    {"batch", M::kPrefix, B::kRuns, BatchCommand},      // 10
    {"beep", M::kPrefix, B::kRuns, IgnoredInGuiCommand}, // 11
    {"bench", M::kPrefix, B::kBusy, BenchCommand},     // 12
    {"bk", M::kPrefix, B::kRuns, BkCommand},            // 13
    {"white", M::kExact, B::kBusy, WhiteCommand},       // 14
    {"black", M::kExact, B::kBusy, BlackCommand},       // 15
    {"bogus", M::kPrefix, B::kRuns, IgnoredInGuiCommand}, // 16
    {"bookw", M::kExact, B::kRuns, BookwCommand},            // 17
    {"book", M::kExact, B::kRuns, BookCommand},             // 18
    {"create", M::kCreateWord, B::kBusy, BookCommand},      // 19
    {"channel", M::kPrefix, B::kRuns, ChannelCommand},  // 20
    {"cache", M::kPrefix, B::kBusy, CacheCommand},           // 21
    {"clock", M::kPrefix, B::kRuns, ClockCommand},      // 22
    {"computer", M::kPrefix, B::kRuns, ComputerCommand}, // 23
    {"display", M::kPrefix, B::kRuns, DisplayCommand},  // 24
    {"depth", M::kExact, B::kRuns, SdCommand},          // 25
    {"draw", M::kPrefix, B::kRuns, DrawCommand},        // 26
    {"drawscore", M::kPrefix, B::kRuns, DrawscoreCommand}, // 27
    {"easy", M::kPrefix, B::kBusy, EasyCommand},        // 28
    {"echo", M::kPrefix, B::kRuns, EchoCommand},        // 29
    {"title", M::kPrefix, B::kRuns, EchoCommand},       // 30
    {"edit", M::kPrefixNotEd, B::kBusy, EditBoardCommand}, // 31
    {"egtb", M::kPrefix, B::kRuns, EgtbCommand},            // 32
    {"end", M::kPrefix, B::kRuns, EndCommand},          // 33
    {"quit", M::kPrefix, B::kRuns, EndCommand},         // 34
    {"eot", M::kPrefix, B::kRuns, EotCommand},          // 35
    {"evaluation", M::kPrefix, B::kRuns, EvaluationCommand}, // 36
    {"evtest", M::kPrefix, B::kBusy, EvtestHandler},    // 37
    {"exit", M::kPrefix, B::kRuns, ExitCommand},        // 38
    {"extensions", M::kPrefix, B::kRuns, ExtensionsCommand},      // 39
    {"flag", M::kExact, B::kRuns, FlagCommand},         // 40
    {"flip", M::kPrefix, B::kBusy, FlipCommand},        // 41
    {"flop", M::kPrefix, B::kBusy, FlopCommand},        // 42
    {"force", M::kPrefix, B::kRuns, ForceCommand},      // 43
    {"go", M::kPrefix, B::kBusy, GoCommand},            // 44
    {"move", M::kPrefix, B::kBusy, GoCommand},          // 45
    {"history", M::kPrefix, B::kRuns, HistoryCommand},  // 46
    {"hard", M::kPrefix, B::kRuns, HardCommand},        // 47
    {"hash", M::kPrefix, B::kBusy, HashCommand},            // 48
    {"hashp", M::kPrefix, B::kBusy, HashpCommand},           // 49
    {"help", M::kPrefix, B::kRuns, HelpCommand},        // 50
    {"hint", M::kExact, B::kRuns, HintCommand},         // 51
    {"ics", M::kPrefix, B::kRuns, IcsCommand},          // 52
    {"input", M::kPrefix, B::kBusy, InputCommand},      // 53
    {"info", M::kPrefix, B::kRuns, InfoCommand},        // 54
    {"kibitz", M::kPrefix, B::kRuns, KibitzCommand},    // 55
    {"learn", M::kPrefix, B::kRuns, LearnCommand},           // 56
    {"level", M::kPrefix, B::kRuns, LevelCommand},      // 57
    {"linelength", M::kPrefix, B::kRuns, LinelengthCommand}, // 58
    {"list", M::kPrefix, B::kRuns, ListCommand},        // 59
    {"load", M::kPrefix, B::kBusy, LoadCommand},        // 60
    {"log", M::kPrefix, B::kRuns, LogCommand},          // 61
    {"smpgroup", M::kPrefix, B::kRuns, SmpgroupCommand},        // 62
    {"smpmin", M::kPrefix, B::kRuns, SmpminCommand},          // 63
    {"smpmt", M::kPrefix, B::kRuns, MtCommand},           // 64
    {"mt", M::kPrefix, B::kRuns, MtCommand},              // 65
    {"smpnice", M::kPrefix, B::kRuns, SmpniceCommand},         // 66
    {"smproot", M::kPrefix, B::kRuns, SmprootCommand},         // 67
    {"mn", M::kPrefix, B::kRuns, MoveNumberCommand},    // 68
    {"mode", M::kPrefix, B::kRuns, ModeCommand},            // 69
    {"name", M::kPrefix, B::kRuns, NameCommand},        // 70
    {"new", M::kPrefix, B::kRuns, NewCommand},          // 71
    {"noise", M::kPrefix, B::kRuns, NoiseCommand},           // 72
    {"operator", M::kPrefix, B::kRuns, OperatorCommand}, // 73
    {"otime", M::kPrefix, B::kRuns, OtimeCommand},      // 74
    {"output", M::kPrefix, B::kRuns, OutputCommand},    // 75
    {"logpath", M::kPrefix, B::kRuns, PathCommand},     // 76
    {"perspath", M::kPrefix, B::kRuns, PathCommand},    // 77
    {"bookpath", M::kPrefix, B::kRuns, PathCommand},    // 78
    {"tbpath", M::kPrefix, B::kRuns, PathCommand},      // 79
    {"perf", M::kPrefix, B::kBusy, PerfCommand},        // 80
    {"perft", M::kPrefix, B::kBusy, PerftCommand},      // 81
    {"personality", M::kPrefix, B::kRuns, PersonalityCommand}, // 82
    {"pgn", M::kPrefix, B::kRuns, PgnCommand},          // 83
    {"ping", M::kExact, B::kRuns, PingCommand},         // 84
    {"playother", M::kExact, B::kRuns, PlayotherCommand}, // 85
    {"ponder", M::kPrefix, B::kBusy, PonderCommand},          // 86
    {"post", M::kExact, B::kRuns, PostCommand},         // 87
    {"nopost", M::kExact, B::kRuns, NopostCommand},     // 88
    {"protover", M::kExact, B::kRuns, ProtoverCommand}, // 89
    {"random", M::kPrefix, B::kRuns, IgnoredInGuiCommand}, // 90
    {"rating", M::kPrefix, B::kRuns, RatingCommand},    // 91
    {"reduce", M::kPrefix, B::kRuns, ReduceCommand},          // 92
    {"remove", M::kExact, B::kBusy, RemoveCommand},     // 93
    {"reset", M::kPrefix, B::kBusy, ResetCommand},      // 94
    {"read", M::kPrefix, B::kBusy, ReadCommand},        // 95
    {"reada", M::kPrefix, B::kBusy, ReadCommand},       // 96
    {"rejected", M::kPrefix, B::kRuns, RejectedCommand}, // 97
    {"resign", M::kPrefix, B::kRuns, ResignCommand},    // 98
    {"result", M::kPrefix, B::kRuns, ResultCommand},    // 99
    {"savegame", M::kPrefix, B::kRuns, SavegameCommand}, // 100
    {"savepos", M::kPrefix, B::kRuns, SaveposCommand},  // 101
    {"search", M::kPrefix, B::kBusy, SearchCommand},          // 102
    {"selective", M::kPrefix, B::kRuns, SelectiveCommand},       // 103
    {"settc", M::kPrefix, B::kBusy, SettcCommand},      // 104
    {"setboard", M::kPrefix, B::kBusy, SetboardCommand},// 105
    {"FEN", M::kFenWord, B::kBusy, FenLineCommand},     // 106
    {"score", M::kPrefix, B::kBusy, ScoreCommand},      // 107
    {"sd", M::kPrefix, B::kRuns, SdCommand},            // 108
    {"show", M::kPrefix, B::kRuns, ShowCommand},            // 109
    {"skill", M::kPrefix, B::kRuns, SkillCommand},      // 110
    {"sn", M::kPrefix, B::kRuns, SnCommand},            // 111
    {"speech", M::kPrefix, B::kRuns, SpeechCommand},    // 112
    {"st", M::kExact, B::kRuns, StCommand},             // 113
    {"surplus", M::kPrefix, B::kRuns, SurplusCommand},  // 114
    {"swindle", M::kPrefix, B::kRuns, SwindleCommand},         // 115
    {"tags", M::kPrefix, B::kRuns, TagsCommand},        // 116
    {"test", M::kPrefix, B::kRuns, TestCommand},       // 117
    {"time", M::kPrefix, B::kRuns, TimeCommand},        // 118
    {"timebook", M::kPrefix, B::kRuns, TimebookCommand}, // 119
    {"timeleft", M::kPrefix, B::kRuns, TimeleftCommand}, // 120
    {"trace", M::kPrefix, B::kRuns, TraceCommand},           // 121
    {"tt", M::kPrefix, B::kRuns, ClockTestCommand},     // 122
    {"undo", M::kExact, B::kBusy, UndoCommand},         // 123
    {"usage", M::kPrefix, B::kRuns, UsageCommand},      // 124
    {"variant", M::kPrefix, B::kBusy, VariantCommand},  // 125
    {"whisper", M::kPrefix, B::kRuns, WhisperCommand},  // 126
    {"wild", M::kPrefix, B::kRuns, WildCommand},        // 127
    {"white", M::kPrefix, B::kBusy, WhiteCommand},      // 128: only "whit" gets here
    {"xboard", M::kPrefix, B::kRuns, XboardCommand},    // 129
    {"winboard", M::kPrefix, B::kRuns, XboardCommand},  // 130
    {"?", M::kPrefix, B::kRuns, MoveNowCommand},        // 131
};
constexpr int kChainLength = static_cast<int>(sizeof kChain / sizeof kChain[0]);
// Adding or removing an entry stops the build until this number is changed with it.
static_assert(kChainLength == 131);

// A personality file that loads itself would nest without end.
constexpr int kMaxNesting = 16;
// Number of ProcessCommand calls now open: 0 between commands, 1 while an outermost line runs, 3
// once "wild 7" has gone through "setboard" to "savepos *".
int nesting = 0;

// Measures the words in place instead of splitting the line, because the delimiters for the split
// depend on the answer. A line of one word leaves `second` at the terminator, so the length is 0
// and the answer false.
bool SecondWordIsCreate(const char* line) {
  constexpr const char* kBookDelimiters = " \t;";
  // Without skipping leading blanks, the first word would be taken for the second.
  const char* first = line + std::strspn(line, kBookDelimiters);
  const char* second = first + std::strcspn(first, kBookDelimiters);
  second += std::strspn(second, kBookDelimiters);
  const size_t length = std::strcspn(second, kBookDelimiters);
  // The length test makes the match exact: "created" shares the first six letters but is 7 long.
  return length == 6 && std::strncmp(second, "create", 6) == 0;
}

// The caller must pass at least one word, since words[0] is read before the rule is looked at.
bool Selects(const CommandEntry& entry, int word_count, const char (*words)[kTokenSize]) {
  const char* word = words[0];
  switch (entry.match) {
    case M::kPrefix:
      return MatchCommandPrefix(entry.name, word);
    case M::kExact:
      return std::strcmp(entry.name, word) == 0;
    case M::kPrefixNotEd:
      // No other entry begins with "ed", so that word alone ends as not a command, while "e" has
      // already gone to "easy".
      return std::strcmp(word, "ed") != 0 && MatchCommandPrefix(entry.name, word);
    case M::kCreateWord:
      // The first word is free here, so "games.bin create" arrives with its file name in front. A
      // first word that matches an entry higher up goes there instead: "book create" is taken by
      // "book".
      return word_count >= 2 && std::strcmp(words[1], "create") == 0;
    case M::kFenWord:
      // After a split with LineDelimiters() a word still holds slashes only if the line has 7 or
      // more of them or "create" as its second word, so other lines cannot match here.
      return CountCharacter(word, '/') >= 4;
  }
  return false;
}

// Takes the text after the "!" unchanged and waits for the shell to finish, so the processor
// stands still meanwhile.
int RunShellLine(const char* line) {
#ifdef TOLVAR_FUZZING
  // A fuzzed line must never reach a shell.
  return CommandDone;
#endif
  // Under a GUI the line is dropped without a message and still counts as done.
  if (xboard_mode) return CommandDone;
  // Pending console text goes out first, or it could appear after the shell's own output.
  FlushConsole();
  int status = std::system(line);
  (void)status;  // the shell's own output says how it went
  return CommandDone;
}

// The commands whose words are or hold file names. Their line is split again
// without "/", so that a path stays one word however few slashes the line
// has.
constexpr const char* kFileNameCommands[] = {"annotate", "annotateh", "annotatet", "book",  "create",
                                             "evtest",   "input",     "list",      "load",  "log",
                                             "personality", "read",   "reada",     "savegame", "savepos",
                                             "test"};

// Compares the entry's full name, not the typed word, so abbreviations are covered as well: "savep
// a/b.fen" selects "savepos" and keeps "a/b.fen" whole. A name in the list must be spelled exactly
// as in the chain.
bool TakesFileNames(const CommandEntry& entry) {
  for (const char* name : kFileNameCommands)
    if (std::strcmp(entry.name, name) == 0) return true;
  return false;
}

// A book creation line is split as the book command splits it, so that a
// file name holding "/" keeps "create" the second word.
const char* LineDelimiters(const char* line) {
  // A full FEN board of eight ranks holds seven slashes, so from 7 on the "/" stays inside its
  // word and the board remains one word. Below that it separates: "read a/b" gives "read", "a" and
  // "b" until Dispatch splits the line again.
  return SecondWordIsCreate(line) ? " \t;" : CountCharacter(line, '/') < 7 ? " \t;=/" : " \t;=";
}

// The order of the steps matters: the words select the entry, the entry decides on the second
// split and the busy rule, and the handler comes last. Each return before that leaves the handler
// uncalled.
int Dispatch(SearchRecord* root) {
  token_count = SplitTokens(command_line, token_args, LineDelimiters(command_line));
  // An empty line or a comment is done, not an unknown command. The "#" is looked for in the first
  // word, so blanks may stand before it.
  if (token_count == 0 || token_args[0][0] == '#') return CommandDone;
  // The "!" must be the very first character of the line; with a blank in front, "!dir" goes on to
  // the chain as an ordinary word.
  if (command_line[0] == '!') return RunShellLine(command_line + 1);
  const CommandEntry* entry = SelectCommandEntry(token_count, token_args);
  if (entry == nullptr) return NotACommand;
  // For "load /a/b.epd x" the first split gives "load", "a", "b.epd" and "x", and this one "load",
  // "/a/b.epd" and "x". The entry stays the one already selected.
  if (TakesFileNames(*entry)) token_count = SplitTokens(command_line, token_args, " \t;=");
  // SearchInProgress() is asked only for entries not marked kRuns. By now token_args and
  // token_count hold the refused command's words, although its handler is not called.
  if (entry->busy != B::kRuns && SearchInProgress())
    return entry->busy == B::kBusy ? CommandBusy : AbortSearch;
  // Asked after the busy rule, so a command refused because of a search returns CommandBusy
  // whatever its file name. A true answer ends the line as done without the handler.
  if (TakesFileNames(*entry) && FileNameCut()) return CommandDone;
  return entry->handler(root);
}

}  // namespace

// Takes words already split and gives "#" and "!" no special treatment; both callers here sort
// those lines out themselves. The result is nullptr when there is no word or no entry matches.
const CommandEntry* SelectCommandEntry(int word_count, const char (*words)[kTokenSize]) {
  if (word_count == 0) return nullptr;
  // The walk stops at the first match, so a longer name behind a shorter one needs its extra
  // letters: "read" stops at "read", while "reada" passes on to the next entry.
  for (const CommandEntry& entry : kChain)
    if (Selects(entry, word_count, words)) return &entry;
  return nullptr;
}

// Uses the same delimiters and the same tests for "#" and "!" as Dispatch, and must be changed
// along with it, or the two would name different entries for one line. The second split for file
// names is left out because it does not affect the selection.
const CommandEntry* CommandEntryForLine(const char* line) {
  // Separate storage keeps token_args intact for a command that is still running. The next call
  // overwrites these words, but the returned pointer leads into kChain and stays valid.
  static char words[kTokenSlots][kTokenSize];
  const int count = SplitTokens(line, words, LineDelimiters(line));
  if (count == 0 || words[0][0] == '#' || line[0] == '!') return nullptr;
  return SelectCommandEntry(count, words);
}

// The table has no end mark, so a walk over it needs CommandChainLength() as its bound.
const CommandEntry* CommandChain() { return kChain; }
int CommandChainLength() { return kChainLength; }

int ProcessCommand(SearchRecord* root) {
  // The check comes before the count is raised, so 16 calls can be open at once and the 17th is
  // refused. The refusal returns CommandDone, so the result alone does not tell the caller that
  // the line was skipped.
  if (nesting >= kMaxNesting) {
    PrintMasked(PRINT_ALWAYS, "ERROR.  commands nested more than %d deep, \"%s\" ignored.\n", kMaxNesting,
                command_line);
    return CommandDone;
  }
  // Dispatch has several returns, and counting out here lets each of them reach the decrement. A
  // missed decrement would use up one level for the rest of the run.
  nesting++;
  int result = Dispatch(root);
  nesting--;
  return result;
}
