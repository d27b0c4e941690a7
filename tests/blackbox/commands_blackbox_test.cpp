// The command processor seen from outside: which entry typed abbreviations
// reach, comments and shell lines, over-long lines, and the position and PGN
// commands with their files.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "blackbox_support.h"

namespace {

// The lines a session printed after its start-up, prompts removed.
std::string SessionOutput(const TolvarRun& run) {
  std::string out = run.output;
  size_t banner = out.find("(1 cpus)\n\n");
  if (banner != std::string::npos) out = out.substr(banner + 10);
  for (const char* prompt : {"White(1): ", "Black(1): "}) {
    for (size_t at = out.find(prompt); at != std::string::npos; at = out.find(prompt)) out.erase(at, 10);
  }
  return out;
}

// The answers of a session in order: each search depth it set, and for each
// line `other` matches its first group, or "none" when it has no group.
std::string AnswerOrder(const std::string& output, const std::string& other) {
  const std::regex answer("search depth set to (\\d+)\\.|" + other);
  std::string order;
  for (std::sregex_iterator it(output.begin(), output.end(), answer), end; it != end; ++it)
    order += ((*it)[1].matched ? (*it)[1].str() : it->size() > 2 && (*it)[2].matched ? (*it)[2].str() : "none") + " ";
  return order;
}

TEST(CommandsBlackBox, WordsNoEntrySelectsAreReadAsMoves) {
  BlackBoxDir dir;
  // "ed" is refused for edit; "Quit" differs in case; "perftx" is longer than
  // any name; "playothe" is a prefix of an exact entry. None selects a
  // command, so each is read as a move and refused as one.
  TolvarRun run = dir.Run("ed\nQuit\nperftx 1\nplayothe\n !echo no\n");
  EXPECT_EQ(SessionOutput(run),
            "Illegal move: ed\n"
            "Illegal move (unrecognizable): Quit\n"
            "Illegal move: perftx\n"
            "Illegal move (unrecognizable): playothe\n"
            "Illegal move (unrecognizable): !echo\n");
}

TEST(CommandsBlackBox, GuiModeAnswersUnknownWordsAsUnknownCommands) {
  BlackBoxDir dir;
  // A GUI would take "Illegal move" as the refusal of its last move: only
  // words of move form get it; protocol words this program lacks do not.
  TolvarRun run = dir.Run(
      "xboard\nforce\nQuit\nmemory 64\nZz9\nfoo\nbar\nhover e4\ncores 4\nexclude e2e4\negtpath syzygy /tb\n"
      "e2e5\nQh5\nusermove bar\ne4\nsavepos\n");
  for (const char* word : {"Quit", "memory", "Zz9", "foo", "bar", "hover", "cores", "exclude", "egtpath"})
    EXPECT_NE(run.output.find(std::string("Error (unknown command): ") + word + "\n"), std::string::npos) << word;
  EXPECT_NE(run.output.find("Illegal move: e2e5\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Illegal move: Qh5\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Illegal move: bar\n"), std::string::npos) << run.output;
  EXPECT_EQ(CountOccurrences(run.output, "Illegal move"), 3) << run.output;
  EXPECT_EQ(CountOccurrences(run.output, "Error (unknown command)"), 9) << run.output;
  // The one legal move was played.
  EXPECT_NE(run.output.find("setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq\n"), std::string::npos);
}

TEST(CommandsBlackBox, CommentsEmptyLinesAndShellLines) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run("\n   \n# a comment\n   #indented comment\n!echo shell-ran\n");
  EXPECT_EQ(SessionOutput(run), "shell-ran\n");
}

TEST(CommandsBlackBox, OverLongLineIsCutAndTheNextLineStillRuns) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run("perft 1 " + std::string(700, 'x') + "\nperft 2\n");
  std::string out = SessionOutput(run);
  EXPECT_NE(out.find("ERROR.  input line longer than 511 characters, cut.\n"), std::string::npos);
  EXPECT_EQ(CountOccurrences(out, "total moves=20  time="), 1);
  EXPECT_EQ(CountOccurrences(out, "total moves=400  time="), 1);
  EXPECT_EQ(CountOccurrences(out, "Error (unknown command)"), 0);
}

TEST(CommandsBlackBox, SetboardAndSaveposRoundTrip) {
  struct Case {
    const char* fen;      // as typed: all six fields
    const char* written;  // as savepos writes it (no rights: two blanks and "-")
  };
  const Case cases[] = {
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
       "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq"},
      {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
       "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ"},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w  -"},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
       "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6"},
      {"4k3/8/8/8/8/8/8/4K2R w K - 12 40", "4k3/8/8/8/8/8/8/4K2R w K"},
  };
  for (const Case& c : cases) {
    BlackBoxDir dir;
    // setboard, then savepos to the console and to a file; then the written
    // text read back as a bare FEN line gives the same text again.
    TolvarRun run = dir.Run(std::string("setboard ") + c.fen + "\nsavepos\nsavepos saved.fen\n");
    std::string line = std::string("setboard ") + c.written + "\n";
    EXPECT_EQ(SessionOutput(run), line + "FEN save complete.\nFEN save complete.\n");
    EXPECT_EQ(dir.Read("saved.fen"), line + "exit\n");
    TolvarRun again = dir.Run(std::string(c.written) + "\nsavepos\n");
    EXPECT_EQ(SessionOutput(again), line + "FEN save complete.\n") << c.fen;
  }
}

TEST(CommandsBlackBox, BlackToMoveStartsTheGameRecordWithAPass) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run("setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 7\n");
  EXPECT_NE(run.output.find("Black(1): "), std::string::npos);
  EXPECT_EQ(dir.Read("game.001"), "     pass\n");
}

TEST(CommandsBlackBox, IllegalFenFallsBackToTheStartPosition) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run("setboard 8/8/8/8/8/8/8/8 w\nsavepos\nperft 1\n");
  std::string out = SessionOutput(run);
  EXPECT_NE(out.find("Illegal position, using normal initial chess position\n"), std::string::npos);
  EXPECT_NE(out.find("setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq\n"), std::string::npos);
  EXPECT_NE(out.find("total moves=20  time="), std::string::npos);
}

// A pasted EPD line sets up its position: the operations after the four
// fields or after the counters are not read; a broken counter still refuses
// the line, which leaves the game's start position (the last one set up).
TEST(CommandsBlackBox, PositionLinesIgnoreEpdOperations) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run(
      "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - bm e4; id \"first\";\nsavepos\n"
      "setboard 4k3/8/8/8/8/8/3P4/4K3 b - - 0 1 bm Kd7; id \"two words\";\nsavepos\n"
      "4k3/8/8/8/8/8/2P5/4K3 w - - bm c4; c0 \"a/b\";\nsavepos\n"
      "setboard 4k3/8/8/8/8/8/1P6/4K3 w - - 10000 1 bm b4;\nsavepos\n");
  EXPECT_EQ(SessionOutput(run),
            "setboard 4k3/8/8/8/8/8/4P3/4K3 w  -\nFEN save complete.\n"
            "setboard 4k3/8/8/8/8/8/3P4/4K3 b  -\nFEN save complete.\n"
            "setboard 4k3/8/8/8/8/8/2P5/4K3 w  -\nFEN save complete.\n"
            "half-move count is bad.\nbad string = \"4k3/8/8/8/8/8/1P6/4K3\"\n"
            "Illegal position, using normal initial chess position\n"
            "setboard 4k3/8/8/8/8/8/2P5/4K3 w  -\nFEN save complete.\n");
}

TEST(CommandsBlackBox, WildSevenAndItsRefusals) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run("wild\nwild 6\nsavepos\nwild 7\nsavepos\nperft 1\n");
  EXPECT_EQ(SessionOutput(run).substr(0, 200).find("usage:  wild <value>\n"
                                                  "sorry, only wild7 implemented at present\n"
                                                  "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq\n"),
            0u);
  EXPECT_NE(run.output.find("setboard 4k3/5ppp/8/8/8/8/PPP5/3K4 w  -\n"), std::string::npos) << run.output;
  // White's three pawns have two pushes each, the king on d1 four steps.
  EXPECT_NE(run.output.find("total moves=10  time="), std::string::npos);
}

TEST(CommandsBlackBox, PgnTagsAreSetAndListed) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run(
      "pgn Event Club Championship\npgn Round 3 4\npgn event ignored\npgn White\n"
      "pgn WhiteElo 2100\ntags\n");
  std::string out = SessionOutput(run);
  EXPECT_EQ(out.find("usage:  pgn <tag> <value>\n[Event \"Club Championship \"]\n[Site \"?\"]\n[Date \""), 0u);
  EXPECT_NE(out.find("\"]\n[Round \"3\"]\n[White \"unknown\"]\n[WhiteElo \"2100\"]\n[Black \"Tolvar 22.1 VQ\"]\n"
                     "[BlackElo \"\"]\n[Result \"*\"]\n"),
            std::string::npos);
}

TEST(CommandsBlackBox, PerftRefusesDepthsOutsideTheRecord) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run("perft\nperft 0\nperft x\nperft 65\nperft 1\n");
  EXPECT_EQ(SessionOutput(run).find("usage:  perftest <depth>\nusage:  perft <maxply>\nusage:  perft <maxply>\n"
                                    "usage:  perft <maxply>\ntotal moves=20  time="),
            0u);
}

TEST(CommandsBlackBox, FileNamesKeepTheirSlashes) {
  BlackBoxDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  const std::string start = "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq\nexit\n";
  // A directory cannot be written; a name with "/" is the whole path, in a
  // line with few slashes as in one with many.
  TolvarRun run = dir.Run("savepos .\nsavepos sub/x.fen\nsavepos " + dir.File("sub/abs.fen") +
                          "\nsavegame sub/game.pgn\nlog all sub/tail.txt\nsavepos /no/such/dir/y.fen\n");
  const std::string out = SessionOutput(run);
  EXPECT_NE(out.find("unable to open . for write.\n"), std::string::npos) << out;
  EXPECT_NE(out.find("unable to open /no/such/dir/y.fen for write.\n"), std::string::npos) << out;
  EXPECT_EQ(dir.Read("sub/x.fen"), start);
  EXPECT_EQ(dir.Read("sub/abs.fen"), start);
  EXPECT_NE(dir.Read("sub/game.pgn").find("[Event "), std::string::npos);
  EXPECT_TRUE(dir.Exists("sub/tail.txt"));
  EXPECT_FALSE(dir.Exists("no"));
}

// Lines sent to standard input are never dropped and run in the order sent:
// "exit" typed at the console, a command file's end, a second "input" and an
// "exit" inside a file drop nothing but the file's own remaining lines.
TEST(CommandsBlackBox, CommandFilesNeverDropOrReorderStandardInput) {
  BlackBoxDir dir;
  dir.Write("cmds.txt", "sd 3\nsd 4\n");
  dir.Write("stop.txt", "sd 8\nexit\nsd 9\n");
  dir.Write("tail.txt", "sd 10");
  TolvarRun run = dir.Run(
      "exit\nsd 2\ninput cmds.txt\nsd 5\ninput nofile\nsd 6\ninput stop.txt\nsd 7\ninput tail.txt\nsd 11\n");
  EXPECT_EQ(AnswerOrder(run.output, "file does not exist\\."), "2 3 4 5 none 6 8 7 10 11 ") << run.output;
  EXPECT_EQ(run.exit_code, 0);
}

// A file name longer than a command word holds is refused, never cut to a
// shorter name: the file the shorter name belongs to keeps what it held.
TEST(CommandsBlackBox, OverLongFileNamesAreRefusedAndNoOtherFileIsWritten) {
  const std::string longer(130, 'a');
  const std::string cut(127, 'a');
  const struct {
    std::string line;
    std::string other;  // the file a cut name would write or read
  } cases[] = {
      {"savegame " + longer, cut},
      {"savepos " + longer, cut},
      {"log +1 " + longer, cut},
      {"evaluation save " + longer, cut + ".cpf"},
      {"personality save " + longer, cut + ".cpf"},
      {"input " + longer, cut},
  };
  for (const auto& c : cases) {
    BlackBoxDir dir;
    dir.Write(c.other, "sd 7\n");
    TolvarRun run = dir.Run(c.line + "\nquit\n");
    const std::string out = SessionOutput(run);
    EXPECT_EQ(out, "ERROR.  file name longer than 127 characters, nothing done.\n") << c.line;
    EXPECT_EQ(dir.Read(c.other), "sd 7\n") << c.line;
    EXPECT_FALSE(dir.Exists(longer)) << c.line;
  }
}

// "log off" stops logging and removes the log it stops; the game record stays.
TEST(CommandsBlackBox, LogOffRemovesTheLog) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run("log off\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_FALSE(dir.Exists("log.001"));
  EXPECT_TRUE(dir.Exists("game.001"));
}

// A command file that would run again from inside itself, directly, through
// another name for it, through a second file or from its last, unended line,
// is refused; the file that asked goes on, and standard input after it.
TEST(CommandsBlackBox, CommandFilesThatRunThemselvesAreRefused) {
  BlackBoxDir dir;
  dir.Write("self.txt", "sd 3\ninput ./self.txt\nsd 4\n");
  dir.Write("a.txt", "sd 5\ninput b.txt\nsd 6\n");
  dir.Write("b.txt", "sd 7\ninput a.txt\nsd 8\n");
  dir.Write("tail.txt", "sd 10\ninput tail.txt");
  TolvarRun run = dir.Run("input self.txt\nsd 2\ninput a.txt\nsd 9\ninput tail.txt\nsd 11\ninput self.txt\n");
  EXPECT_EQ(AnswerOrder(run.output, "ERROR\\.  command file (\\S+) is already being read, not read again\\."),
            "3 ./self.txt 4 2 5 7 a.txt 8 9 10 tail.txt 11 3 ./self.txt 4 ")
      << run.output;
  EXPECT_EQ(run.exit_code, 0);
}

// A directory where a file is expected is a file that cannot be opened: its
// message, and the session goes on (under a GUI too, in the middle of a game).
TEST(CommandsBlackBox, DirectoriesAreFilesThatCannotBeOpened) {
  BlackBoxDir dir;
  std::filesystem::create_directory(dir.File("d"));
  std::filesystem::create_directory(dir.File("tolvar.rc"));
  std::filesystem::create_directory(dir.File("tolvar.hlp"));
  TolvarRun run = dir.Run("xboard\nnew\nforce\ne4\ninput d\nload d title\nhelp savegame\ne5\nsavepos\nquit\n");
  const std::string out = run.output;
  EXPECT_EQ(CountOccurrences(out, "file does not exist.\n"), 2) << out;
  // The help beside the program answers, as when there is none here.
  EXPECT_NE(out.find("savegame [file]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq\n"), std::string::npos) << out;
  EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
