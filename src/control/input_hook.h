// The one call that lower layers and the tools make into the command
// processor: running the line in command_line (base/input.h) as a command.
// The search's input handling uses it for input that arrives while thinking,
// the evaluation test for the mirror commands. Defined by the command
// processor (commands/processor.cpp), which includes this header.
#pragma once

struct SearchRecord;

// Runs the line in command_line on the root record and returns its result
// (records/shared.h: CommandDone, NotACommand, CommandBusy, AbortSearch,
// StartThinking).
int ProcessCommand(SearchRecord* root);
