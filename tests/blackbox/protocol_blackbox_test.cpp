// Protocol sessions through a pipe as a graphical interface sends them, with
// the replies it waits for: the handshake, ping and pong around the engine's
// move, moves in force mode, takebacks, set-up positions, the editor, draw
// offers, mates and the game-record file.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "blackbox_support.h"

namespace {

// The lines after the protocol handshake's "feature done=1".
std::string AfterHandshake(const std::string& out) {
  size_t at = out.find("feature done=1\n");
  return at == std::string::npos ? out : out.substr(at + 15);
}

const std::vector<std::pair<std::string, std::string>> kGui = {{"TOLVAR_XBOARD", "1"}};

TEST(ProtocolBlackBox, HandshakeAnnouncesTheFeaturesOnce) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run("xboard\nprotover 2\nping 1\nquit\n", {}, kGui);
  EXPECT_EQ(WithoutThreadDiscovery(run.output).rfind("feature done=0\n", 0), 0u);
  EXPECT_NE(run.output.find("\ntellicsnoalias set 1 Tolvar v22.1 VQ (1 cpus)\n"
                            "tellicsnoalias kibitz Hello from Tolvar v22.1 VQ! (1 cpus)\n"
                            "feature ping=1 setboard=1 san=1 time=1 draw=1\n"
                            "feature sigint=0 sigterm=0 reuse=1 analyze=1\n"
                            "feature myname=\"Tolvar-22.1 VQ\" name=1\n"
                            "feature playother=1 colors=0\n"
                            "feature variants=\"normal,nocastle\"\n"
                            "feature done=1\n"
                            "pong 1\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(CountOccurrences(run.output, "feature done=1"), 1);
  EXPECT_EQ(CountOccurrences(run.output, "White(1): "), 1);  // the prompt before "xboard" only
  EXPECT_EQ(run.exit_code, 0);
}

TEST(ProtocolBlackBox, ForcedMovesThenGoAnswersPingsAroundTheMove) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run(
      "xboard\nprotover 2\nnew\nforce\nlevel 40 5 0\nsd 2\npost\ne4\ne7e5\nping 1\ntime 30000\notim 30000\ngo\nping 2\n"
      "quit\n",
      {}, kGui);
  std::string out = AfterHandshake(run.output);
  std::smatch match;
  ASSERT_TRUE(std::regex_search(out, match, std::regex("pong 1\n(.*\n)*move (\\S+)\n(.*\n)*pong 2\n")))
      << out;
  EXPECT_EQ(out.find("Illegal"), std::string::npos);
  EXPECT_EQ(out.find("time used"), std::string::npos);  // only the GUI's own lines
  std::string record = dir.Read("game.001");
  ASSERT_EQ(record.size(), 30u) << record;
  EXPECT_EQ(record.substr(0, 20), "       e4\n       e5\n");
  EXPECT_EQ(record.substr(20), std::string(9 - match[2].length(), ' ') + match[2].str() + "\n");
  EXPECT_EQ(run.exit_code, 0);
}

TEST(ProtocolBlackBox, UndoRemoveAndIllegalMovesKeepThePosition) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run("xboard\nprotover 2\nnew\nforce\ne4\ne5\nNf3\nremove\nsavepos\nundo\nsavepos\ne5\nquit\n", {},
                          kGui);
  std::string out = AfterHandshake(run.output);
  EXPECT_EQ(out,
            "tellicsnoalias set 1 Tolvar v22.1 VQ (1 cpus)\n"
            "NOTICE: 60 moves to next time control\n"
            "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq\nFEN save complete.\n"
            "NOTICE: 60 moves to next time control\n"
            "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq\nFEN save complete.\n"
            "Illegal move: e5\n");
}

TEST(ProtocolBlackBox, SetUpPositionsAndTheEditorThenAMateInOne) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run(
      "xboard\nprotover 2\nnew\nforce\nsetboard 6k1/5ppp/8/8/8/8/8/R5K1 w - -\nsd 3\ngo\nresult 1-0 {White mates}\n"
      "new\nforce\nedit\n#\nKe1\nPe2\nc\nKe8\n.\nsavepos\nquit\n",
      {}, kGui);
  std::string out = AfterHandshake(run.output);
  EXPECT_NE(out.find("move Ra8#\n1-0 {White mates}\n"), std::string::npos) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("setboard 4k3/8/8/8/8/8/4P3/4K3 w +-\n"))) << out;
  EXPECT_EQ(run.exit_code, 0);
}

TEST(ProtocolBlackBox, DrawOfferIsAnsweredBeforeTheMoveAndHardEasyAreQuiet) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run("xboard\nprotover 2\nnew\nhard\neasy\nsd 2\ndraw\ngo\nquit\n", {}, kGui);
  std::string out = AfterHandshake(run.output);
  EXPECT_TRUE(std::regex_search(out, std::regex("tellics decline\n(.*\n)*move \\S+\n"))) << out;
  EXPECT_EQ(out.find("pondering"), std::string::npos);
}

TEST(ProtocolBlackBox, VariantNocastleIsANewGameWithoutCastling) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run("xboard\nprotover 2\nnew\nforce\nvariant nocastle\nsavepos\nquit\n", {}, kGui);
  std::string out = AfterHandshake(run.output);
  EXPECT_NE(out.find("command=[variant nocastle]\n"), std::string::npos);
  EXPECT_TRUE(std::regex_search(out, std::regex("setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w +-\n")))
      << out;
  EXPECT_EQ(out.find("move "), std::string::npos);  // force mode: no move
}

// "variant" starts the engine's turn, as "go" does, and the game goes on at
// the move number it had: the engine's move is recorded for move 12.
TEST(ProtocolBlackBox, VariantStartsThinkingAndKeepsTheMoveNumber) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run("xboard\nprotover 2\nnew\nsd 1\nmn 12\nvariant nocastle\nquit\n", {}, kGui);
  std::string out = AfterHandshake(run.output);
  std::smatch move;
  ASSERT_TRUE(std::regex_search(out, move, std::regex("command=\\[variant nocastle\\]\n(.*\n)*move (\\S+)\n"))) << out;
  const std::string record = dir.Read("game.001");
  ASSERT_EQ(record.size(), 230u) << out;
  EXPECT_EQ(record.substr(220), std::string(9 - move[2].length(), ' ') + move[2].str() + "\n");
  EXPECT_EQ(run.exit_code, 0);
}

// "bk" answers the book window in its form (lines after a tab, then an
// empty line) even when there is no book move to show.
TEST(ProtocolBlackBox, BkWithoutABookMoveSaysSo) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run("xboard\nprotover 2\nnew\nbk\nquit\n", {}, kGui);
  EXPECT_NE(AfterHandshake(run.output).find("\tno book move\n\n"), std::string::npos) << run.output;
}

// A takeback at the start of a game set up with Black to move has nothing to
// take back: the position and the side to move stay, and the engine then
// moves for Black.
TEST(ProtocolBlackBox, TakebacksBeforeTheSetUpStartChangeNothing) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run(
      "xboard\nprotover 2\nnew\nforce\nsetboard 4k3/8/8/8/8/8/4R3/4K3 b - - 0 1\nundo\nsavepos\n"
      "Kd8\nremove\nsavepos\nundo\nsavepos\nsd 2\ngo\nquit\n",
      {}, kGui);
  std::string out = AfterHandshake(run.output);
  EXPECT_EQ(CountOccurrences(out, "no move to take back.\n"), 2) << out;
  EXPECT_NE(out.find("no move to take back.\nsetboard 4k3/8/8/8/8/8/4R3/4K3 b  -\n"), std::string::npos) << out;
  EXPECT_NE(out.find("no move to take back.\nsetboard 3k4/8/8/8/8/8/4R3/4K3 w  -\n"), std::string::npos) << out;
  // The second undo takes Kd8 back: Black to move again, and Black moves.
  EXPECT_TRUE(std::regex_search(out, std::regex("setboard 4k3/8/8/8/8/8/4R3/4K3 b  -\n(.*\n)*move K[^x\n]+\n"))) << out;
  EXPECT_EQ(out.find("Rxe8"), std::string::npos) << out;
  EXPECT_EQ(run.exit_code, 0);
}

// A GUI may count its pings from 0: every "ping N" gets "pong N", at once
// while the engine waits, after the move while it thinks, none lost.
TEST(ProtocolBlackBox, EveryPingIsAnsweredZeroIncluded) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run("xboard\nprotover 2\nping 0\nnew\nforce\nsd 2\ngo\nping 0\nping 1\nping 2\nquit\n", {}, kGui);
  std::string out = AfterHandshake(run.output);
  EXPECT_TRUE(std::regex_search(out, std::regex("^pong 0\n(.*\n)*move \\S+\npong 0\npong 1\npong 2\n"))) << out;
  EXPECT_EQ(CountOccurrences(out, "pong "), 4) << out;
}

// A ping's number comes back as the GUI sent it, however long; carriage
// returns at the end of a line are line noise, however many.
TEST(ProtocolBlackBox, PingNumbersAndTrailingCarriageReturnsAsSent) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run(
      "xboard\nprotover 2\nping 99999999999\nping -0042\nping abc\n\r\r\nnew\nforce\n"
      "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\r\r\nping 7\r\r\r\nsavepos\nquit\n",
      {}, kGui);
  const std::string out = AfterHandshake(run.output);
  EXPECT_NE(out.find("pong 99999999999\npong -0042\npong 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("pong 7\nsetboard 4k3/8/8/8/8/8/4P3/4K3 w  -\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Error"), std::string::npos) << out;
  EXPECT_EQ(out.find("tellusererror"), std::string::npos) << out;
}

// The GUI reads the thinking line's score from the engine's side: a queen up
// is a large positive score whichever colour the engine plays.
TEST(ProtocolBlackBox, ThinkingScoresAreFromTheEnginesSide) {
  const char* positions[] = {"3qk3/8/8/8/8/8/8/4K3 b - - 0 1", "4k3/8/8/8/8/8/8/3QK3 w - - 0 1"};
  for (const char* fen : positions) {
    BlackBoxDir dir;
    TolvarRun run = dir.Run(std::string("xboard\nprotover 2\nnew\nforce\npost\nnoise 0\nsetboard ") + fen + "\nsd 4\ngo\nquit\n",
                            {}, kGui);
    const std::string out = AfterHandshake(run.output);
    const std::regex thinking("\n\\s*(\\d+)\\s+(-?\\d+)\\s+\\d+\\s+\\d+ ");
    int lines = 0;
    for (std::sregex_iterator it(out.begin(), out.end(), thinking), end; it != end; ++it, ++lines)
      EXPECT_GT(std::stoi((*it)[2].str()), 500) << fen << "\n" << out;
    EXPECT_GT(lines, 0) << out;
  }
}

// With "flag on" the opponent's flag fall is claimed where the GUI sees it,
// though GUI mode shows no general console line.
TEST(ProtocolBlackBox, FlagForfeitReachesTheGui) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run("xboard\nprotover 2\nnew\nflag on\notime 500\notime 0\nquit\n", {}, kGui);
  EXPECT_EQ(AfterHandshake(run.output), "tellicsnoalias set 1 Tolvar v22.1 VQ (1 cpus)\n0-1 {White ran out of time}\n");
}

// A position the engine refuses leaves the GUI's board and the engine's
// apart: the GUI is told, and moves and "go" are refused until it sets up a
// position again.
TEST(ProtocolBlackBox, RefusedSetboardRefusesMovesUntilTheNextSetUp) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run(
      "xboard\nprotover 2\nnew\nforce\nsetboard 4k3/8/8/8/8/8/8/4K3/8 w - - 0 1\ne4\ngo\n"
      "setboard 4k3/44/8/8/8/8/8/4K3 w - - 0 1\ne4\n"
      "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - -1 1\ne4\n"
      "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 10000 1\ne4\n"
      "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\ne4\nsavepos\n"
      "setboard 8/8/8/8/8/8/8/8 w\nnew\nforce\ne4\nsavepos\nquit\n",
      {}, kGui);
  const std::string out = AfterHandshake(run.output);
  EXPECT_EQ(CountOccurrences(out, "tellusererror Illegal position\n"), 5) << out;
  EXPECT_EQ(CountOccurrences(out, "Illegal move: e4\n"), 4) << out;
  EXPECT_NE(out.find("Error (illegal position): go\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("\nmove "), std::string::npos) << out;
  // A good position takes moves again, and so does a new game.
  EXPECT_NE(out.find("setboard 4k3/8/8/8/4P3/8/8/4K3 b  -\n"), std::string::npos) << out;
  EXPECT_NE(out.find("setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq\n"), std::string::npos) << out;
}

}  // namespace

// A draw that the engine's own move brings about is claimed after that move:
// the interface tests a claim against its own board, which must hold the
// move by then, and forfeits a claim that comes first.
TEST(ProtocolBlackBox, DrawClaimsFollowTheMoveThatMakesThem) {
  struct Case {
    const char* setup;
    const char* move;
    const char* result;
  };
  const Case cases[] = {
      {"setboard rnbqkbnr/ppppppp1/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\nNf3\nNf6\nNg1\nNg8\nNf3\nNf6\nNg1\n", "Ng8",
       "1/2-1/2 {Drawn by 3-fold repetition}\n"},
      // The only move takes the last pawn and leaves a lone knight.
      {"drawscore 0\nsetboard k7/8/8/8/8/5n2/6p1/7K w - - 0 1\n", "Kxg2", "1/2-1/2 {Insufficient material}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.move);
    BlackBoxDir dir;
    TolvarRun run = dir.Run(std::string("xboard\nprotover 2\nnew\nforce\nsd 2\n") + c.setup + "go\nquit\n", {}, kGui);
    const std::string out = AfterHandshake(run.output);
    EXPECT_NE(out.find(std::string("move ") + c.move + "\n" + c.result), std::string::npos) << out;
    EXPECT_EQ(CountOccurrences(out, c.result), 1) << out;
  }
}

// In analysis mode a "ping" is answered at once, also when the search has
// ended by itself (a depth limit, mate or stalemate on the board) and the
// engine waits for the interface's next line.
TEST(ProtocolBlackBox, PingsInAnalysisAreAnsweredAtOnce) {
  const char* const setups[] = {"sd 2\n", "setboard 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1\n",
                                "setboard 7k/8/6QK/8/8/8/8/8 b - - 0 1\n"};
  for (const char* setup : setups) {
    SCOPED_TRACE(setup);
    BlackBoxDir dir;
    TolvarRun run =
        dir.Run(std::string("xboard\nprotover 2\nnew\nforce\n") + setup + "analyze\nping 1\nexit\nping 2\nquit\n", {}, kGui);
    const std::string out = AfterHandshake(run.output);
    EXPECT_TRUE(std::regex_search(out, std::regex("pong 1\n(.*\n)*analyze complete\\.\n(.*\n)*pong 2\n"))) << out;
    EXPECT_EQ(CountOccurrences(out, "pong "), 2) << out;
  }
}
