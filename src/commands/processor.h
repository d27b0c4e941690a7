// The command processor: every line that may be a command goes through
// ProcessCommand, which splits it into words, handles comments and shell
// lines, and walks one fixed chain of command entries in order; the first
// entry the first word selects runs. Its result tells the caller what to do
// next (records/shared.h: CommandDone, NotACommand, CommandBusy, AbortSearch,
// StartThinking).
#pragma once

#include <cstdint>

#include "base/input.h"
#include "control/input_hook.h"  // ProcessCommand

struct SearchRecord;

using CommandHandler = int (*)(SearchRecord* root);

enum class CommandMatch : uint8_t {
  kPrefix,      // the word is the name or a leading part of it
  kExact,       // the word is the name
  kPrefixNotEd, // as kPrefix, but the word "ed" never selects it
  kCreateWord,  // any line whose second word is exactly "create"
  kFenWord,     // a first word holding four or more "/": a bare FEN line
};

enum class BusyRule : uint8_t {
  kRuns,   // runs while a search runs (or its handler decides itself)
  kBusy,   // answers CommandBusy while thinking or pondering
  kAbort,  // answers AbortSearch while thinking or pondering
};

struct CommandEntry {
  const char* name;
  CommandMatch match;
  BusyRule busy;
  CommandHandler handler;
};


// The chain entry that the words select, or null when none does.
const CommandEntry* SelectCommandEntry(int word_count, const char (*words)[kTokenSize]);

// The entry that `line` would run, split as ProcessCommand splits it; null
// for an empty, comment or shell line and for a line that is no command.
const CommandEntry* CommandEntryForLine(const char* line);

// The whole chain, in order, and its length.
const CommandEntry* CommandChain();
int CommandChainLength();
