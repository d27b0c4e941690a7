// The match scripts stop with a clear message when the match runner, its PGN
// checker or node cannot be found or run, instead of letting a check pass
// that never ran.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "blackbox_support.h"

namespace {

namespace fs = std::filesystem;

std::string ScriptPath(const char* name) {
  return (fs::path(TOLVAR_DATA_DIR) / ".." / ".." / "scripts" / name).string();
}

struct ScriptCase {
  const char* script;
  const char* variable;
  const char* value;
  const char* said;
};

TEST(ScriptsBlackBox, AMissingMatchRunnerCheckerOrNodeStopsTheScriptLoudly) {
  if (std::system("bash --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no bash";
  const ScriptCase cases[] = {
      {"match.sh", "TOLVAR_MATCH_RUNNER", "/nonexistent/bin/match.js", "no match runner at /nonexistent/bin/match.js"},
      {"match.sh", "TOLVAR_NODE", "/nonexistent/node", "node cannot run: '/nonexistent/node'"},
      {"xboard_game.sh", "TOLVAR_MATCH_RUNNER", "/nonexistent/bin/match.js",
       "no match runner at /nonexistent/bin/match.js"},
      {"xboard_game.sh", "TOLVAR_PGN_CHECK", "/nonexistent/pgn-check.js", "no PGN checker at /nonexistent/pgn-check.js"},
      {"xboard_game.sh", "TOLVAR_NODE", "/nonexistent/node", "node cannot run: '/nonexistent/node'"},
  };
  for (const ScriptCase& c : cases) {
    BlackBoxDir dir;
    // A runner and checker that exist, so each case meets only its own fault.
    dir.Write("match.js", "");
    dir.Write("pgn-check.js", "");
    const std::string command = "cd '" + dir.path() + "' && TOLVAR_MATCH_RUNNER='" + dir.File("match.js") + "' " +
                                c.variable + "='" + c.value + "' bash '" + ScriptPath(c.script) +
                                "' --binary '" TOLVAR_BINARY "' --out '" + dir.File("out") + "' > said 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_NE(status, 0) << c.script << " " << c.variable;
    EXPECT_NE(dir.Read("said").find(c.said), std::string::npos) << c.script << " " << c.variable << ": " << dir.Read("said");
  }
}

TEST(ScriptsBlackBox, APgnCheckerThatCannotRunFailsTheCheck) {
  if (std::system("bash --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no bash";
  BlackBoxDir dir;
  dir.Write("games.pgn", "[Event \"x\"]\n\n1. e4 *\n");
  // A "node" that runs nothing: the check must not pass on silence.
  dir.Write("node", "#!/bin/sh\n[ \"$1\" = --version ] && exit 0\nexit 127\n");
  fs::permissions(dir.File("node"), fs::perms::owner_all);
  dir.Write("match.js", "");
  dir.Write("pgn-check.js", "");
  const std::string command = "cd '" + dir.path() + "' && TOLVAR_MATCH_RUNNER='" + dir.File("match.js") +
                              "' TOLVAR_NODE='" + dir.File("node") + "' bash -c '. \"" + ScriptPath("match_tools.sh") +
                              "\" && find_match_tools . && check_pgn games.pgn report && echo passed' > said 2>&1";
  EXPECT_NE(std::system(command.c_str()), 0);
  EXPECT_NE(dir.Read("said").find("the PGN checker did not run (see report)"), std::string::npos) << dir.Read("said");
  EXPECT_EQ(dir.Read("said").find("passed"), std::string::npos);
}

}  // namespace
