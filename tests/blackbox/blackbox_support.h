// Running the real tolvar binary for black-box tests: a fresh temporary
// directory as the working directory, chosen environment variables and
// command-line words, standard input fed through a pipe, and standard output,
// the exit code and the files left behind for the test to read.
#pragma once

#include <sys/types.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

struct TolvarRun {
  std::string output;  // standard output (standard error kept apart)
  std::string errors;
  int exit_code = -1;
};

class BlackBoxDir {
 public:
  BlackBoxDir();
  ~BlackBoxDir();
  BlackBoxDir(const BlackBoxDir&) = delete;
  BlackBoxDir& operator=(const BlackBoxDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& text) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

  // Runs the binary here with `input` piped to it. The environment holds only
  // PATH, HOME and the given variables, so no outside setting leaks in.
  TolvarRun Run(const std::string& input, const std::vector<std::string>& words = {},
                const std::vector<std::pair<std::string, std::string>>& environment = {}) const;
  // The same with another working directory (this one still holds the
  // transcript files), such as one that cannot be written.
  TolvarRun RunIn(const std::string& working_directory, const std::string& input,
                  const std::vector<std::string>& words = {},
                  const std::vector<std::pair<std::string, std::string>>& environment = {}) const;

  // As Run, but standard input is a terminal (a pseudo-terminal that the
  // system's "script" program feeds with `input`), so the engine notices
  // lines that arrive while it searches at the console.
  TolvarRun RunAtTerminal(const std::string& input) const;

  // From now on runs the engine with rights that obey file modes: this
  // user's own when they do, else (root) without the override of file
  // modes, dropped through setpriv. False when neither can be had: a test of
  // write-protected files must then be skipped.
  bool ObeyFileModes();

 private:
  TolvarRun RunCommand(const std::string& working_directory, const std::string& input, const std::string& engine,
                       bool terminal) const;
  std::string path_;
  std::string rights_;  // the command that runs the engine with them, or ""
};

// The engine in GUI mode ("TOLVAR_XBOARD" set) running in a temporary
// directory with pipes on both ends, driven one write at a time as a
// graphical interface drives it (or, with `gui` false, at the console over a
// pipe, as a script drives it). The destructor sends "quit", closes the
// pipes and kills an engine that has not ended after a few seconds.
class EngineSession {
 public:
  explicit EngineSession(const BlackBoxDir& dir, bool gui = true);
  ~EngineSession();
  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;

  // One write: every line in it can arrive in one read.
  void Send(const std::string& lines);

  // Waits until `pattern` matches the output after the cursor, moves the
  // cursor past the match and returns it; fails the test on a timeout.
  std::smatch WaitFor(const std::string& pattern, int seconds = 30);

  // The output up to the end of the last match.
  std::string Matched() const { return text_.substr(0, cursor_); }

  // Everything the engine wrote so far.
  const std::string& Text();

  // Closes the engine's standard input (and, with `and_output`, the reading
  // end of its standard output), as a GUI that has gone away leaves it.
  void CloseInput(bool and_output);

  // Sends the signal to the engine process.
  void Signal(int signal_number);

  // Waits up to `seconds` for the engine to end; its exit status as
  // waitpid gives it, or -1 when it is still running.
  int WaitForExit(int seconds);

 private:
  void Drain(int milliseconds);

  pid_t child_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool ended_ = false;
  std::string text_;
  std::string searched_;  // the matches refer into it
  size_t cursor_ = 0;
};

// Count of non-overlapping occurrences of `needle` in `text`.
int CountOccurrences(const std::string& text, const std::string& needle);

// ---- Thread discovery lines (added with the parallel search) ----
// The output without the NUMA discovery block that the first page
// allocation prints at start-up ("\nInitializing multiple threads.\n" and
// the layout lines after it), which depends on the machine.
std::string WithoutThreadDiscovery(const std::string& output);

// The chess.js package directory: where TOLVAR_CHESSJS_MODULES points,
// beside the project (the match tool's), or installed for the tests by
// .ci/run; empty when there is none.
std::string ChessJsDirectory();
