// The GUI protocol and game-control commands through the command processor.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/input.h"
#include "base/output.h"
#include "board/fen.h"
#include "commands/processor.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "test_support.h"

namespace {

struct Answer {
  int result;
  std::string out;
};

// Runs one command line as if it had been typed: the text goes into command_line, where
// ProcessCommand looks for it, and stdout is captured around the call alone. The line must fit
// command_line, because strcpy does not check the length.
Answer Exec(const std::string& line) {
  std::strcpy(command_line, line.c_str());
  testing::internal::CaptureStdout();
  int result = ProcessCommand(RootRecord());
  return {result, testing::internal::GetCapturedStdout()};
}

// The commands work on globals that outlive a test, so TearDown puts back everything the tests
// change here, apart from position_refused and new_game_pending, which the tests using them reset
// themselves.
struct ProtocolFixture : testing::Test {
  void SetUp() override {
    InitTestEnvironment();
    shared->display_flags = 0xcff;
    // A temporary file stands in for the game history; it vanishes when TearDown closes it.
    history_file = std::tmpfile();
    SetupStartPosition(RootRecord());
    game_wtm = 1;
    shared->move_number = 1;
  }
  void TearDown() override {
    std::fclose(history_file);
    history_file = nullptr;
    xboard_mode = 0;
    shared->display_flags = 0xcff;
    shared->thinking = 0;
    shared->pondering = 0;
    force_mode = 0;
    pending_ping_count = 0;
    game_wtm = 1;
    shared->move_number = 1;
    std::strcpy(pgn_white, "unknown");
    std::strcpy(pgn_black, "Tolvar 22.1 VQ");
    std::strcpy(pgn_result, "*");
    resign_threshold = 9;
    resign_streak = 5;
    draw_offered = 0;
    draw_offer_received = 0;
    accept_draws = 1;
    offer_draws = 1;
    ponder = 1;
    post = 0;
  }
};

TEST_F(ProtocolFixture, HandshakeAndFeatureLines) {
  Answer a = Exec("xboard");
  EXPECT_EQ(a.out,
            "\ntellicsnoalias set 1 Tolvar v22.1 VQ (1 cpus)\n"
            "tellicsnoalias kibitz Hello from Tolvar v22.1 VQ! (1 cpus)\n");
  EXPECT_EQ(xboard_mode, 1);
  EXPECT_EQ(shared->display_flags, 0xc40);
  // A second "xboard" prints nothing, so the greeting is sent once per switch into the mode.
  EXPECT_EQ(Exec("xboard").out, "");
  EXPECT_EQ(Exec("protover 2").out,
            "feature ping=1 setboard=1 san=1 time=1 draw=1\n"
            "feature sigint=0 sigterm=0 reuse=1 analyze=1\n"
            "feature myname=\"Tolvar-22.1 VQ\" name=1\n"
            "feature playother=1 colors=0\n"
            "feature variants=\"normal,nocastle\"\n"
            "feature done=1\n");
  EXPECT_EQ(features_done_sent, 1);
  // Version 1 passes silently, with neither features nor an error, while 4 is refused.
  EXPECT_EQ(Exec("protover 1").out, "");
  EXPECT_EQ(Exec("protover 4").out, "ERROR, bogus xboard protocol version received.\n");
  EXPECT_EQ(Exec("rejected usermove").out, "ERROR.  feature usermove rejected by xboard\n");
  Answer accepted = Exec("accepted ping");
  EXPECT_EQ(accepted.result, CommandDone);
  EXPECT_EQ(accepted.out, "");
}

// Every number is a ping, 0 included, and none waiting is lost to a later
// one; a full list answers its oldest at once.
TEST_F(ProtocolFixture, PingIsAnsweredAtOnceOnlyWhilePonderingAndNoneIsLost) {
  EXPECT_EQ(Exec("ping 0").out, "");
  EXPECT_EQ(Exec("ping 7").out, "");
  ASSERT_EQ(pending_ping_count, 2);
  EXPECT_STREQ(pending_pings[0], "0");
  EXPECT_STREQ(pending_pings[1], "7");
  shared->pondering = 1;
  // The pong goes out for 8 only. The two pings already waiting stay in the list, as the unchanged
  // count shows.
  EXPECT_EQ(Exec("ping 8").out, "pong 8\n");
  EXPECT_EQ(pending_ping_count, 2);
  shared->pondering = 0;
  // The list already holds 0 and 7, so counting from 2 fills exactly the slots that are left, each
  // without an answer.
  for (int i = 2; i < kMaxPendingPings; i++) EXPECT_EQ(Exec("ping " + std::to_string(10 + i)).out, "");
  // With every slot taken, the oldest ping, 0, is answered and leaves; the rest move down one
  // place, so 7 comes first and 99 last, and the count stays at the maximum.
  EXPECT_EQ(Exec("ping 99").out, "pong 0\n");
  ASSERT_EQ(pending_ping_count, kMaxPendingPings);
  EXPECT_STREQ(pending_pings[0], "7");
  EXPECT_STREQ(pending_pings[kMaxPendingPings - 1], "99");
}

// The number is kept as sent, beyond any machine word too; a word that does
// not begin with one is the ping 0, as a missing number is.
TEST_F(ProtocolFixture, PingKeepsTheNumberAsSent) {
  // The sign and leading zeros survive in "-0042", and "12x" is cut at the first character that is
  // not a digit, which only works because the text is stored and no number is converted.
  const struct {
    const char* line;
    const char* kept;
  } cases[] = {{"ping 99999999999", "99999999999"}, {"ping -0042", "-0042"}, {"ping 12x", "12"},
               {"ping abc", "0"},                   {"ping", "0"}};
  for (const auto& c : cases) {
    // Emptied for each case, so that slot 0 holds this line's ping and not the one before.
    pending_ping_count = 0;
    Exec(c.line);
    ASSERT_EQ(pending_ping_count, 1) << c.line;
    EXPECT_STREQ(pending_pings[0], c.kept) << c.line;
  }
}

TEST_F(ProtocolFixture, GoClaimsTheSideToMoveAndLeavesForceMode) {
  force_mode = 1;
  EXPECT_EQ(Exec("go").result, StartThinking);
  EXPECT_EQ(force_mode, 0);
  EXPECT_EQ(std::string(pgn_white), "Tolvar 22.1 VQ");
  EXPECT_EQ(std::string(pgn_black), "unknown");
  // With Black to move the same claim must go to the other tag, which also shows that "move" acts
  // as "go" does.
  game_wtm = 0;
  EXPECT_EQ(Exec("move").result, StartThinking);
  EXPECT_EQ(std::string(pgn_black), "Tolvar 22.1 VQ");  // "move" claims Black's tag now
  shared->thinking = 1;
  EXPECT_EQ(Exec("go").result, CommandBusy);
}

TEST_F(ProtocolFixture, WhiteAndBlackPassToTheNamedColour) {
  force_mode = 1;
  // White is to move here, so "black" has to hand over the turn, and it ends force mode just as
  // "go" does.
  EXPECT_EQ(Exec("black").result, CommandDone);
  EXPECT_EQ(game_wtm, 0);
  EXPECT_EQ(force_mode, 0);
  Exec("white");
  EXPECT_EQ(game_wtm, 1);
  // Handing the turn over and back leaves the game at move 1.
  EXPECT_EQ(shared->move_number, 1);
  // Naming the side that is already to move changes nothing, so the turn is set and not toggled.
  Exec("white");
  EXPECT_EQ(game_wtm, 1);
}

TEST_F(ProtocolFixture, DrawResignAndResult) {
  // The engine has no offer out yet, so the opponent's "draw" is only remembered. Once
  // draw_offered is 1, the same word completes the agreement and sets the result.
  EXPECT_EQ(Exec("draw").out, "");
  EXPECT_EQ(draw_offer_received, 1);
  draw_offered = 1;
  EXPECT_EQ(Exec("draw").out, "1/2-1/2 {Draw agreed}\n");
  EXPECT_EQ(std::string(pgn_result), "1/2-1/2");
  EXPECT_EQ(Exec("draw decline").out, "decline draw offers\n");
  EXPECT_EQ(accept_draws, 0);
  EXPECT_EQ(Exec("draw nooffer").out, "do not offer draws\n");
  EXPECT_EQ(Exec("draw maybe").out, "usage: draw accept|decline|offer|nooffer\n");
  // The first number is the score limit and the second the count of moves in a row; a limit of 0
  // switches resigning off.
  EXPECT_EQ(Exec("resign 5 3").out, "resign after 3 consecutive moves with score < -5.\n");
  EXPECT_EQ(resign_streak, 3);
  EXPECT_EQ(Exec("resign 0").out, "disabled resignations.\n");
  shared->engine_side = 0;
  // Without numbers the word ends the game and sets no limit.
  EXPECT_EQ(Exec("resign").out, "result 0-1\n");
  Exec("result 1-0 {White mates}");
  EXPECT_EQ(std::string(pgn_result), "1-0");
  // An unfinished mark does not overwrite a result that is already known.
  Exec("result *");
  EXPECT_EQ(std::string(pgn_result), "1-0");
}

TEST_F(ProtocolFixture, ConsoleAndGuiAnswersOfTheIgnoredWords) {
  for (const char* word : {"beep", "bogus", "random", "bk", "."}) EXPECT_EQ(Exec(word).result, NotACommand) << word;
  // The same words must now be accepted in silence, because a GUI may send them at any time.
  xboard_mode = 1;
  for (const char* word : {"beep", "bogus", "random", "bk"}) EXPECT_EQ(Exec(word).result, CommandDone) << word;
  EXPECT_EQ(Exec(".").out, "stat01: 0 0 0 0 0\n");
  EXPECT_EQ(Exec("easy").out, "pondering disabled.\n");
  EXPECT_EQ(ponder, 0);
  Exec("hard");
  EXPECT_EQ(ponder, 1);
  Exec("post");
  EXPECT_EQ(post, 1);
  Exec("nopost");
  EXPECT_EQ(post, 0);
  EXPECT_EQ(Exec("mn").out, "usage:  mn <number>\n");
}

TEST_F(ProtocolFixture, VariantStartsThinkingAndNocastleDropsTheRights) {
  // A number other than 1 shows that the variant command leaves the move count alone.
  shared->move_number = 12;
  Answer a = Exec("variant nocastle");
  EXPECT_EQ(a.result, StartThinking);
  // A result of 0 from rfind means that the output begins with this line; what follows it is not
  // checked.
  EXPECT_EQ(a.out.rfind("command=[variant nocastle]\n", 0), 0u);
  EXPECT_EQ(shared->move_number, 12);
  EXPECT_EQ(RootRecord()->ply_status[0].castle[0], 0);
  EXPECT_EQ(RootRecord()->ply_status[0].castle[1], 0);
  // Square 4 is e1: the king still stands at home, so only the rights were taken away.
  EXPECT_EQ(RootRecord()->pos.board[4], kKing);
  initial_position[0] = '\0';
  // Not in a position the GUI does not have, as "go" is not.
  position_refused = 1;
  EXPECT_EQ(Exec("variant normal").result, CommandDone);
  position_refused = 0;
}

TEST_F(ProtocolFixture, NewDuringASearchOnlyMarksTheGame) {
  shared->thinking = 1;
  new_game_pending = 0;
  // The search has to end first, so the command asks for the abort and leaves a mark in
  // new_game_pending.
  EXPECT_EQ(Exec("new").result, AbortSearch);
  EXPECT_EQ(new_game_pending, 1);
  new_game_pending = 0;
}

}  // namespace
