// Sessions through the real program for the commands a user types most:
// help and its pages, display settings, personality files saved in one run
// and loaded in the next (also the default one at start-up), reading and
// saving games (every game of the collection, checked by an independent PGN
// reader when one is installed), and chess-server levels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "blackbox_support.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so line ends arrive as they are stored. A file that cannot be opened gives
// an empty string, not an error.
std::string ReadText(const fs::path& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a session printed after the banner, console prompts removed.
std::string AfterBanner(const TolvarRun& run) {
  // The marker "(1 cpus)\n\n" is ten characters long, eight visible ones and two line ends, so
  // adding 10 lands on the first character after the banner. Without the marker the whole output
  // stays, and a failed comparison then shows it. The prompts go wherever they stand, also in the
  // middle of a line, which lets the tests below compare whole sessions with plain text.
  std::string out = run.output;
  size_t banner = out.find("(1 cpus)\n\n");
  if (banner != std::string::npos) out = out.substr(banner + 10);
  return std::regex_replace(out, std::regex("(White|Black)\\([0-9]+\\): "), "");
}

// The runs start in the temporary directory, so a copy there lets "help" find its text in the
// working directory.
void CopyHelpFile(const BlackBoxDir& dir) {
  dir.Write("tolvar.hlp", ReadText(fs::path(TOLVAR_DATA_DIR) / ".." / ".." / "tolvar.hlp"));
}

TEST(UserCommandsBlackBox, HelpPagesTheGeneralTextAndShowsTopics) {
  BlackBoxDir dir;
  CopyHelpFile(dir);
  // The empty line after the first "help" answers the pause at "<return> for more...", which must
  // come exactly once. Without that line the pause could take "help savegame" as its answer.
  const TolvarRun run = dir.Run("help\n\nhelp savegame\nhelp nosuch\nquit\n");
  const std::string out = AfterBanner(run);
  EXPECT_EQ(run.exit_code, 0);
  // rfind with position 0 can match only at the start, so this asks for a prefix: no other text
  // may come between the banner and the help.
  EXPECT_EQ(out.rfind("Tolvar plays chess at the console", 0), 0u) << out;
  EXPECT_EQ(CountOccurrences(out, "<return> for more..."), 1);
  EXPECT_NE(out.find("help <command>"), std::string::npos);
  EXPECT_NE(out.find("savegame [file]\n  Writes the game as PGN, to the file or the screen.\n"), std::string::npos);
  EXPECT_NE(out.find("Sorry, no help available for \"nosuch\"\n"), std::string::npos);
  // "<end>" closes a text inside the help file, as in the small file written by a later test. It
  // is a mark for the reader and must not be shown.
  EXPECT_EQ(out.find("<end>"), std::string::npos);
}

TEST(UserCommandsBlackBox, HelpWithoutTheFileSaysSo) {
  // The setting is needed for this case: an empty working directory alone is not enough, since the
  // copy beside the program would then answer, as the next test shows.
  BlackBoxDir dir;
  // The help path setting names a folder without the file.
  const TolvarRun run = dir.Run("help\nquit\n", {}, {{"TOLVAR_HELP_PATH", dir.path()}});
  EXPECT_EQ(AfterBanner(run), "ERROR.  Unable to open \"tolvar.hlp\" -- help unavailable\n");
}

TEST(UserCommandsBlackBox, HelpIsFoundBesideTheProgramAndThroughItsPathSetting) {
  BlackBoxDir dir;
  // Nothing in the working directory: the copy beside the program answers.
  const TolvarRun beside = dir.Run("help savegame\nquit\n");
  EXPECT_NE(AfterBanner(beside).find("savegame [file]\n"), std::string::npos) << beside.output;
  fs::create_directory(dir.File("help"));
  // The text differs from the real help file, so the exact comparison below can hold only when the
  // file in the set folder was read and its "<end>" line cut.
  dir.Write("help/tolvar.hlp", "my own help\n<end>\n");
  const TolvarRun set = dir.Run("help\nquit\n", {}, {{"TOLVAR_HELP_PATH", dir.File("help")}});
  EXPECT_EQ(AfterBanner(set), "my own help\n");
}

// The whole output is compared, so order and silence count too. The first "display *" lists the
// settings at start-up, and the second must lack both the time line and the general line.
// "linelength" without a number repeats the current value, which is why the line about 100 stands
// twice.
TEST(UserCommandsBlackBox, DisplaySettingsAndTheirListing) {
  BlackBoxDir dir;
  const TolvarRun run =
      dir.Run("display *\ndisplay nogeneral\ndisplay notime\ndisplay *\ndisplay general\noutput long\n"
              "linelength 100\nlinelength\nspeech off\nquit\n");
  EXPECT_EQ(AfterBanner(run),
            "display time for moves\n"
            "display variation when it changes.\n"
            "display variation at end of iteration.\n"
            "display basic search stats.\n"
            "display extended search stats.\n"
            "display ply-1 moves as they are searched.\n"
            "display move numbers in variations.\n"
            "display general messages.\n"
            // nogeneral and notime print nothing: the general bit is off.
            "display variation when it changes.\n"
            "display variation at end of iteration.\n"
            "display basic search stats.\n"
            "display extended search stats.\n"
            "display ply-1 moves as they are searched.\n"
            "display move numbers in variations.\n"
            "display informational messages.\n"
            "output moves in long algebraic format\n"
            "line length set to 100.\n"
            "line length set to 100.\n"
            "Audio output disabled\n");
}

TEST(UserCommandsBlackBox, APersonalitySavedInOneRunIsLoadedInTheNext) {
  BlackBoxDir dir;
  // Parameter 1 takes a single number and parameter 14 a list of five, so both kinds pass through
  // the file. The name is given without an ending, and the save adds ".cpf".
  TolvarRun save = dir.Run("evaluation 1 130\nevaluation 14 1 2 3 4 5\npersonality save mine\nquit\n");
  EXPECT_NE(save.output.find("saving personality to file \"./mine.cpf\"\n"), std::string::npos);
  ASSERT_TRUE(dir.Exists("mine.cpf"));

  // A new process in the same directory shows the pawn value 100 again. The file "mine.cpf" has no
  // effect until it is loaded, so the 130 seen in the next run must come from the load.
  TolvarRun fresh = dir.Run("evaluation list\nquit\n");
  EXPECT_NE(fresh.output.find("pawn value                           100\n"), std::string::npos);

  TolvarRun load = dir.Run("personality load mine.cpf\nevaluation list\nquit\n");
  EXPECT_NE(load.output.find("Loading personality file ./mine.cpf\n"), std::string::npos);
  EXPECT_NE(load.output.find("pawn value                           130\n"), std::string::npos);
  EXPECT_NE(load.output.find("pawn islands [0-4]              \n      1   2   3   4   5 \n"), std::string::npos)
      << load.output;
  EXPECT_EQ(load.output.find("old:"), std::string::npos);

  // Saved under the default name it is loaded at start-up.
  dir.Write("tolvar.cpf", dir.Read("mine.cpf"));
  // No command loads anything here: the 130 can come only from the file named "tolvar.cpf" in the
  // working directory.
  TolvarRun start = dir.Run("evaluation list\nquit\n");
  EXPECT_NE(start.output.find("using default personality file \"tolvar.cpf\"\n"), std::string::npos);
  EXPECT_NE(start.output.find("pawn value                           130\n"), std::string::npos);
  EXPECT_EQ(start.exit_code, 0);
}

TEST(UserCommandsBlackBox, ReadAndSavegame) {
  BlackBoxDir dir;
  // The file leaves out the site, the date and Black's rating on purpose. The saved game must
  // still carry these tags, with "?" for the site and an empty text for the rating, beside the
  // names and the result taken from the file.
  dir.Write("short.pgn", "[Event \"Test\"]\n[White \"Anna\"]\n[WhiteElo \"2100\"]\n[Black \"Ben\"]\n"
                         "[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n");
  // No pondering: a piped console is never seen to have input waiting.
  const TolvarRun run = dir.Run("ponder off\nread short.pgn\nsavegame out.pgn\nquit\n");
  const std::string out = AfterBanner(run);
  EXPECT_NE(out.find("e4 e5 Nf3 Nc6 Bb5 a6 NOTICE: 57 moves to next time control\n\nPGN save complete.\n"),
            std::string::npos)
      << out;
  const std::string saved = dir.Read("out.pgn");
  // The expected text stops inside the Date tag, so the date itself is not compared.
  EXPECT_EQ(saved.rfind("[Event \"Test\"]\n[Site \"?\"]\n[Date \"", 0), 0u) << saved;
  EXPECT_NE(saved.find("[White \"Anna\"]\n[WhiteElo \"2100\"]\n[Black \"Ben\"]\n[BlackElo \"\"]\n[Result \"1-0\"]\n\n"
                       "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n"),
            std::string::npos)
      << saved;
}

// Where an independent PGN reader (chess.js) can be found, if anywhere.
std::string ChessJsModules() {
  // The environment variable wins and is taken as it is, without a look at the folder. The
  // fallback counts only when it holds chess.js. An empty result tells the test to skip.
  if (const char* path = std::getenv("TOLVAR_CHESSJS_MODULES")) return path;
  const char* fallback = "/work/shared/tools/match/node_modules";
  return fs::exists(fs::path(fallback) / "chess.js") ? fallback : "";
}

TEST(UserCommandsBlackBox, EveryCollectionGameIsSavedAsPgnAnotherReaderAgreesWith) {
  const std::string modules = ChessJsModules();
  // The test needs the module and a working node. The module is looked for first, so no shell is
  // started when it is missing.
  if (modules.empty() || std::system("node --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "no node with chess.js (set TOLVAR_CHESSJS_MODULES)";
  BlackBoxDir dir;
  const std::string all = ReadText(fs::path(TOLVAR_DATA_DIR) / "games.pgn");
  std::vector<std::string> games;
  // Cuts the collection before each "[Event " that follows a line end. `start` stands on the
  // bracket and not on the line end before it, so the search skips the game's own tag and finds
  // the next one. The line end stays with the earlier game, and the last game runs to the end of
  // the text.
  for (size_t start = 0; start < all.size();) {
    size_t next = all.find("\n[Event ", start);
    games.push_back(all.substr(start, next == std::string::npos ? std::string::npos : next + 1 - start));
    start = next == std::string::npos ? all.size() : next + 1;
  }
  ASSERT_EQ(games.size(), 40u);
  std::string input = "ponder off\n";
  std::string names;
  // One session reads and saves all the games, so moves or tags left over from one game would show
  // in the next saved file. `names` lists the files in pairs, input before output, and the
  // comparison below relies on that order.
  for (size_t i = 0; i < games.size(); i++) {
    const std::string n = std::to_string(i + 1);
    dir.Write("in" + n + ".pgn", games[i]);
    input += "read in" + n + ".pgn\nsavegame out" + n + ".pgn\n";
    names += " in" + n + ".pgn out" + n + ".pgn";
  }
  const TolvarRun run = dir.Run(input + "quit\n");
  ASSERT_EQ(CountOccurrences(run.output, "PGN save complete."), 40);

  // The script prints one line for each file: the moves, a bar and the result. A file that cannot
  // be parsed also gives one line, with its error, so the pairs stay in step.
  dir.Write("moves.js",
            "const { Chess } = require('chess.js');\n"
            "const fs = require('fs');\n"
            "for (const f of process.argv.slice(2)) {\n"
            "  const c = new Chess();\n"
            "  try { c.loadPgn(fs.readFileSync(f, 'utf8')); } catch (e) { console.log(f + ' FAILS ' + e.message); continue; }\n"
            "  console.log(c.history().join(' ') + ' | ' + c.getHeaders().Result);\n"
            "}\n");
  // The command changes into the directory so that the short file names work, and NODE_PATH lets
  // the script find the module. Error output goes to the same file, which is printed when the
  // command fails.
  const std::string command = "cd '" + dir.path() + "' && NODE_PATH='" + modules + "' node moves.js" + names +
                              " > moves.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << dir.Read("moves.txt");
  std::stringstream lines(dir.Read("moves.txt"));
  std::vector<std::string> read;
  for (std::string line; std::getline(lines, line);) read.push_back(line);
  // Forty games with two files each give 80 lines. This must hold before the loop indexes them.
  ASSERT_EQ(read.size(), 80u) << dir.Read("moves.txt");
  for (size_t i = 0; i < 40; i++) {
    EXPECT_EQ(read[2 * i + 1], read[2 * i]) << "game " << i + 1;
    EXPECT_EQ(read[2 * i].find("FAILS"), std::string::npos) << read[2 * i];
  }
}

// Three separate sessions each search to depth 2. A level of 5 must send output through the chosen
// channel and leave the other silent, and level 0 must silence both.
TEST(UserCommandsBlackBox, ChessServerLevelsChooseKibitzOrWhisper) {
  BlackBoxDir dir;
  const TolvarRun kibitz = dir.Run("ponder off\nics\nkibitz 5\nname Rival\nsd 2\ngo\nquit\n");
  EXPECT_NE(kibitz.output.find("Tolvar 22.1 VQ vs Rival\ntellicsnoalias kibitz Hello from Tolvar v22.1 VQ! (1 cpus)\n"),
            std::string::npos)
      << kibitz.output;
  EXPECT_NE(kibitz.output.find("*kibitz "), std::string::npos) << kibitz.output;
  EXPECT_EQ(kibitz.output.find("*whisper "), std::string::npos);
  const TolvarRun whisper = dir.Run("ponder off\nics\nwhisper 5\nsd 2\ngo\nquit\n");
  EXPECT_NE(whisper.output.find("*whisper "), std::string::npos) << whisper.output;
  EXPECT_EQ(whisper.output.find("*kibitz "), std::string::npos);
  const TolvarRun quiet = dir.Run("ponder off\nics\nkibitz 0\nsd 2\ngo\nquit\n");
  EXPECT_EQ(quiet.output.find("*kibitz "), std::string::npos) << quiet.output;
  EXPECT_EQ(quiet.output.find("*whisper "), std::string::npos);
}

}  // namespace
