/*
 * Runs the engine for the tests in two ways: one-shot runs go through the shell and come back with
 * output, errors and exit code, while a session forks the engine and talks to it over pipes that
 * stay open. One-shot runs meet in RunCommand, which passes input and results through hidden files
 * in the temporary directory. A session gathers output in text_ through Drain, and WaitFor
 * searches it from cursor_ on, so waits must follow the order in which the output is expected.
 * WaitForExit reaps the child and sets ended_, which tells the destructor whether anything is left
 * to stop.
 */
#include "blackbox_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Single-quotes a text for the shell.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote in the text closes them, adds an
  // escaped quote and opens them again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The engine's command line: the environment holds only PATH, HOME, the
// sanitizer settings and the given variables.
std::string EngineCommand(const std::vector<std::string>& words,
                          const std::vector<std::pair<std::string, std::string>>& environment) {
  std::string engine = "env -i";
  for (const char* keep : {"PATH", "HOME"})
    if (const char* value = std::getenv(keep)) engine.append(" ").append(keep).append("=").append(Quote(value));
  for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
    if (const char* options = std::getenv(keep)) engine.append(" ").append(keep).append("=").append(Quote(options));
  // These come after the kept variables, and env lets the later of two assignments win, so a test
  // can replace even PATH. Only the value is quoted; the name must be a plain variable name.
  for (const auto& [name, value] : environment) engine.append(" ").append(name).append("=").append(Quote(value));
  engine.append(" ").append(Quote(TOLVAR_BINARY));
  for (const std::string& word : words) engine.append(" ").append(Quote(word));
  return engine;
}

}  // namespace

BlackBoxDir::BlackBoxDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (;;) {
    fs::path candidate = fs::temp_directory_path() / ("tolvar-bb-" + std::to_string(random()));
    std::error_code error;
    // True only when this call made the directory, so a name that is already taken leads to
    // another draw and two tests never share a directory.
    if (fs::create_directory(candidate, error)) {
      path_ = candidate.string();
      return;
    }
  }
}

BlackBoxDir::~BlackBoxDir() {
  std::error_code error;
  // The form with an error code does not throw on a failed removal, which matters in a destructor.
  fs::remove_all(path_, error);
}

void BlackBoxDir::Write(const std::string& name, const std::string& text) const {
  // The stream is a temporary, closed at the end of the statement, so the text is in the file
  // before a following command reads it.
  std::ofstream(File(name), std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty text; Exists tells the two cases apart.
std::string BlackBoxDir::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool BlackBoxDir::Exists(const std::string& name) const { return fs::exists(File(name)); }

TolvarRun BlackBoxDir::Run(const std::string& input, const std::vector<std::string>& words,
                           const std::vector<std::pair<std::string, std::string>>& environment) const {
  return RunIn(path_, input, words, environment);
}

TolvarRun BlackBoxDir::RunIn(const std::string& working_directory, const std::string& input,
                             const std::vector<std::string>& words,
                             const std::vector<std::pair<std::string, std::string>>& environment) const {
  return RunCommand(working_directory, input, EngineCommand(words, environment), false);
}

TolvarRun BlackBoxDir::RunAtTerminal(const std::string& input) const {
  return RunCommand(path_, input, EngineCommand({}, {}), true);
}

TolvarRun BlackBoxDir::RunCommand(const std::string& working_directory, const std::string& input,
                                  const std::string& engine, bool terminal) const {
  // Going through a file, the input needs no shell quoting, whatever bytes it holds.
  Write(".stdin", input);
  // The transcript files stay here whatever the working directory is.
  const std::string results = " > " + Quote(File(".stdout")) + " 2> " + Quote(File(".stderr")) + "; echo $? > " +
                              Quote(File(".rc"));
  // A hung engine fails its test instead of stalling the whole suite.
  std::string command = "cd " + Quote(working_directory) + " && ";
  if (terminal) {
    // "script" runs the engine on a new terminal and types its own input
    // into it; what the terminal shows (the typed echo) is thrown away.
    command += "timeout -k 5 180 script -qec " + Quote(engine + results) + " /dev/null < " + Quote(File(".stdin")) +
               " > /dev/null";
  } else {
    // A pipeline's status is that of its last command, so .rc gets the engine's own exit code, or
    // 124 when timeout had to stop it with its first signal. The rights_ prefix stands before the
    // engine's env command, so cat and timeout keep the user's rights.
    command += "cat " + Quote(File(".stdin")) + " | timeout -k 5 180 " + rights_ + engine + results;
  }
  std::system(command.c_str());
  TolvarRun run;
  run.output = Read(".stdout");
  run.errors = Read(".stderr");
  run.exit_code = std::atoi(Read(".rc").c_str());
  // The transcripts go once they are read, so a test that lists the directory finds only its own
  // files and the engine's.
  fs::remove(File(".stdin"));
  fs::remove(File(".stdout"));
  fs::remove(File(".stderr"));
  fs::remove(File(".rc"));
  return run;
}

bool BlackBoxDir::ObeyFileModes() {
  const std::string probe = File(".probe");
  Write(".probe", "");
  fs::permissions(probe, fs::perms::owner_read);
  bool obeyed = false;
  // Opening a read-only file for update succeeds only for a user who overrides file modes, such as
  // root; for others the modes already hold and rights_ stays empty.
  if (FILE* file = std::fopen(probe.c_str(), "r+")) {
    std::fclose(file);
    const std::string dropped = "setpriv --inh-caps=-dac_override,-dac_read_search "
                                "--bounding-set=-dac_override,-dac_read_search ";
    // setpriv must work at all, and then the probe refuse to be written.
    const std::string works = dropped + "true 2> /dev/null";
    // The word after the script becomes $0 inside it, which spares quoting the path twice. Opening
    // for append asks for write permission without changing the file.
    const std::string refused = dropped + "sh -c 'exec 3>>\"$0\"' " + Quote(probe) + " 2> /dev/null";
    // Without setpriv the second command fails too, which alone would pass for a refused write.
    if (std::system(works.c_str()) == 0 && std::system(refused.c_str()) != 0) {
      rights_ = dropped;
      obeyed = true;
    }
  } else {
    obeyed = true;
  }
  fs::remove(probe);
  return obeyed;
}

int CountOccurrences(const std::string& text, const std::string& needle) {
  int count = 0;
  // Continuing after the whole match keeps matches apart: "aa" is counted twice in "aaaa". The
  // needle must not be empty, or the search would stay where it is.
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
    count++;
  return count;
}

std::string WithoutThreadDiscovery(const std::string& output) {
  const std::string head = "\nInitializing multiple threads.\n";
  // The search may match only at position 0, so the block is cut at the very start and nowhere
  // else.
  if (output.rfind(head, 0) != 0) return output;
  size_t at = head.size();
  // Each kind of line may repeat or be absent, but the kinds are taken in this order; the first
  // line that fits none of the remaining kinds starts the text to keep.
  for (const char* start : {"System is ", "Node ", "Current ideal CPU is ", "Exchanging nodes "}) {
    while (output.compare(at, std::strlen(start), start) == 0) {
      const size_t end = output.find('\n', at);
      if (end == std::string::npos) return output.substr(at);
      at = end + 1;
    }
  }
  return output.substr(at);
}

EngineSession::EngineSession(const BlackBoxDir& dir, bool gui) {
  int to_engine[2];
  int from_engine[2];
  EXPECT_EQ(pipe(to_engine), 0);
  EXPECT_EQ(pipe(from_engine), 0);
  child_ = fork();
  if (child_ == 0) {
    dup2(to_engine[0], 0);
    dup2(from_engine[1], 1);
    // Standard error shares the pipe with standard output, so text_ holds both in the order
    // written.
    dup2(from_engine[1], 2);
    // If the engine kept the writing end of its own input, it would never see the end of input
    // after CloseInput.
    close(to_engine[1]);
    close(from_engine[0]);
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    // The engine starts with the signals as a shell would leave them, whatever
    // the test runner set for itself.
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(signal_number, SIG_DFL);
    // The signal mask survives exec, so a signal blocked in the test runner would stay blocked in
    // the engine.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const char* path = std::getenv("PATH");
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string path_entry = std::string("PATH=") + (path ? path : "/usr/bin:/bin");
    std::string asan_entry = std::string("ASAN_OPTIONS=") + (asan ? asan : "");
    std::string gui_entry = "TOLVAR_XBOARD=1";
    std::vector<char*> environment = {path_entry.data(), asan_entry.data()};
    if (gui) environment.push_back(gui_entry.data());
    environment.push_back(nullptr);
    execle(TOLVAR_BINARY, TOLVAR_BINARY, static_cast<char*>(nullptr), environment.data());
    // Reached only when execle fails. Using _exit keeps the forked copy from running the test
    // program's exit handlers or flushing its buffers a second time.
    _exit(127);
  }
  close(to_engine[0]);
  // The end of the engine's output shows only when no process holds the writing end, so the parent
  // gives up its copy.
  close(from_engine[1]);
  input_ = to_engine[1];
  output_ = from_engine[0];
  // Writing to an engine that has ended would otherwise kill the test program; now write just
  // fails and Send goes on.
  signal(SIGPIPE, SIG_IGN);
}

EngineSession::~EngineSession() {
  if (!ended_) {
    Send("quit\n");
    // The output stays open, so that WaitForExit can still empty the pipe while the engine shuts
    // down.
    CloseInput(false);
    if (WaitForExit(5) == -1) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
  }
  if (output_ >= 0) close(output_);
}

void EngineSession::Signal(int signal_number) { kill(child_, signal_number); }

void EngineSession::Send(const std::string& lines) {
  if (input_ < 0) return;
  ssize_t written = write(input_, lines.data(), lines.size());
  (void)written;
}

std::smatch EngineSession::WaitFor(const std::string& pattern, int seconds) {
  const std::regex re(pattern);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::smatch match;
  for (;;) {
    // The returned match points into searched_, so it holds only until the next WaitFor; copy out
    // what is needed longer.
    searched_ = text_.substr(cursor_);
    if (std::regex_search(searched_, match, re)) {
      // The position counts from the old cursor: with cursor_ at 100, a match of length 5 at
      // position 20 moves it to 125.
      cursor_ += match.position(0) + match.length(0);
      return match;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "no \"" << pattern << "\" within " << seconds << " s in:\n" << text_.substr(cursor_);
      return match;
    }
    Drain(50);
  }
}

const std::string& EngineSession::Text() {
  Drain(0);
  return text_;
}

void EngineSession::CloseInput(bool and_output) {
  if (input_ >= 0) close(input_);
  // The -1 turns later calls of Send and a second close into no-ops.
  input_ = -1;
  if (and_output && output_ >= 0) {
    close(output_);
    output_ = -1;
  }
}

int EngineSession::WaitForExit(int seconds) {
  // A child can be reaped only once, so just the call that sees the end returns the real status;
  // later calls return 0.
  if (ended_) return 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    int status = 0;
    if (waitpid(child_, &status, WNOHANG) == child_) {
      ended_ = true;
      // Picks up the last output, which can still lie in the pipe after the process is gone. The
      // status is in waitpid's form: exit code 3 arrives as 768.
      Drain(0);
      return status;
    }
    if (std::chrono::steady_clock::now() > deadline) return -1;
    // Keeps the engine's output pipe from filling while it runs on.
    if (output_ >= 0)
      Drain(10);
    else
      usleep(10000);
  }
}

void EngineSession::Drain(int milliseconds) {
  if (output_ < 0) return;
  pollfd fd{output_, POLLIN, 0};
  // A closed pipe also makes poll return, and read then gives 0, which ends the loop.
  while (poll(&fd, 1, milliseconds) > 0) {
    char buffer[4096];
    const ssize_t count = read(output_, buffer, sizeof buffer);
    if (count <= 0) return;
    text_.append(buffer, static_cast<size_t>(count));
    // Only the first poll waits; after that, just what is already there is taken.
    milliseconds = 0;
  }
}

std::string ChessJsDirectory() {
  const std::string source = std::string(TOLVAR_DATA_DIR) + "/../..";
  const char* modules = std::getenv("TOLVAR_CHESSJS_MODULES");
  const std::string chosen = modules != nullptr ? std::string(modules) + "/chess.js" : "";
  for (const std::string& dir : {chosen, source + "/../shared/tools/match/node_modules/chess.js",
                                 source + "/tests/pgn_check/node_modules/chess.js"}) {
    // An unset variable leaves an empty first entry, which is skipped; a set one whose directory
    // has no package.json falls through to the other places.
    if (!dir.empty() && std::filesystem::exists(dir + "/package.json")) return dir;
  }
  return "";
}
