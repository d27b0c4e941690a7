#include "commands/info_commands.h"

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/file_ends.h"
#include "base/input.h"
#include "base/output.h"
#include "base/replaced_file.h"
#include "base/text_forms.h"
#include "book/book_settings.h"
#include "commands/command_text.h"
#include "commands/handlers.h"
#include "commands/processor.h"
#include "eval/pawn_hash.h"
#include "game/game_files.h"
#include "platform/files.h"
#include "records/globals.h"
#include "records/shared.h"
#include "search/trans_table.h"

namespace {

constexpr const char* kListNames[kOpponentListCount] = {"AK", "B", "C", "GM", "IM", "SP"};
constexpr int kHelpLineSize = 128;  // longer help lines are shown in pieces
constexpr int kLoadLineSize = 128;  // lines of a position file: at most 127 characters
constexpr int kLogLineSize = 128;   // the log is shown in pieces of at most 127 characters
constexpr long kMaxLogNumber = 999999;  // "game.999999" still fits a file name
constexpr long kLogLineCountLimit = 99999998;

struct OpponentSlot {
  bool used = false;
  std::string name;
};
std::array<std::array<OpponentSlot, kOpponentSlots>, kOpponentListCount> opponent_lists;
// Kept in step with the "SP" slots; removing a name leaves its paths.
std::array<std::string, kOpponentSlots> sp_book_files;
std::array<std::string, kOpponentSlots> sp_personality_files;

// The command files entered one from another since a line last came from
// standard input (or the start-up file began): one of them entered again
// would run itself, and its own "input" line, without end.
std::vector<FileIdentity> command_file_chain;

bool InCommandFileChain(const FileIdentity& identity) {
  for (const FileIdentity& entered : command_file_chain)
    if (entered.device == identity.device && entered.inode == identity.inode) return true;
  return false;
}

// Notes the file being read, which an "input" line is about to leave.
void NoteCurrentCommandFile() {
  FileIdentity current{};
  if (input_source != nullptr && input_source != stdin && IdentifyStream(input_source, &current))
    command_file_chain.push_back(current);
}

// Removes the newline and a carriage return before it.
void CutLineEnd(char* line) {
  size_t length = std::strcspn(line, "\n");
  line[length] = '\0';
  if (length > 0 && line[length - 1] == '\r') line[length - 1] = '\0';
}

void WaitForReturn() {
  PrintConsole("<return> for more...");
  FlushConsole();
  char discarded[kLineSize];
  NextInputLine(1, discarded);
}

// Moves `file` past the header line of the topic; false when none names it.
bool FindHelpTopic(FILE* file, const char* topic) {
  char line[kHelpLineSize];
  while (std::fgets(line, sizeof line, file) != nullptr)
    if (line[0] == '<' && std::strstr(line, topic) != nullptr) return true;
  return false;
}

void ShowHelpText(FILE* file) {
  char line[kHelpLineSize];
  int shown = 0;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    CutLineEnd(line);
    if (std::strcmp(line, "<end>") == 0) break;
    PrintConsole("%s\n", line);
    if (++shown == kHelpPageLines) {
      WaitForReturn();
      shown = 0;
    }
  }
  FlushConsole();
}

void PrintIncrement() {
  if (shared->clock_increment != 0)
    PrintMasked(DISPLAY_GENERAL, "increment %d seconds.\n", shared->clock_increment / 100);
}

void PrintTimeControl() {
  const int minutes = shared->control_time / 6000;
  const int seconds = (shared->control_time / 100) % 60;
  const int second_minutes = shared->second_control_time / 6000;
  const int second_seconds = (shared->second_control_time / 100) % 60;
  switch (shared->sudden_death) {
    case 0:
      PrintMasked(DISPLAY_GENERAL, "%d moves/%d minutes %d seconds primary time control\n", shared->control_moves,
                  minutes, seconds);
      PrintMasked(DISPLAY_GENERAL, "%d moves/%d minutes %d seconds secondary time control\n",
                  shared->second_control_moves, second_minutes, second_seconds);
      PrintIncrement();
      break;
    case 1:
      PrintMasked(DISPLAY_GENERAL, " game/%d minutes primary time control\n", minutes);
      PrintIncrement();
      break;
    case 2:
      PrintMasked(DISPLAY_GENERAL, "%d moves/%d minutes primary time control\n", shared->control_moves, minutes);
      PrintMasked(DISPLAY_GENERAL, "game/%d minutes secondary time control\n", second_minutes);
      PrintIncrement();
      break;
    default:
      break;
  }
}

int ListNumber(const char* word) {
  for (int i = 0; i < kOpponentListCount; i++)
    if (std::strcmp(word, kListNames[i]) == 0) return i;
  return -1;
}

void ShowList(int list) {
  PrintMasked(DISPLAY_GENERAL, "%s List:\n", kListNames[list]);
  for (int slot = 0; slot < kOpponentSlots; slot++) {
    const OpponentSlot& entry = opponent_lists[list][slot];
    if (!entry.used) continue;
    PrintMasked(DISPLAY_GENERAL, "%s", entry.name.c_str());
    if (list == kListSP) {
      if (!sp_book_files[slot].empty()) PrintMasked(DISPLAY_GENERAL, "  book=%s", sp_book_files[slot].c_str());
      if (!sp_personality_files[slot].empty())
        PrintMasked(DISPLAY_GENERAL, "  personality=%s", sp_personality_files[slot].c_str());
    }
    PrintMasked(DISPLAY_GENERAL, "\n");
  }
}

void RemoveName(int list, const char* name) {
  for (OpponentSlot& entry : opponent_lists[list]) {
    if (entry.used && entry.name == name) {
      entry.used = false;
      entry.name.clear();
      PrintMasked(DISPLAY_GENERAL, "%s removed from %s list.\n", name, kListNames[list]);
      return;
    }
  }
}

// Returns the slot the name went to, -1 when the list is full.
int AddName(int list, const char* name) {
  if (FindOpponent(list, name) >= 0)
    PrintMasked(DISPLAY_GENERAL, "Warning: %s is already in %s list.\n", name, kListNames[list]);
  for (int slot = 0; slot < kOpponentSlots; slot++) {
    OpponentSlot& entry = opponent_lists[list][slot];
    if (entry.used) continue;
    entry.used = true;
    entry.name = name;
    PrintMasked(DISPLAY_GENERAL, "%s added to %s list.\n", name, kListNames[list]);
    return slot;
  }
  PrintMasked(DISPLAY_GENERAL, "ERROR!  %s list is full at 128 entries\n", kListNames[list]);
  return -1;
}

// The path of a special player's book or personality file: `directory`/`word`,
// with `extension` unless the word already holds it. The file must open and
// the path must fit one command word, since "name" hands the personality on
// in a command line. Returns false, with the error printed, otherwise.
bool TakeSpecialPlayerFile(const char* directory, const char* word, const char* extension, const char* kind,
                           std::string& path) {
  path = std::string(directory) + "/" + word;
  if (std::strstr(word, extension) == nullptr) path += extension;
  FILE* file = path.size() < static_cast<size_t>(kTokenSize) ? std::fopen(path.c_str(), "r") : nullptr;
  if (file == nullptr) {
    PrintMasked(PRINT_ALWAYS, "ERROR  %s file %s can not be opened\n", kind, path.c_str());
    return false;
  }
  std::fclose(file);
  return true;
}

// The words after the list name, left to right: a "book" or "personality"
// word belongs to the "SP" name added before it in the same line.
void EditList(int list) {
  int added_sp_slot = -1;
  for (int i = 2; i < token_count; i++) {
    const char* word = token_args[i];
    const bool sp_word_allowed = list == kListSP && added_sp_slot >= 0;
    if (word[0] == '-') {
      RemoveName(list, word + 1);
    } else if (word[0] == '+') {
      int slot = AddName(list, word + 1);
      if (list == kListSP && slot >= 0) added_sp_slot = slot;
    } else if (std::strcmp(word, "clear") == 0) {
      for (OpponentSlot& entry : opponent_lists[list]) entry = OpponentSlot{};
    } else if (sp_word_allowed && std::strcmp(word, "book") == 0) {
      std::string path;
      if (!TakeSpecialPlayerFile(bookpath, token_args[i + 1], ".bin", "book", path)) return;
      sp_book_files[added_sp_slot] = path;
      i++;
    } else if (sp_word_allowed && std::strcmp(word, "personality") == 0) {
      std::string path;
      if (!TakeSpecialPlayerFile(perspath, token_args[i + 1], ".cpf", "personality", path)) return;
      sp_personality_files[added_sp_slot] = path;
      i++;
    } else {
      PrintConsole("error, name must be preceeded by +/- flag.\n");
    }
  }
}

// Reads the next line of a position file into command_line and splits it;
// false at the end of the file.
bool ReadPositionLine(FILE* file) {
  if (std::fgets(command_line, kLoadLineSize, file) == nullptr) return false;
  if (char* newline = std::strchr(command_line, '\n')) *newline = '\0';
  if (char* cr = std::strchr(command_line, '\r')) *cr = ' ';
  token_count = SplitTokens(command_line, token_args, " \t;\n");
  return true;
}

// The game's records so far, so that a new game-record file keeps them.
std::vector<std::string> GameRecords() {
  std::vector<std::string> records;
  const int count = 2 * shared->move_number - game_wtm - 1;
  for (int k = 0; k < count; k++) {
    char word[kGameRecordSize + 1];
    ReadGameRecord(k, word, sizeof word);
    records.emplace_back(word);
  }
  return records;
}

void StartNewLog() {
  const std::vector<std::string> records = GameRecords();
  if (!OpenNextGameFiles()) return;
  for (size_t k = 0; k < records.size(); k++) WriteGameRecord(static_cast<int>(k), records[k].c_str());
  std::fflush(history_file);
}

// Writes the last `count` lines of the current log to standard output, or to
// the file `out_name` when one is given.
void ShowLogTail(long count, const char* out_name) {
  FlushLog();
  FILE* log = log_filename[0] != '\0' ? std::fopen(log_filename, "r") : nullptr;
  if (log == nullptr) {
    PrintConsole("log file %s does not exist.\n", log_filename[0] != '\0' ? log_filename : "(none)");
    return;
  }
  FILE* out = stdout;
  ReplacedFile replacement;
  if (out_name != nullptr) {
    out = BeginReplacement(&replacement, out_name);
    if (out == nullptr) {
      PrintConsole("unable to open %s for write.\n", out_name);
      std::fclose(log);
      return;
    }
  }
  char line[kLogLineSize];
  long lines = 0;
  while (lines < kLogLineCountLimit && std::fgets(line, sizeof line, log) != nullptr) lines++;
  std::rewind(log);
  long skip = count > 0 ? lines - count : lines;
  for (long i = 0; i < lines && std::fgets(line, sizeof line, log) != nullptr; i++) {
    if (i < skip) continue;
    line[std::strcspn(line, "\n")] = '\0';
    if (out == stdout)
      PrintConsole("%s\n", line);
    else
      std::fprintf(out, "%s\n", line);
  }
  std::fclose(log);
  if (out != stdout) FinishReplacement(&replacement, out_name);
  FlushConsole();
}

}  // namespace

int FindOpponent(int list, const char* name) {
  for (int slot = 0; slot < kOpponentSlots; slot++) {
    const OpponentSlot& entry = opponent_lists[list][slot];
    if (entry.used && entry.name == name) return slot;
  }
  return -1;
}

const std::string& SpecialPlayerBook(int slot) { return sp_book_files[slot]; }
const std::string& SpecialPlayerPersonality(int slot) { return sp_personality_files[slot]; }

void ClearOpponentLists() {
  for (auto& list : opponent_lists)
    for (OpponentSlot& entry : list) entry = OpponentSlot{};
  for (std::string& path : sp_book_files) path.clear();
  for (std::string& path : sp_personality_files) path.clear();
}

void ForgetCommandFileChain() { command_file_chain.clear(); }

int HelpCommand(SearchRecord*) {
  FILE* file = OpenTextFileForReading(kHelpFileName);
  if (file == nullptr && helppath[0] != '\0') {
    const std::string beside = std::string(helppath) + "/" + kHelpFileName;
    file = OpenTextFileForReading(beside.c_str());
  }
  if (file == nullptr) {
    PrintConsole("ERROR.  Unable to open \"%s\" -- help unavailable\n", kHelpFileName);
    return CommandDone;
  }
  if (token_count >= 2 && !FindHelpTopic(file, token_args[1])) {
    PrintConsole("Sorry, no help available for \"%s\"\n", token_args[1]);
  } else {
    ShowHelpText(file);
  }
  std::fclose(file);
  FlushConsole();
  return CommandDone;
}

int InfoCommand(SearchRecord*) {
  PrintMasked(DISPLAY_GENERAL, "Tolvar version %s\n", version);
  PrintMasked(DISPLAY_GENERAL, "hash table memory =      %s bytes.\n",
              FormatSizeUnits(trans_bucket_count * sizeof(TransBucket), 1));
  PrintMasked(DISPLAY_GENERAL, "pawn hash table memory = %s bytes.\n", FormatSizeUnits(pawn_entries * kPawnEntryBytes, 1));
  PrintMasked(DISPLAY_GENERAL, "EGTB cache memory =      %s bytes.\n",
              FormatSizeUnits(static_cast<uint64_t>(egtb_cache_size), 1));
  PrintTimeControl();
  PrintMasked(DISPLAY_GENERAL, "frequency (freq)..............%4.2f\n", bookw_freq);
  PrintMasked(DISPLAY_GENERAL, "static evaluation (eval)......%4.2f\n", bookw_eval);
  PrintMasked(DISPLAY_GENERAL, "learning (learn)..............%4.2f\n", bookw_learn);
  return CommandDone;
}

int ListCommand(SearchRecord*) {
  const int list = token_count >= 2 ? ListNumber(token_args[1]) : -1;
  if (list < 0) {
    PrintConsole("usage:  list AK|B|C|GM|IM|P|SP +name1 -name2 etc\n");
    return CommandDone;
  }
  if (token_count == 2)
    ShowList(list);
  else
    EditList(list);
  return CommandDone;
}

namespace {

// The command files this program writes end in a known way: a position
// ("savepos": a "setboard" line, then "exit") in a whole line, the
// evaluation terms ("evaluation save": "evaluation" lines) in "exit". One
// that ends otherwise was cut short: a position or a value cut in the middle
// would be taken for another, and terms would be missing.
bool CommandFileCutShort(const char* name) {
  if (FileBeginsWith(name, "setboard ")) return !FileEndsWith(name, "\n") && !FileEndsWith(name, "exit");
  if (FileBeginsWith(name, "evaluation ")) return !FileEndsWith(name, "exit");
  return false;
}

}  // namespace

int InputCommand(SearchRecord*) {
  if (SearchInProgress()) return CommandBusy;
  token_count = SplitTokens(command_line, token_args, " \t=");
  if (FileNameCut()) return CommandDone;
  if (token_count < 2) {
    PrintConsole("usage:  input <filename>\n");
    return CommandDone;
  }
  if (!LineCameFromFile()) command_file_chain.clear();
  NoteCurrentCommandFile();
  FILE* file = OpenTextFileForReading(token_args[1]);
  FileIdentity identity{};
  const bool identified = file != nullptr && IdentifyStream(file, &identity);
  if (identified && InCommandFileChain(identity)) {
    // Refused, and the file that asked goes on.
    PrintMasked(PRINT_ALWAYS, "ERROR.  command file %s is already being read, not read again.\n", token_args[1]);
    std::fclose(file);
    return CommandDone;
  }
  // A command file that starts another is left for good: close it and drop
  // what was read of it.
  if (input_source != nullptr && input_source != stdin) {
    std::fclose(input_source);
    input_source = stdin;
    ClearInputBuffer();
  }
  if (file == nullptr) PrintConsole("file does not exist.\n");
  if (file != nullptr && CommandFileCutShort(token_args[1])) {
    PrintMasked(PRINT_ALWAYS, "ERROR.  %s is cut short (it does not end as written), not read.\n", token_args[1]);
    std::fclose(file);
    return CommandDone;
  }
  if (identified) command_file_chain.push_back(identity);
  SetInputSource(file);
  return CommandDone;
}

int LoadCommand(SearchRecord* root) {
  if (SearchInProgress()) return CommandBusy;
  token_count = SplitTokens(command_line, token_args, " \t=");
  if (FileNameCut()) return CommandDone;
  if (token_count < 3) {
    PrintConsole("usage:  input <filename> title\n");
    return CommandDone;
  }
  FILE* file = OpenTextFileForReading(token_args[1]);
  if (file == nullptr) {
    PrintConsole("file does not exist.\n");
    return CommandDone;
  }
  char title[kTokenSize];
  CopyBounded(title, sizeof title, token_args[2]);
  bool found = false;
  while (!found && ReadPositionLine(file))
    found = std::strcmp(token_args[0], "title") == 0 && std::strstr(command_line, title) != nullptr;
  while (found && ReadPositionLine(file)) {
    if (std::strcmp(token_args[0], "setboard") == 0) {
      ProcessCommand(root);
      break;
    }
  }
  std::fclose(file);
  return CommandDone;
}

int LogCommand(SearchRecord*) {
  if (token_count < 2) {
    PrintConsole("usage:  log on|off|n [filename]\n");
    return CommandDone;
  }
  const char* word = token_args[1];
  if (std::strcmp(word, "on") == 0) {
    if (SearchInProgress()) return CommandBusy;
    StartNewLog();
  } else if (std::strcmp(word, "off") == 0) {
    if (SearchInProgress()) return CommandBusy;
    // Logging stops and the log last opened goes: its name is kept, so the
    // show form can say it is gone.
    const bool was_open = log_file != nullptr;
    CloseLog();
    if (was_open) std::remove(log_filename);
  } else if (word[0] >= '0' && word[0] <= '9') {
    // Bounded, so the numbers that follow it stay in range and in the names.
    const long number = std::strtol(word, nullptr, 10);
    if (number > kMaxLogNumber) {
      PrintConsole("usage:  log on|off|n [filename]\n");
      return CommandDone;
    }
    if (log_number == 0) log_number = static_cast<int>(number);
  } else {
    ShowLogTail(std::strtol(word, nullptr, 10), token_count >= 3 ? token_args[2] : nullptr);
  }
  return CommandDone;
}

int EchoCommand(SearchRecord*) { return CommandDone; }
