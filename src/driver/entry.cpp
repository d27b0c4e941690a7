#include "driver/entry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/input.h"
#include "base/output.h"
#include "base/record_setup.h"
#include "base/text_forms.h"
#include "commands/info_commands.h"
#include "commands/processor.h"
#include "driver/game_loop.h"
#include "driver/startup.h"
#include "game/game_files.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "records/globals.h"
#include "records/shared.h"

namespace {

// Copies an environment path into its buffer; a value that does not fit is
// refused, since a cut path would name another directory.
void TakePathVariable(const char* name, const char* value, char* path) {
  if (value == nullptr) return;
  if (std::strlen(value) >= static_cast<size_t>(kPathSize)) {
    PrintConsole("ERROR.  %s is longer than %d characters, ignored.\n", name, kPathSize - 1);
    FlushConsole();
    return;
  }
  CopyBounded(path, kPathSize, value);
}

void RefreshPositionCopy() { position_copy = RootRecord()->pos; }

// Runs one command-line word as a command line.
void RunWord(const char* word) {
  if (std::strlen(word) >= static_cast<size_t>(kLineSize)) {
    PrintConsole("ERROR.  command-line word longer than %d characters ignored.\n", kLineSize - 1);
    FlushConsole();
    return;
  }
  CopyBounded(command_line, kLineSize, word);
  if (ProcessCommand(RootRecord()) == NotACommand) {
    PrintConsole("ERROR \"%s\" is unknown command-line option\n", word);
    FlushConsole();
  }
}

// Runs the lines of "<rcpath>/tolvar.rc" that belong to the pass: those with
// "path" in pass 1, all others in pass 2. Stops at the end of the file or
// when a command ("exit") has made standard input the input stream again.
void RunStartupFile(bool first_pass) {
  char name[kFileNameSize];
  std::snprintf(name, sizeof name, "%s/tolvar.rc", rcpath);
  FILE* file = OpenTextFileForReading(name);
  if (file == nullptr) return;
  ForgetCommandFileChain();
  SetInputSource(file);
  while (NextInputLine(1, command_line) == 1) {
    bool has_path = std::strstr(command_line, "path") != nullptr;
    if (has_path == first_pass) {
      char line[kLineSize];
      CopyBounded(line, kLineSize, command_line);
      if (ProcessCommand(RootRecord()) == NotACommand) {
        PrintConsole("ERROR \"%s\" is unknown rc-file option\n", line);
        FlushConsole();
      }
    }
    if (input_source == stdin) break;
  }
}

// A path setting typed as two words ("logpath DIR"), the form the help
// shows, is one command; "logpath=DIR" already is one word.
bool TakesPathWord(int argc, char** argv, int i) {
  if (i + 1 >= argc) return false;
  for (const char* name : {"logpath", "bookpath", "perspath", "tbpath"})
    if (std::strcmp(argv[i], name) == 0) return true;
  return false;
}

}  // namespace

bool RunsInFirstPass(const char* word) {
  return std::strstr(word, "path") != nullptr || std::strstr(word, "log") != nullptr;
}

bool RunsInSecondPass(const char* word) {
  return std::strcmp(word, "c") != 0 && std::strstr(word, "path") == nullptr;
}

void RunProgram(int argc, char** argv) {
  IgnoreBrokenPipeSignal();
  InstallTerminationHandlers();
  const char* book_variable = std::getenv("TOLVAR_BOOK_PATH");
  RoutePlatformMessages();
  CreateSharedRecord();
  TakePathVariable("TOLVAR_BOOK_PATH", book_variable, bookpath);
  TakePathVariable("TOLVAR_LOG_PATH", std::getenv("TOLVAR_LOG_PATH"), logpath);
  TakePathVariable("TOLVAR_TB_PATH", std::getenv("TOLVAR_TB_PATH"), tbpath);
  TakePathVariable("TOLVAR_RC_PATH", std::getenv("TOLVAR_RC_PATH"), rcpath);
  TakePathVariable("TOLVAR_HELP_PATH", std::getenv("TOLVAR_HELP_PATH"), helppath);
  // Help works from any directory: the build puts tolvar.hlp beside the program.
  if (helppath[0] == '\0' && !ExecutableDirectory(helppath, kPathSize)) helppath[0] = '\0';
  // The GUI waits for this before its time-out.
  if (std::getenv("TOLVAR_XBOARD") != nullptr || (argc > 1 && std::strcmp(argv[1], "xboard") == 0))
    PrintMasked(PRINT_ALWAYS, "feature done=0\n");
  CreateRootRecord();
  SetInputSource(stdin);

  for (int i = 1; i < argc; i++) {
    if (TakesPathWord(argc, argv, i)) {
      RunWord((std::string(argv[i]) + " " + argv[i + 1]).c_str());
      i++;
      continue;
    }
    if (!RunsInFirstPass(argv[i])) continue;
    RunWord(argv[i]);
    RefreshPositionCopy();
  }
  RunStartupFile(true);

  StartupInitialize();

  for (int i = 1; i < argc; i++) {
    if (TakesPathWord(argc, argv, i)) {
      i++;
      continue;
    }
    if (RunsInSecondPass(argv[i])) RunWord(argv[i]);
  }
  RefreshPositionCopy();
  game_has_moves = 0;
  RunStartupFile(false);
  SetInputSource(stdin);

  int cpus = shared->max_threads > 0 ? static_cast<int>(shared->max_threads) : 1;
  PrintMasked(DISPLAY_GENERAL, "\nTolvar v%s (%d cpus)\n\n", version, cpus);
  if (ics_mode) {
    PrintConsole("*whisper Hello from Tolvar v%s! (%d cpus)\n", version, cpus);
    FlushConsole();
  }
  ResetForNewGame(1);

  if (FILE* personality = std::fopen("tolvar.cpf", "r")) {
    std::fclose(personality);
    PrintMasked(PRINT_ALWAYS, "using default personality file \"tolvar.cpf\"\n");
    std::strcpy(command_line, "personality load tolvar.cpf");
    ProcessCommand(RootRecord());
  }
  RunGameLoop();
}
