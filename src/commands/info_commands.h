// Help, information and command files: the help pager over "tolvar.hlp",
// the settings summary, the opponent lists that "name" consults, command
// files ("input"), titled positions ("load") and the log file commands.
// This header offers the opponent lists to the chess-server commands, and
// the start of a new chain of command files to the start-up file's reader.
#pragma once

#include <string>

// The lists, in their fixed order.
enum OpponentList : int { kListAK = 0, kListB, kListC, kListGM, kListIM, kListSP, kOpponentListCount };
constexpr int kOpponentSlots = 128;

// Slot of the first name in `list` that equals `name` exactly, -1 when none.
int FindOpponent(int list, const char* name);
// The book and personality file paths kept with a slot of the "SP" list;
// empty when the slot has none.
const std::string& SpecialPlayerBook(int slot);
const std::string& SpecialPlayerPersonality(int slot);
// Empties every list and forgets the "SP" paths.
void ClearOpponentLists();

// The help file, read in the current working directory.
constexpr const char* kHelpFileName = "tolvar.hlp";
// Lines the pager shows before it waits for <return>.
constexpr int kHelpPageLines = 23;

// Forgets the command files that "input" entered one from another, as a new
// source of lines (the start-up file) begins.
void ForgetCommandFileChain();
