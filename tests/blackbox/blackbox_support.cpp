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
  return RunIn(path_, input, words, environment);
}

TolvarRun BlackBoxDir::RunIn(const std::string& working_directory, const std::string& input,
                             const std::vector<std::string>& words,
                             const std::vector<std::pair<std::string, std::string>>& environment) const {
  Write(".stdin", input);
  // A hung engine fails its test instead of stalling the whole suite.
  std::string command = "cd " + Quote(working_directory) + " && cat " + Quote(File(".stdin")) +
                        " | timeout -k 5 180 env -i";
  for (const char* keep : {"PATH", "HOME"})
    if (const char* value = std::getenv(keep)) command.append(" ").append(keep).append("=").append(Quote(value));
  for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
    if (const char* options = std::getenv(keep)) command.append(" ").append(keep).append("=").append(Quote(options));
  for (const auto& [name, value] : environment) command.append(" ").append(name).append("=").append(Quote(value));
  command.append(" ").append(Quote(TOLVAR_BINARY));
  for (const std::string& word : words) command.append(" ").append(Quote(word));
  command += " > " + Quote(File(".stdout")) + " 2> " + Quote(File(".stderr")) + "; echo $? > " + Quote(File(".rc"));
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
