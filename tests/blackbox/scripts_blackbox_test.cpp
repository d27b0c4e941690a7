// The match scripts stop with a clear message when the match runner, its PGN
// checker or node cannot be found or run, instead of letting a check pass
// that never ran; the perft comparison refuses figures from a wrong count.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <regex>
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

// Stand-ins for the perft bench and the reference engine: the bench prints
// its two lines with the counts given, the reference answers "isready" and
// "go perft" with the node count given for each depth.
std::string FakeBench(uint64_t start_count, uint64_t second_count) {
  auto line = [](const char* label, int depth, uint64_t count, bool right) {
    return std::string("echo '") + label + "   depth " + std::to_string(depth) + ": " + std::to_string(count) +
           " leaves     2.000 s cpu     2.100 s wall     50.0 M leaves/s  " + (right ? "ok" : "WRONG") + "'\n";
  };
  return "#!/bin/sh\n" + line("start position", 6, start_count, start_count == 119060324) +
         line("position 2    ", 5, second_count, second_count == 193690690);
}

std::string FakeReference(uint64_t depth6_count, uint64_t depth5_count) {
  return "#!/bin/bash\nwhile read -r line; do\n  case \"$line\" in\n"
         "    isready) echo readyok ;;\n"
         "    'go perft 6') echo 'Nodes searched: " + std::to_string(depth6_count) + "' ;;\n"
         "    'go perft 5') echo 'Nodes searched: " + std::to_string(depth5_count) + "' ;;\n"
         "    quit) exit 0 ;;\n  esac\ndone\n";
}

TEST(ScriptsBlackBox, PerftRatioPrintsBothSidesAndRefusesWrongCounts) {
  if (std::system("bash --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no bash";
  struct Case {
    uint64_t ours[2];
    uint64_t reference[2];
    bool with_reference;
    bool passes;
    const char* said;
  } cases[] = {
      {{119060324, 193690690}, {119060324, 193690690}, true, true, "position 2           5        96.8"},
      {{119060324, 193690690}, {0, 0}, false, true, "no reference engine at"},
      {{119060324, 193690691}, {119060324, 193690690}, true, false, "perft bench: no right count for position 2"},
      {{119060324, 193690690}, {119060325, 193690690}, true, false, "the reference counted '119060325'"},
  };
  for (const Case& c : cases) {
    BlackBoxDir dir;
    dir.Write("bench", FakeBench(c.ours[0], c.ours[1]));
    dir.Write("reference", FakeReference(c.reference[0], c.reference[1]));
    fs::permissions(dir.File("bench"), fs::perms::owner_all);
    fs::permissions(dir.File("reference"), fs::perms::owner_all);
    const std::string reference = c.with_reference ? dir.File("reference") : dir.File("none");
    const std::string command = "bash '" + ScriptPath("perft_ratio.sh") + "' --rounds 1 --bench '" +
                                dir.File("bench") + "' --reference '" + reference + "' > '" + dir.File("said") +
                                "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string said = dir.Read("said");
    EXPECT_EQ(status == 0, c.passes) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    if (c.passes) {
      // Tolvar's rate over processor time: 119060324 leaves in 2 s.
      EXPECT_NE(said.find("start position       6        59.5        56.7"), std::string::npos) << said;
    }
  }
}

// The machine's bound on the parallel speed-up: a stand-in engine whose
// "bench" reports 4 M nodes/s alone and 3 M when it sees other copies running
// beside it (each leaves a mark in one directory while it runs), so the
// script must really run the copies side by side to print 0.75 and, for four
// copies, a bound of 3; each copy is given the table size first. An engine
// that prints no speed, alone or beside the others, fails the script.
TEST(ScriptsBlackBox, SmpCeilingRunsTheCopiesSideBySideAndBoundsTheSpeedUp) {
  if (std::system("bash --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no bash";
  struct Case {
    const char* on_bench;
    bool passes;
    const char* said;
  } cases[] = {
      {"touch \"$marks/$$\"; sleep 1; n=$(ls \"$marks\" | wc -l)\n"
       "      [ \"$n\" -gt 1 ] && echo 'Raw nodes per second: 3000000.0' || echo 'Raw nodes per second: 4000000.0'\n"
       "      sleep 1; rm -f \"$marks/$$\"",
       true, "     4              4.00              3.00     0.750x      3.00x"},
      {"echo 'Total nodes: 0'", false, "copy 1 of 1 printed no speed"},
      // A speed alone but none among the others: the side-by-side run fails too.
      {"touch \"$marks/$$\"; sleep 1; n=$(ls \"$marks\" | wc -l)\n"
       "      [ \"$n\" -gt 1 ] || echo 'Raw nodes per second: 4000000.0'\n"
       "      sleep 1; rm -f \"$marks/$$\"",
       false, "of 4 printed no speed"},
  };
  for (const Case& c : cases) {
    BlackBoxDir dir;
    fs::create_directory(dir.File("marks"));
    dir.Write("engine", "#!/bin/bash\nmarks='" + dir.File("marks") +
                            "'\nwhile read -r line; do\n  case \"$line\" in\n    'hash 64m') touch \"$marks/../hash\" ;;\n"
                            "    bench)\n      " + c.on_bench +
                            " ;;\n    quit) exit 0 ;;\n  esac\ndone\n");
    fs::permissions(dir.File("engine"), fs::perms::owner_all);
    const std::string command = "bash '" + ScriptPath("smp_ceiling.sh") + "' --rounds 1 --copies 4 --hash 64m --binary '" +
                                dir.File("engine") + "' > '" + dir.File("said") + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string said = dir.Read("said");
    EXPECT_EQ(status == 0, c.passes) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_TRUE(dir.Exists("hash")) << said;
  }
}

// The time-use report rebuilds each side's clock as the match runner keeps
// it: an increment after every move, a moves-per-period control refilled at
// its last move, book moves free; mate scores and moves without a score
// stay out of the mean depth, and the side that lost on time is read from
// the closing comment, as its last move is not in the game.
TEST(ScriptsBlackBox, TimeUseRebuildsTheClocksOfAMatch) {
  if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  BlackBoxDir dir;
  const std::string fixture = (fs::path(TOLVAR_DATA_DIR) / "time_use" / "two_games.pgn").string();
  const std::string command = "python3 '" + ScriptPath("time_use.py") + "' --games '" + fixture + "' > '" +
                              dir.File("said") + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << dir.Read("said");
  const std::string said = dir.Read("said");
  const char* expected[] = {
      // 2+0.5: 2 - 1.0 + 0.5 = 1.5, then 1.5 - 1.5 = 0 before the increment.
      "  a at 2+0.5: 1 games\n"
      "    phase      moves  mean s  median s  depth  instant\n"
      "    1-10           2   1.250     1.250    6.0        0\n",
      "    clock used by move 40:     - of the budget (0 games reach it); at the end:  0.83\n"
      "    clock at the end: mean 0.50  median 0.50  lowest 0.50\n"
      "    lowest clock in a game: median 0.00  lowest 0.00\n"
      "    games below 1.5 s: 1; ending below 2.5 s: 1; time forfeits: 0\n"
      "    game    1 vs b            1-0     moves   2  end    0.50  lowest    0.00  LOW ENDS LOW\n",
      // 2/3: 3 - 1.0 - 1.5 = 0.5 at the control, + 3, - 2.0 = 1.5.
      "    all            3   1.500     1.500    4.0        0\n",
      "    games below 0.06 s: 0; ending below 0.15 s: 0; time forfeits: 1\n"
      "    clock just before control 1 (own move 2): mean 0.50  lowest 0.50  (1 games)\n"
      "    game    2 vs b            0-1     moves   3  end    1.50  lowest    0.50  FORFEIT\n",
      "  b at 2/3: 1 games\n"
      "    phase      moves  mean s  median s  depth  instant\n"
      "    1-10           3   0.068     0.100      -        1\n",
      "    clock just before control 1 (own move 2): mean 2.80  lowest 2.80  (1 games)\n",
  };
  for (const char* text : expected) EXPECT_NE(said.find(text), std::string::npos) << text << "\nin:\n" << said;

  const std::string missing = "python3 '" + ScriptPath("time_use.py") + "' '" + dir.File("none.pgn") + "' > '" +
                              dir.File("said") + "' 2>&1";
  EXPECT_NE(std::system(missing.c_str()), 0);
  EXPECT_NE(dir.Read("said").find("none.pgn"), std::string::npos) << dir.Read("said");
}

// The tactics comparison drives Tolvar (xboard) and a stand-in UCI engine over
// a two-position file: a back-rank mate that Tolvar finds, and a position
// whose "best move" is a quiet king move where Tolvar takes a queen. The
// stand-in shows a wrong line first and the best move 0.3 s later, so its time
// to the solution is that of the line, not of its first output.
TEST(ScriptsBlackBox, TacticsCompareCountsSolvedPositionsAndTheTimeToTheSolution) {
  if (std::system("node --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no node";
  BlackBoxDir dir;
  dir.Write("two.epd",
            "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#; id \"mate\";\n"
            "4k3/8/8/3q4/8/8/8/3RK3 w - - bm Kf1; id \"quiet\";\n");
  dir.Write("fake_uci",
            "#!/bin/sh\n"
            "while read -r line; do\n"
            "  case \"$line\" in\n"
            "    uci) echo 'id name fake'; echo uciok ;;\n"
            "    isready) echo readyok ;;\n"
            "    'position fen 6k1/'*) pos=mate ;;\n"
            "    'position fen 4k3/'*) pos=quiet ;;\n"
            "    go*) if [ \"$pos\" = mate ]; then echo 'info depth 1 score cp 0 pv a1a7'; echo 'bestmove a1a7';\n"
            "         elif [ \"$line\" = 'go depth 3' ] || [ \"${line#go movetime}\" != \"$line\" ]; then\n"
            "              echo 'info depth 1 score cp 0 pv d1d2'; sleep 0.3;\n"
            "              echo 'info depth 2 score cp 0 nodes 5000 pv e1f1 e8e7'; echo 'bestmove e1f1';\n"
            "         else echo 'bestmove d1d2'; fi ;;\n"
            "    quit) exit 0 ;;\n"
            "  esac\n"
            "done\n");
  fs::permissions(dir.File("fake_uci"), fs::perms::owner_all);
  const std::string command = "cd '" + dir.path() + "' && node '" + ScriptPath("tactics_compare.js") +
                              "' --binary '" TOLVAR_BINARY "' --time 0.3 --engine name=fake cmd='" +
                              dir.File("fake_uci") + "' proto=uci two.epd > said 2>&1";
  const int status = std::system(command.c_str());
  const std::string said = dir.Read("said");
  if (said.find("no match runner at") != std::string::npos) GTEST_SKIP() << said;
  ASSERT_EQ(status, 0) << said;
  const char* expected[] = {
      "two.epd        tolvar    solved   1 of   2",
      "two.epd        fake      solved   1 of   2",
      "median nodes 5000\n",
      "Missed by tolvar and solved by another (1):\ntwo.epd        quiet   bm Kf1     tolvar Rxd5    solved by fake (",
  };
  for (const char* text : expected) EXPECT_NE(said.find(text), std::string::npos) << text << "\nin:\n" << said;
  std::smatch found;
  ASSERT_TRUE(std::regex_search(said, found, std::regex("fake +quiet +bm Kf1 +played Kf1 +found +([0-9.]+) s")))
      << said;
  const double seconds = std::stod(found[1].str());
  EXPECT_GE(seconds, 0.25) << said;
  EXPECT_LT(seconds, 2.0) << said;
  EXPECT_TRUE(std::regex_search(said, std::regex("tolvar +mate +bm Ra8# +played Ra8# +found"))) << said;
  EXPECT_TRUE(std::regex_search(said, std::regex("fake +mate +bm Ra8# +played Ra7 +depth"))) << said;

  // At a fixed depth the engine is told that depth: this one finds the king move at depth 3 only.
  for (const auto& [depth, solved] : {std::pair{"3", "1"}, std::pair{"4", "0"}}) {
    const std::string fixed = "cd '" + dir.path() + "' && node '" + ScriptPath("tactics_compare.js") +
                              "' --binary none --depth " + depth + " --engine name=fake cmd='" + dir.File("fake_uci") +
                              "' proto=uci two.epd > said 2>&1";
    ASSERT_EQ(std::system(fixed.c_str()), 0) << dir.Read("said");
    const std::string text = std::string("two.epd        fake      solved   ") + solved + " of   2";
    EXPECT_NE(dir.Read("said").find(text), std::string::npos) << "depth " << depth << ":\n" << dir.Read("said");
    EXPECT_NE(dir.Read("said").find(std::string("2 positions, depth ") + depth + " each"), std::string::npos);
  }

  // A best move that is not legal in its position stops the run before any search.
  dir.Write("bad.epd", "4k3/8/8/3q4/8/8/8/3RK3 w - - bm Qh5; id \"bad\";\n");
  const std::string bad = "cd '" + dir.path() + "' && node '" + ScriptPath("tactics_compare.js") +
                          "' --binary '" TOLVAR_BINARY "' bad.epd > said 2>&1";
  EXPECT_NE(std::system(bad.c_str()), 0);
  EXPECT_NE(dir.Read("said").find("bad.epd:1: best move \"Qh5\" is not legal"), std::string::npos) << dir.Read("said");
}

// The error positions of a player and the judging of other engines' moves in
// them, with a stand-in judge that scores a four-ply game: 1. f3 e5 2. g4??
// Qh4#. Only Tolvar's second move loses more than 100 cp (-60 before, mated
// after); then, in that position, the move g4 loses 1440 cp and Nc3 nothing.
TEST(ScriptsBlackBox, JudgePositionsFindsThePlayersErrorsAndJudgesOtherMoves) {
  if (std::system("python3 --version > /dev/null 2>&1 && node --version > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no python3 or node";
  }
  const std::string chess_js = ChessJsDirectory();
  if (chess_js.empty()) GTEST_SKIP() << "no chess.js";
  BlackBoxDir dir;
  dir.Write("game.pgn",
            "[Event \"x\"]\n[White \"tolvar\"]\n[Black \"other\"]\n[Result \"0-1\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n");
  const std::string after_e5 = "rnbqkbnr/pppp1ppp/8/4p3/8/5P2/PPPPP1PP/RNBQKBNR w";
  dir.Write("fake_judge",
            "#!/bin/sh\n"
            "while read -r line; do\n"
            "  case \"$line\" in\n"
            "    isready) echo readyok ;;\n"
            "    'position fen " + after_e5 + "'*'moves g2g4') s='mate 1'; b=d8h4 ;;\n"
            "    'position fen " + after_e5 + "'*'moves b1c3') s='cp 40'; b=d7d5 ;;\n"
            "    'position fen " + after_e5 + "'*) s='cp -60'; b=b1c3 ;;\n"
            "    'position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w'*) s='cp 20'; b=e2e4 ;;\n"
            "    'position fen rnbqkbnr/pppppppp/8/8/8/5P2/PPPPP1PP/RNBQKBNR b'*) s='cp 50'; b=e7e5 ;;\n"
            "    'position fen rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b'*) s='mate 1'; b=d8h4 ;;\n"
            "    'position fen '*) s='mate 0'; b='(none)' ;;\n"
            "    go*) echo \"info depth 11 score $s\"; echo \"bestmove $b\" ;;\n"
            "    quit) exit 0 ;;\n"
            "  esac\n"
            "done\n");
  fs::permissions(dir.File("fake_judge"), fs::perms::owner_all);
  const std::string script = "cd '" + dir.path() + "' && TOLVAR_CHESS_JS='" + chess_js + "' python3 '" +
                             ScriptPath("judge_positions.py") + "' ";
  ASSERT_EQ(std::system((script + "errors --player tolvar --workers 1 --referee ./fake_judge --out errors.epd game.pgn "
                                  "> said 2>&1").c_str()),
            0)
      << dir.Read("said");
  EXPECT_NE(dir.Read("said").find("1 games, 1 positions where tolvar lost more than 100 cp (all)"), std::string::npos)
      << dir.Read("said");
  EXPECT_EQ(dir.Read("errors.epd"), after_e5 + " KQkq - bm b1c3; id \"e-001\"; pm g4; c0 \"game game.pgn:1 ply 3 judge -60 loss 1440\";\n");

  dir.Write("results.json",
            "[{\"engine\": \"x\", \"file\": \"errors.epd\", \"id\": \"e-001\", \"played\": \"g4\", \"playedLan\": \"g2g4\"},\n"
            " {\"engine\": \"y\", \"file\": \"errors.epd\", \"id\": \"e-001\", \"played\": \"Nc3\", \"playedLan\": \"b1c3\"},\n"
            " {\"engine\": \"z\", \"file\": \"other.epd\", \"id\": \"e-001\", \"played\": \"g4\", \"playedLan\": \"g2g4\"}]\n");
  ASSERT_EQ(std::system((script + "moves --workers 1 --referee ./fake_judge errors.epd results.json > said 2>&1").c_str()), 0)
      << dir.Read("said");
  const char* expected[] = {
      "x          moves    1  average loss 1440.0 cp  >100 cp 100.0 %  >300 cp 100.0 %  the player's move 100.0 %",
      "y          moves    1  average loss    0.0 cp  >100 cp   0.0 %  >300 cp   0.0 %  the player's move   0.0 %",
  };
  for (const char* text : expected) EXPECT_NE(dir.Read("said").find(text), std::string::npos) << text << "\nin:\n" << dir.Read("said");
  // The result of a run over another file with the same id is not judged here.
  EXPECT_EQ(dir.Read("said").find("\nz "), std::string::npos) << dir.Read("said");
}

// The move-by-move listing against a stand-in referee whose scores are set
// per position: a mate counts 1500, the loss is taken from the mover's side
// for either colour, a game set up from a FEN keeps its move numbers (so its
// moves are endgame moves), games without the player and games that cannot
// be read stay out, the latter named; the filters keep exactly the moves
// made within the score bound that lost enough in the phases asked for;
// each move carries the comment the game file holds after it.
TEST(ScriptsBlackBox, JudgeMovesListsThePlayersWorstMovesWithTheRefereesBestMove) {
  if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  if (std::system("node --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no node";
  const std::string chess_js = ChessJsDirectory();
  if (chess_js.empty()) GTEST_SKIP() << "no chess.js";
  BlackBoxDir dir;
  const fs::path fixture = fs::path(TOLVAR_DATA_DIR) / "judge_moves";
  dir.Write("referee", "#!/bin/sh\nexec python3 '" + (fixture / "referee.py").string() + "' '" +
                           (fixture / "scores.tsv").string() + "'\n");
  fs::permissions(dir.File("referee"), fs::perms::owner_all);
  // Run from the fixture's folder, so the games are named "games.pgn" as given.
  const std::string run = "cd '" + fixture.string() + "' && TOLVAR_CHESS_JS='" + chess_js + "' python3 '" +
                          ScriptPath("judge_moves.py") + "' --player tolvar ";
  const std::string script = run + "--referee '" + dir.File("referee") + "' ";
  const std::string games = " games.pgn";

  ASSERT_EQ(std::system((script + games + " > '" + dir.File("all") + "' 2> '" + dir.File("err") + "'").c_str()), 0)
      << dir.Read("err");
  const std::string all = dir.Read("all");
  const char* in_order[] = {
      "# 3 games, 9 moves of tolvar judged at depth 11, 9 listed\n",
      "1470\t-30\t-1500\topening\tgames.pgn:1\t6\tblack\tpeer\tNf6 g8f6\td8e7\t-\t"
      "r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 3 3\n",
      "1430\t-70\t-1500\topening\tgames.pgn:2\t3\twhite\tpeer\tg4 g2g4\td2d4\ta blunder\t"
      "rnbqkbnr/pppp1ppp/8/4p3/8/5P2/PPPPP1PP/RNBQKBNR w KQkq - 0 2\n",
      "350\t-250\t-600\tendgame\tgames.pgn:4\t66\tblack\tpeer\tKd6 d5d6\td5c6\t-\t8/8/8/3k4/3P4/3K4/8/8 b - - 2 33\n",
      "240\t-60\t-300\tendgame\tgames.pgn:4\t62\tblack\tpeer\tKe5 d5e5\td5c5\t-\t8/8/8/3k4/8/4K3/3P4/8 b - - 2 31\n",
      "80\t20\t-60\topening\tgames.pgn:2\t1\twhite\tpeer\tf3 f2f3\te2e4\t",
      "50\t-400\t-450\tendgame\tgames.pgn:4\t64\t",
      "10\t-50\t-60\tendgame\tgames.pgn:4\t60\t",
      "5\t-20\t-25\topening\tgames.pgn:1\t2\tblack\tpeer\te5 e7e5\te7e5\t-0.10/8 0.1s\t",
      "5\t-10\t-15\topening\tgames.pgn:1\t4\t",
  };
  size_t at = 0;
  for (const char* line : in_order) {
    const size_t found = all.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\nafter offset " << at << " in:\n" << all;
    at = found + 1;
  }
  EXPECT_EQ(all.find("games.pgn:3"), std::string::npos) << all;
  EXPECT_NE(dir.Read("err").find("games.pgn game 5 left out"), std::string::npos) << dir.Read("err");

  // Named by another path, the file keeps that name, so match folders that
  // all hold a "games.pgn" stay apart.
  const std::string filtered =
      script + "--max-before 300 --min-loss 150 --phase middlegame,endgame ../judge_moves/games.pgn";
  ASSERT_EQ(std::system((filtered + " > '" + dir.File("worst") + "' 2>&1").c_str()), 0) << dir.Read("worst");
  const std::string worst = dir.Read("worst");
  EXPECT_NE(worst.find("9 moves of tolvar judged at depth 11, 2 listed\n"), std::string::npos) << worst;
  EXPECT_NE(worst.find("\n350\t-250\t-600\tendgame\t../judge_moves/games.pgn:4\t66\t"), std::string::npos) << worst;
  EXPECT_NE(worst.find("\n240\t-60\t-300\tendgame\t../judge_moves/games.pgn:4\t62\t"), std::string::npos) << worst;

  const struct {
    std::string arguments;
    const char* said;
  } failures[] = {
      {script + "'" + dir.File("none.pgn") + "'", "no such PGN file: "},
      {script + "--phase middle" + games, "unknown phase in --phase middle"},
      {run + "--referee '" + dir.File("nothing") + "'" + games, "cannot run"},
  };
  for (const auto& failure : failures) {
    EXPECT_NE(std::system((failure.arguments + " > '" + dir.File("said") + "' 2>&1").c_str()), 0) << failure.arguments;
    EXPECT_NE(dir.Read("said").find(failure.said), std::string::npos) << failure.arguments << ": " << dir.Read("said");
  }
}

}  // namespace
