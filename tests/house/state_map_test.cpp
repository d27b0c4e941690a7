// The state map: every mutable object of static storage that another unit
// can reach (an external data or bss symbol of the engine) is declared in a
// header that says who writes it ("Who writes what:"). Objects private to a
// unit (an anonymous namespace, static, a function's own) are the unit's
// business and are not listed. The check reads the engine's own symbol table,
// so an object defined outside any header, or one whose header lost its note,
// is caught whatever its declaration looks like.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kWriterNote = "Who writes what:";

// The external mutable objects in `nm -C --defined-only` output: data (D)
// and bss (B) symbols, without the C runtime's and the C library's own.
std::set<std::string> ExternalMutableObjects(const std::string& nm_output) {
  std::set<std::string> objects;
  std::istringstream lines(nm_output);
  std::string address, kind, name;
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    if (!(fields >> address >> kind) || (kind != "B" && kind != "D")) continue;
    std::getline(fields >> std::ws, name);
    if (name.empty() || name[0] == '_' || name.find('@') != std::string::npos || name == "data_start") continue;
    const size_t tag = name.find("[abi:");
    if (tag != std::string::npos) name.erase(tag);
    objects.insert(name);
  }
  return objects;
}

// The words of each header's "extern" lines -> the headers that declare them.
std::map<std::string, std::vector<std::string>> ExternDeclarations(const std::map<std::string, std::string>& headers) {
  static const std::regex word("[A-Za-z_][A-Za-z_0-9]*");
  std::map<std::string, std::vector<std::string>> declared;
  for (const auto& [path, text] : headers) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      const size_t start = line.find_first_not_of(" \t");
      if (start == std::string::npos || line.compare(start, 7, "extern ") != 0) continue;
      const std::string declaration = line.substr(0, line.find_first_of(";/="));
      for (std::sregex_iterator it(declaration.begin(), declaration.end(), word), end; it != end; ++it) {
        std::vector<std::string>& in = declared[it->str()];
        if (in.empty() || in.back() != path) in.push_back(path);
      }
    }
  }
  return declared;
}

// One line per object that no header declares, or whose header has no writer note.
std::string StateMapGaps(const std::set<std::string>& objects, const std::map<std::string, std::string>& headers) {
  const std::map<std::string, std::vector<std::string>> declared = ExternDeclarations(headers);
  std::string gaps;
  for (const std::string& object : objects) {
    const size_t colon = object.rfind(':');
    const auto found = declared.find(colon == std::string::npos ? object : object.substr(colon + 1));
    if (found == declared.end()) {
      gaps += object + ": declared in no header\n";
      continue;
    }
    for (const std::string& path : found->second) {
      if (headers.at(path).find(kWriterNote) == std::string::npos) gaps += object + ": " + path + " has no writer note\n";
    }
  }
  return gaps;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::map<std::string, std::string> ReadHeaders(const fs::path& src) {
  std::map<std::string, std::string> headers;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (entry.path().extension() == ".h") headers[fs::relative(entry.path(), src).generic_string()] = ReadFile(entry.path());
  }
  return headers;
}

TEST(StateMap, FixtureShowsObjectsWithoutAHomeOrANote) {
  const std::string nm_output =
      "0000000000001000 B shared\n"
      "0000000000001008 D trans_log2\n"
      "0000000000001010 b (anonymous namespace)::private_counter\n"
      "0000000000001018 B stray_flag\n"
      "0000000000001020 B variation_text[abi:cxx11]\n"
      "0000000000001028 T SearchRootNode(SearchRecord*, int, int, int, int)\n"
      "0000000000001030 B stdout@GLIBC_2.2.5\n"
      "0000000000001038 B __bss_start\n";
  const std::set<std::string> objects = ExternalMutableObjects(nm_output);
  EXPECT_EQ(objects, (std::set<std::string>{"shared", "trans_log2", "stray_flag", "variation_text"}));

  const std::map<std::string, std::string> headers = {
      {"records/shared.h", "// Who writes what: the main thread.\n#pragma once\nextern SharedRecord* shared;\n"},
      {"search/trans_table.h", "// The table.\n#pragma once\nextern int32_t trans_log2;  // log2\n"},
      {"tools/variation_text.h", "// Who writes what: the main thread.\nextern std::string variation_text;\n"},
  };
  EXPECT_EQ(StateMapGaps(objects, headers),
            "stray_flag: declared in no header\n"
            "trans_log2: search/trans_table.h has no writer note\n");
}

TEST(StateMap, EveryExternalMutableObjectHasAWriterNote) {
  const fs::path project = fs::path(TOLVAR_DATA_DIR).parent_path().parent_path();
  const std::map<std::string, std::string> headers = ReadHeaders(project / "src");
  ASSERT_GT(headers.size(), 100u) << "src/ not found";

  const std::string command = std::string("nm -C --defined-only '") + TOLVAR_BINARY + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr) << command;
  std::string nm_output;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) nm_output.append(buffer, n);
  ASSERT_EQ(pclose(pipe), 0) << command;

  const std::set<std::string> objects = ExternalMutableObjects(nm_output);
  ASSERT_GT(objects.size(), 50u) << "the engine's symbol table was not read";
  EXPECT_EQ(StateMapGaps(objects, headers), "");
}

}  // namespace
