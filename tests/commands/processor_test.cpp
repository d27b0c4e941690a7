// The command chain: which entry a typed line selects, the results of the
// frame (comments, not-a-command, the busy and abort answers while a search
// runs) and nested command lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/input.h"
#include "board/fen.h"
#include "commands/processor.h"
#include "records/globals.h"
#include "records/shared.h"
#include "test_support.h"

namespace {

// The name of the entry the line selects, or "" for none.
std::string Selected(const char* line) {
  // The words are split as for a normal line, with "/" and "=" as separators, so "hash=64M" is
  // looked up as "hash". The array is static and overwritten by the next call; only the entry's
  // name leaves the function.
  static char words[kTokenSlots][kTokenSize];
  int count = SplitTokens(line, words, " \t;=/");
  const CommandEntry* entry = SelectCommandEntry(count, words);
  return entry != nullptr ? entry->name : "";
}

// ProcessCommand takes its line from the global command_line, so the text is copied there first
// and has to fit that buffer. This returns the result code and leaves the output uncaptured.
int RunLine(const char* line) {
  std::strcpy(command_line, line);
  return ProcessCommand(RootRecord());
}

TEST(CommandChain, HoldsEveryEntryInItsOrder) {
  // An ASSERT, because the fixed indexes below, up to 130, are valid only with this length.
  ASSERT_EQ(CommandChainLength(), 131);
  const CommandEntry* chain = CommandChain();
  EXPECT_STREQ(chain[0].name, ".");
  EXPECT_STREQ(chain[13].name, "white");
  EXPECT_EQ(chain[13].match, CommandMatch::kExact);
  EXPECT_STREQ(chain[32].name, "end");
  EXPECT_STREQ(chain[79].name, "perf");
  EXPECT_STREQ(chain[80].name, "perft");
  EXPECT_EQ(chain[105].match, CommandMatch::kFenWord);
  // "white" stands in the chain twice. The exact entry at 13 takes the full word, while the prefix
  // entry near the end serves "whit"; a shorter "whi" goes to whisper.
  EXPECT_STREQ(chain[127].name, "white");
  EXPECT_EQ(chain[127].match, CommandMatch::kPrefix);
  EXPECT_STREQ(chain[130].name, "?");
}

TEST(CommandChain, TypedWordsSelectTheFirstMatchingEntry) {
  struct Case {
    const char* typed;
    const char* selected;
  };
  // The first entry that accepts the words wins, so a short form depends on the order of the chain
  // and moving an entry can change its meaning. Some entries demand more letters: "dept" and "ed"
  // select nothing, "depth" and "edi" do. Upper case does not match. "create" is recognised by the
  // second word, after a book's file name, yet "book create x" still selects book.
  const Case cases[] = {
      {"q", "quit"},          {"f", "flip"},        {"m", "move"},         {"a", "accepted"},
      {"an", "analyze"},      {"annotate", "annotate"}, {"annotatet", "annotatet"},
      {"e", "easy"},          {"h", "history"},     {"n", "name"},         {"s", "smpgroup"},
      {"w", "whisper"},       {"whi", "whisper"},   {"whit", "white"},     {"white", "white"},
      {"re", "reduce"},       {"res", "reset"},     {"rea", "read"},       {"reada", "reada"},
      {"per", "perspath"},   {"perf", "perf"},        {"perft 3", "perft"}, {"bo", "bogus"},       {"boo", "bookpath"},
      {"book", "book"},       {"bookw", "bookw"},   {"dept", ""},     {"depth", "depth"},
      {"st", "st"},           {"sd", "sd"},         {"t", "title"},        {"ed", ""},
      {"edi", "edit"},        {"E", ""},            {"ping 3", "ping"},    {"pin", ""},
      {"pi", ""},         {"pla", ""}, {"x", "xboard"},       {"winboard", "winboard"},
      {"mybook.bin create games.pgn 60", "create"}, {"book create x", "book"},
      {"hash=64M", "hash"},   {"end", "end"},       {"en", "end"},         {"?", "?"},
      {"annotateh", "annotateh"}, {"b", "batch"},   {"c", "channel"},      {"d", "display"},
      {"dr", "draw"},         {"fl", "flip"},       {"flag", "flag"},      {"hashp", "hashp"},
      {"winb", "winboard"},   {"l", "learn"},       {"lo", "load"},        {"log", "log"},
      {"o", "operator"},      {"u", "usage"},       {"i", "ics"},          {"in", "input"},
      {"g", "go"},            {"k", "kibitz"},
  };
  for (const Case& c : cases) EXPECT_EQ(Selected(c.typed), c.selected) << c.typed;
}

TEST(CommandChain, FenRuleNeedsFourSlashesInTheFirstWord) {
  static char words[kTokenSlots][kTokenSize];
  // "/" is left out of the separators here, so the position stays one word with its seven slashes.
  // The shorter "8/8/8" has two, and no entry takes it.
  int count = SplitTokens("8/8/8/8/8/8/8/8 w", words, " \t;=");
  const CommandEntry* entry = SelectCommandEntry(count, words);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->match, CommandMatch::kFenWord);
  count = SplitTokens("8/8/8 w", words, " \t;=");
  EXPECT_EQ(SelectCommandEntry(count, words), nullptr);
}

TEST(ProcessCommand, CommentsEmptyLinesAndUnknownWords) {
  InitTestEnvironment();
  EXPECT_EQ(RunLine(""), CommandDone);
  EXPECT_EQ(RunLine("   \t "), CommandDone);
  EXPECT_EQ(RunLine("# comment"), CommandDone);
  EXPECT_EQ(RunLine("   #indented"), CommandDone);
  // A move is not an error to the chain; it is reported as not a command, and so is an
  // abbreviation that is too short.
  EXPECT_EQ(RunLine("e4"), NotACommand);
  EXPECT_EQ(RunLine("ed"), NotACommand);
  // Four to six slashes split the line at "/", so the FEN rule never sees it.
  EXPECT_EQ(RunLine("4k3/8/8/8/4K3 w"), NotACommand);
}

TEST(ProcessCommand, BusyAndAbortAnswersWhileASearchRuns) {
  InitTestEnvironment();
  struct Case {
    const char* line;
    int thinking;
    int pondering;
    int result;
  };
  // Commands that would disturb the search are refused as busy, while "new" and "force" ask for it
  // to be stopped. Thinking and pondering both count as a running search, and neither answer
  // prints anything.
  const Case cases[] = {
      {"perft 1", 1, 0, CommandBusy},   {"perf", 0, 1, CommandBusy},
      {"setboard 8/8/8/8/8/8/8/8 w", 1, 0, CommandBusy},
      {"new", 1, 0, AbortSearch},       {"force", 0, 1, AbortSearch},
      {"hash 64M", 1, 0, CommandBusy},  {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", 1, 0, CommandBusy},
  };
  for (const Case& c : cases) {
    shared->thinking = c.thinking;
    shared->pondering = c.pondering;
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunLine(c.line), c.result) << c.line;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.line;
  }
  shared->thinking = 0;
  shared->pondering = 0;
  // The last row has Black to move, so White still being on move shows that the refused position
  // was not set up.
  EXPECT_EQ(game_wtm, 1);
}

TEST(ProcessCommand, SetboardRunsSaveposStarAsANestedLine) {
  InitTestEnvironment();
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunLine("setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1"), CommandDone);
  testing::internal::GetCapturedStdout();
  // The nested "savepos *" stores the position without the en passant field and the counters.
  EXPECT_STREQ(initial_position, "4k3/8/8/8/8/8/8/4K2R w K");
  // The nested call left its own words behind.
  EXPECT_EQ(token_count, 2);
  // The words are shared globals, so a command that runs a nested line can not read its own
  // arguments afterwards.
  EXPECT_STREQ(token_args[0], "savepos");
  EXPECT_STREQ(token_args[1], "*");
  EXPECT_EQ(shared->move_number, 1);
  // The stored position is emptied first, so that the board goes back to the ordinary start for
  // later tests.
  initial_position[0] = '\0';
  SetupStartPosition(RootRecord());
}

}  // namespace
