#include "commands/settings_commands.h"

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
#include "commands/command_text.h"
#include "commands/handlers.h"
#include "commands/processor.h"
#include "eval/term_edit.h"
#include "eval/terms.h"
#include "records/globals.h"
#include "records/shared.h"
#include "search/settings.h"

int32_t loading_personality = 0;

namespace {

constexpr int kMaxTermValue = 9999;

// Term changes, a loaded personality and "skill" rewrite tables and settings
// that the search threads read at every node, so none runs during a search:
// the command answers busy (a ponder search then stops and the line runs
// again once it has ended).
// The full names of the personality files being loaded, outermost first: a
// file that would load itself again, directly or through others, is refused.
std::vector<std::string> personalities_loading;

bool Contains(const char* text, const char* part) { return std::strstr(text, part) != nullptr; }

// The values of a row in the order its text shows them (rank 8 first for a board).
int32_t ListedValue(const EvalTerm& term, int i) {
  return term.size < 0 ? term.values[(7 - i / 8) * 8 + i % 8] : term.values[i];
}

bool RowHasValues(int row) { return eval_terms[row].name != nullptr && eval_terms[row].values != nullptr; }

// One "evaluation" line of a row, without its end.
void WriteTermLine(FILE* file, int row) {
  const EvalTerm& term = eval_terms[row];
  if (term.size == 0) {
    std::fprintf(file, "evaluation %3d %7d", row, term.values[0]);
    return;
  }
  std::fprintf(file, "evaluation %3d ", row);
  const int count = TermValueCount(row);
  for (int i = 0; i < count; i++) std::fprintf(file, "%d ", ListedValue(term, i));
}

std::string PersonalityFileName(const char* name) {
  if (Contains(name, "/")) return name;
  return std::string(perspath) + "/" + name;
}

// How the first line of every personality file this program writes begins.
constexpr const char* kPersonalityHeaderStart = "# Tolvar v";

void WritePersonality(FILE* file) {
  std::fprintf(file, "%s%s personality file\n", kPersonalityHeaderStart, version);
  std::fprintf(file, "skill                 %3d\n", static_cast<int>(skill));
  std::fprintf(file, "extension/onerep      %4.2f\n", extension_onerep / 4.0);
  std::fprintf(file, "extension/check       %4.2f\n", extension_check / 4.0);
  std::fprintf(file, "extension/mate        %4.2f\n", extension_mate / 4.0);
  std::fprintf(file, "selective             %d %d\n", null_min / 4 - 1, null_max / 4 - 1);
  for (int row = 0; row < kEvalTermRows; row++) {
    if (!RowHasValues(row)) continue;
    WriteTermLine(file, row);
    std::fprintf(file, "  -> %s\n", eval_terms[row].name);
  }
}

void SavePersonality(const char* name) {
  std::string file_name = PersonalityFileName(name);
  if (!Contains(name, ".cpf")) file_name += ".cpf";
  ReplacedFile replacement;
  FILE* file = BeginReplacement(&replacement, file_name.c_str());
  if (file == nullptr) {
    PrintConsole("ERROR.  Unable to open personality file %s for writing\n", name);
    return;
  }
  PrintConsole("saving personality to file \"%s\"\n", file_name.c_str());
  WritePersonality(file);
  FinishReplacement(&replacement, file_name.c_str());
}

void RunPersonalityLines(SearchRecord* root, FILE* file) {
  while (std::fgets(command_line, kLineSize, file) != nullptr) {
    PreparePersonalityLine(command_line);
    ProcessCommand(root);
  }
}

void LoadPersonality(SearchRecord* root, const char* name) {
  const std::string file_name = PersonalityFileName(name);
  PrintMasked(DISPLAY_GENERAL, "Loading personality file %s\n", file_name.c_str());
  for (const std::string& loading : personalities_loading) {
    if (loading == file_name) {
      PrintMasked(PRINT_ALWAYS, "ERROR.  personality file %s loads itself, not loaded again.\n",
                  file_name.c_str());
      return;
    }
  }
  FILE* file = std::fopen(file_name.c_str(), "r");
  if (file == nullptr) return;
  // "personality save" ends every line, the last one too: a file it wrote
  // whose last line is unfinished was cut short, and its last value may be
  // cut to another number. None of it is taken.
  if (FileBeginsWith(file_name.c_str(), kPersonalityHeaderStart) && !FileEndsWith(file_name.c_str(), "\n")) {
    PrintMasked(PRINT_ALWAYS, "ERROR.  personality file %s is cut short (its last line is unfinished), not loaded.\n",
                file_name.c_str());
    std::fclose(file);
    return;
  }
  personalities_loading.push_back(file_name);
  loading_personality = 1;
  RunPersonalityLines(root, file);
  loading_personality = 0;
  personalities_loading.pop_back();
  std::fclose(file);
}

void ListTerms() {
  for (int row = 0; row < kEvalTermRows; row++) {
    const EvalTerm& term = eval_terms[row];
    if (term.name == nullptr) continue;
    if (term.values == nullptr) {
      PrintConsole("------------%s\n", term.name);
    } else if (term.size == 0) {
      PrintConsole("%3d  %s %7d\n", row, term.name, term.values[0]);
    } else {
      PrintConsole("%3d  %s\n", row, term.name);
      PrintTermValues(term.values, term.size);
    }
  }
  PrintConsole("\n");
}

void SaveTerms(const char* name) {
  const std::string file_name = std::string(name) + ".cpf";
  ReplacedFile replacement;
  FILE* file = BeginReplacement(&replacement, file_name.c_str());
  if (file == nullptr) {
    PrintConsole("ERROR.  Unable to open %s for writing\n", name);
    return;
  }
  PrintConsole("saving to file \"%s\"\n", file_name.c_str());
  for (int row = 0; row < kEvalTermRows; row++) {
    if (!RowHasValues(row)) continue;
    WriteTermLine(file, row);
    std::fprintf(file, "\n");
  }
  std::fprintf(file, "exit");
  FinishReplacement(&replacement, file_name.c_str());
}

// "evaluation <n> <values>": the words from the third on are the values.
void ChangeTerm(int row) {
  const EvalTerm& term = eval_terms[row];
  const int given = token_count - 2;
  const int needed = TermValueCount(row);
  if (given == 0) {
    PrintConsole("usage:  evaluation <n> <value(s)>\n");
    return;
  }
  std::vector<int32_t> values(static_cast<size_t>(given));
  for (int i = 0; i < given; i++) {
    // Ten times the largest value the table starts with leaves room to tune
    // while every sum the evaluation makes of the terms stays in 32 bits.
    const long value = std::strtol(token_args[i + 2], nullptr, 10);
    if (value < -kMaxTermValue || value > kMaxTermValue) {
      PrintConsole("ERROR, evaluation values must be between %d and %d.\n", -kMaxTermValue, kMaxTermValue);
      return;
    }
    values[static_cast<size_t>(i)] = static_cast<int32_t>(value);
  }
  if (term.size == 0) {
    if (given >= 2) {
      PrintConsole("this eval term requires exactly 1 value.\n");
      return;
    }
    if (!loading_personality)
      PrintMasked(DISPLAY_GENERAL, "%s old:%d  new:%d\n", term.name, term.values[0], values[0]);
    SetTermValues(row, values.data(), 1);
    return;
  }
  if (given != needed) {
    PrintConsole("this eval term (%s [%d]) requires exactly %d values.\n", term.name, row, needed);
    return;
  }
  if (!loading_personality) {
    PrintConsole("%2d  %s\n", row, term.name);
    PrintConsole("old:\n");
    PrintTermValues(term.values, term.size);
  }
  SetTermValues(row, values.data(), given);
  if (!loading_personality) {
    PrintConsole("new:\n");
    PrintTermValues(term.values, term.size);
  }
}

// Which path setting the first word names in full; null for an abbreviation.
char* NamedPath(const char* word, bool* is_perspath) {
  *is_perspath = false;
  if (Contains(word, "bookpath")) return bookpath;
  if (Contains(word, "perspath")) {
    *is_perspath = true;
    return perspath;
  }
  if (Contains(word, "logpath")) return logpath;
  if (Contains(word, "tbpath")) return tbpath;
  return nullptr;
}

}  // namespace

void PreparePersonalityLine(char* line) {
  if (char* newline = std::strchr(line, '\n')) *newline = '\0';
  if (char* arrow = std::strstr(line, "->")) *arrow = '\0';
  if (char* cr = std::strchr(line, '\r')) *cr = ' ';
}

int PersonalityCommand(SearchRecord* root) {
  token_count = SplitTokens(command_line, token_args, " \t;=");
  const bool save = std::strcmp(token_args[1], "save") == 0;
  const bool load = std::strcmp(token_args[1], "load") == 0;
  if (!save && !load) return CommandDone;
  if (token_count < 3) {
    PrintConsole("usage:  personality load|save <filename>\n");
    return CommandDone;
  }
  char name[kTokenSize];
  CopyBounded(name, sizeof name, token_args[2]);
  if (save) {
    SavePersonality(name);
    return CommandDone;
  }
  if (SearchInProgress()) return CommandBusy;
  LoadPersonality(root, name);
  return CommandDone;
}

int EvaluationCommand(SearchRecord*) {
  // A file name to save to may hold "/".
  if (std::strcmp(token_args[1], "save") == 0) {
    token_count = SplitTokens(command_line, token_args, " \t;=");
    if (FileNameCut()) return CommandDone;
  }
  if (token_count == 2 && std::strcmp(token_args[1], "list") == 0) {
    ListTerms();
    return CommandDone;
  }
  if (token_count == 3 && std::strcmp(token_args[1], "save") == 0) {
    SaveTerms(token_args[2]);
    return CommandDone;
  }
  const int row = std::atoi(token_args[1]);
  if (row < 0 || row >= kEvalTermRows || !RowHasValues(row)) {
    PrintMasked(PRINT_ALWAYS, "ERROR.  evaluation term %d is not defined\n", row);
    return CommandDone;
  }
  if (SearchInProgress()) return CommandBusy;
  ChangeTerm(row);
  return CommandDone;
}

int SkillCommand(SearchRecord*) {
  if (token_count < 2) {
    PrintConsole("usage:  skill <1-100>\n");
    return CommandDone;
  }
  if (SearchInProgress()) return CommandBusy;
  if (skill != 100) {
    PrintConsole("ERROR:  skill can only be changed one time in a game\n");
    return CommandDone;
  }
  int level = std::atoi(token_args[1]);
  if (level < 1 || level > 100) {
    PrintConsole("ERROR: skill range is 1-100 only\n");
    level = 100;
  }
  skill = level;
  PrintMasked(DISPLAY_GENERAL, "skill level set to %d%%\n", level);
  for (Relaxed<int32_t>* setting : {&null_min, &null_max, &extension_mate, &extension_check, &extension_onerep, &reduce_value})
    *setting = *setting * level / 100;
  return CommandDone;
}

int DrawscoreCommand(SearchRecord*) {
  if (token_count > 2) {
    PrintConsole("usage:  drawscore <n>\n");
    return CommandDone;
  }
  if (token_count == 2) drawscore = std::atoi(token_args[1]);
  PrintConsole("draw score set to %7.2f pawns.\n", drawscore / 100.0);
  return CommandDone;
}

int PathCommand(SearchRecord*) {
  const char* typed = token_args[0];
  if ((MatchCommandPrefix("logpath", typed) || MatchCommandPrefix("bookpath", typed)) && log_file != nullptr)
    PrintMasked(PRINT_ALWAYS, "ERROR -- this must be used on command line only\n");
  token_count = SplitTokens(command_line, token_args, " \t=");
  // A cut path would name another directory.
  if (FileNameCut()) return CommandDone;
  if (token_count < 2) {
    PrintConsole("usage:  bookpath|perspath|logpath|tbpath <path>\n");
    return CommandDone;
  }
  bool is_perspath = false;
  char* setting = NamedPath(token_args[0], &is_perspath);
  char* path = token_args[1];
  if (std::strchr(path, '(') == nullptr) {
    if (setting != nullptr) CopyBounded(setting, kPathSize, path);
    return CommandDone;
  }
  char* close = std::strchr(path, ')');
  if (close == nullptr) {
    PrintMasked(PRINT_ALWAYS, "ERROR multiple paths must be enclosed in ( and )\n");
    return CommandDone;
  }
  *close = '\0';
  if (setting != nullptr && !is_perspath) CopyBounded(setting, kPathSize, path + 1);
  return CommandDone;
}
