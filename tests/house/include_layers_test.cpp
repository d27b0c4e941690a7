// The include graph of src/ against the layer table in docs/layers.txt: no
// file includes a header of a higher layer unless the header is a listed
// hook for the file's folder, and no two units (a header with its source
// file) reach each other through includes. Each check runs once on a small
// fixture tree, to show that it catches what it is for, and then on src/.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct LayerTable {
  std::map<std::string, int> layer_of_folder;
  std::set<std::pair<std::string, std::string>> hooks;  // (header, including folder)
};

// Reads "layer <folder> <n>" and "hook <header> <folder>" lines; '#' starts a comment.
LayerTable ReadLayerTable(const std::string& text) {
  LayerTable table;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string kind, name, value;
    if (!(words >> kind) || kind[0] == '#') continue;
    words >> name >> value;
    if (kind == "layer") table.layer_of_folder[name] = std::stoi(value);
    if (kind == "hook") table.hooks.insert({name, value});
  }
  return table;
}

// Source path relative to src/ -> the quoted includes it names.
using IncludeGraph = std::map<std::string, std::vector<std::string>>;

IncludeGraph ReadIncludeGraph(const fs::path& src) {
  IncludeGraph graph;
  const std::regex include_line(R"re(^\s*#\s*include\s*"([^"]+)")re");
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    std::vector<std::string>& includes = graph[fs::relative(entry.path(), src).generic_string()];
    std::ifstream file(entry.path());
    std::string line;
    std::smatch match;
    while (std::getline(file, line)) {
      if (std::regex_search(line, match, include_line)) includes.push_back(match[1]);
    }
  }
  return graph;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.find('/')); }
std::string UnitOf(const std::string& path) { return path.substr(0, path.rfind('.')); }

// One line per include that breaks the layer rule or names an unknown folder.
std::vector<std::string> LayerViolations(const IncludeGraph& graph, const LayerTable& table) {
  std::vector<std::string> found;
  for (const auto& [file, includes] : graph) {
    const auto own = table.layer_of_folder.find(FolderOf(file));
    if (own == table.layer_of_folder.end()) {
      found.push_back(file + ": folder not in the layer table");
      continue;
    }
    for (const std::string& header : includes) {
      const auto other = table.layer_of_folder.find(FolderOf(header));
      if (other == table.layer_of_folder.end()) {
        found.push_back(file + " includes " + header + ": folder not in the layer table");
      } else if (other->second > own->second && !table.hooks.count({header, FolderOf(file)})) {
        found.push_back(file + " includes " + header + " of a higher layer");
      }
    }
  }
  return found;
}

// One line per circle of units, found by a depth-first walk of the unit graph.
std::vector<std::string> IncludeCircles(const IncludeGraph& graph) {
  std::map<std::string, std::set<std::string>> edges;
  for (const auto& [file, includes] : graph) {
    std::set<std::string>& out = edges[UnitOf(file)];
    for (const std::string& header : includes) {
      if (UnitOf(header) != UnitOf(file)) out.insert(UnitOf(header));
    }
  }
  std::vector<std::string> found;
  std::map<std::string, int> state;  // 0 unseen, 1 on the walk's path, 2 done
  std::vector<std::string> path;
  auto walk = [&](auto&& self, const std::string& unit) -> void {
    state[unit] = 1;
    path.push_back(unit);
    for (const std::string& next : edges[unit]) {
      if (state[next] == 1) {
        std::string circle;
        for (auto it = std::find(path.begin(), path.end(), next); it != path.end(); ++it) circle += *it + " -> ";
        found.push_back(circle + next);
      } else if (state[next] == 0) {
        self(self, next);
      }
    }
    path.pop_back();
    state[unit] = 2;
  };
  for (const auto& [unit, out] : edges) {
    if (state[unit] == 0) walk(walk, unit);
  }
  return found;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class FixtureTree {
 public:
  FixtureTree() : root_(fs::temp_directory_path() / std::string("tolvar_layers_").append(std::to_string(::getpid()))) {
    fs::remove_all(root_);
  }
  ~FixtureTree() { fs::remove_all(root_); }
  void Write(const std::string& path, const std::string& text) const {
    fs::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << text;
  }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

const char* const kFixtureTable =
    "layer base 0\n"
    "layer search 1\n"
    "layer control 2\n"
    "# the node poll\n"
    "hook control/poll.h search\n";

TEST(IncludeLayers, FixtureShowsUpwardIncludesAndCircles) {
  FixtureTree tree;
  tree.Write("base/output.h", "#pragma once\n");
  tree.Write("search/search.cpp", "#include \"search/search.h\"\n#include \"control/poll.h\"\n");
  tree.Write("search/search.h", "#include \"base/output.h\"\n");
  tree.Write("control/poll.h", "#pragma once\n");
  const LayerTable table = ReadLayerTable(kFixtureTable);
  // Downward includes and the listed hook pass.
  EXPECT_EQ(Lines(LayerViolations(ReadIncludeGraph(tree.root()), table)), "");
  EXPECT_EQ(Lines(IncludeCircles(ReadIncludeGraph(tree.root()))), "");

  // An upward include that is no hook, and a folder the table lacks, are caught.
  tree.Write("search/move_order.cpp", "#include \"control/iterate.h\"\n");
  tree.Write("extra/thing.cpp", "#include \"base/output.h\"\n");
  EXPECT_EQ(Lines(LayerViolations(ReadIncludeGraph(tree.root()), table)),
            "extra/thing.cpp: folder not in the layer table\n"
            "search/move_order.cpp includes control/iterate.h of a higher layer\n");

  // Two units that include each other's headers form a circle.
  tree.Write("base/input.cpp", "#include \"base/output.h\"\n");
  tree.Write("base/output.cpp", "#include \"base/input.h\"\n");
  tree.Write("base/input.h", "#pragma once\n");
  EXPECT_EQ(Lines(IncludeCircles(ReadIncludeGraph(tree.root()))), "base/input -> base/output -> base/input\n");
}

TEST(IncludeLayers, SourceTreeKeepsItsLayers) {
  const fs::path project = fs::path(TOLVAR_DATA_DIR).parent_path().parent_path();
  const LayerTable table = ReadLayerTable(ReadFile(project / "docs" / "layers.txt"));
  ASSERT_FALSE(table.layer_of_folder.empty()) << "docs/layers.txt not found";
  const IncludeGraph graph = ReadIncludeGraph(project / "src");
  ASSERT_GT(graph.size(), 100u) << "src/ not found";
  EXPECT_EQ(Lines(LayerViolations(graph, table)), "");
  EXPECT_EQ(Lines(IncludeCircles(graph)), "");
}

}  // namespace
