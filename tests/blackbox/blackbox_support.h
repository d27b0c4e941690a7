// Running the real tolvar binary for black-box tests: a fresh temporary
// directory as the working directory, chosen environment variables and
// command-line words, standard input fed through a pipe, and standard output,
// the exit code and the files left behind for the test to read.
#pragma once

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
  // As Run, but standard input is a terminal (a pseudo-terminal that the
  // system's "script" program feeds with `input`), so the engine notices
  // lines that arrive while it searches at the console.
  TolvarRun RunAtTerminal(const std::string& input) const;

 private:
  TolvarRun RunCommand(const std::string& input, const std::string& engine, bool terminal) const;
  std::string path_;
};

// Count of non-overlapping occurrences of `needle` in `text`.
int CountOccurrences(const std::string& text, const std::string& needle);

// ---- Thread discovery lines (added with the parallel search) ----
// The output without the NUMA discovery block that the first page
// allocation prints at start-up ("\nInitializing multiple threads.\n" and
// the layout lines after it), which depends on the machine.
std::string WithoutThreadDiscovery(const std::string& output);
