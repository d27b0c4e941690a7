#include "blackbox_support.h"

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
    if (fs::create_directory(candidate, error)) {
      path_ = candidate.string();
      return;
    }
  }
}

BlackBoxDir::~BlackBoxDir() {
  std::error_code error;
  fs::remove_all(path_, error);
}

void BlackBoxDir::Write(const std::string& name, const std::string& text) const {
  std::ofstream(File(name), std::ios::binary) << text;
}

std::string BlackBoxDir::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool BlackBoxDir::Exists(const std::string& name) const { return fs::exists(File(name)); }

TolvarRun BlackBoxDir::Run(const std::string& input, const std::vector<std::string>& words,
                           const std::vector<std::pair<std::string, std::string>>& environment) const {
  return RunCommand(input, EngineCommand(words, environment), false);
}

TolvarRun BlackBoxDir::RunAtTerminal(const std::string& input) const {
  return RunCommand(input, EngineCommand({}, {}), true);
}

TolvarRun BlackBoxDir::RunCommand(const std::string& input, const std::string& engine, bool terminal) const {
  Write(".stdin", input);
  // A hung engine fails its test instead of stalling the whole suite.
  std::string command = "cd " + Quote(path_) + " && ";
  if (terminal) {
    // "script" runs the engine on a new terminal and types its own input
    // into it; what the terminal shows (the typed echo) is thrown away.
    command += "timeout -k 5 180 script -qec " + Quote(engine + " > .stdout 2> .stderr; echo $? > .rc") +
               " /dev/null < .stdin > /dev/null";
  } else {
    command += "cat .stdin | timeout -k 5 180 " + engine + " > .stdout 2> .stderr; echo $? > .rc";
  }
  std::system(command.c_str());
  TolvarRun run;
  run.output = Read(".stdout");
  run.errors = Read(".stderr");
  run.exit_code = std::atoi(Read(".rc").c_str());
  fs::remove(File(".stdin"));
  fs::remove(File(".stdout"));
  fs::remove(File(".stderr"));
  fs::remove(File(".rc"));
  return run;
}

int CountOccurrences(const std::string& text, const std::string& needle) {
  int count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
    count++;
  return count;
}

std::string WithoutThreadDiscovery(const std::string& output) {
  const std::string head = "\nInitializing multiple threads.\n";
  if (output.rfind(head, 0) != 0) return output;
  size_t at = head.size();
  for (const char* start : {"System is ", "Node ", "Current ideal CPU is ", "Exchanging nodes "}) {
    while (output.compare(at, std::strlen(start), start) == 0) {
      const size_t end = output.find('\n', at);
      if (end == std::string::npos) return output.substr(at);
      at = end + 1;
    }
  }
  return output.substr(at);
}
