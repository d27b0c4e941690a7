// Draw rules on the game position: fifty moves, repetition, material, mate
// and stalemate, and the claims with their result lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/apply.h"
#include "board/fen.h"
#include "board/san_read.h"
#include "game/draw_rules.h"
#include "game/game_clock.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "test_support.h"

namespace {

// Loads a FEN into the root record, with game_wtm following its side to move. strtok writes into
// its input, so the text is split in a local copy, which limits a FEN to 127 characters. What the
// parser prints is swallowed to keep it out of the output a test compares. gtest allows one stdout
// capture at a time, so this must not be called while a capture is open.
void SetFen(const char* fen) {
  char copy[128];
  std::strcpy(copy, fen);
  const char* fields[8];
  int count = 0;
  for (char* word = std::strtok(copy, " "); word != nullptr && count < 8; word = std::strtok(nullptr, " "))
    fields[count++] = word;
  testing::internal::CaptureStdout();
  ParseFenPosition(RootRecord(), count, fields, 0);
  testing::internal::GetCapturedStdout();
}

// Plays the moves as game moves, alternating sides from wtm.
void Play(std::initializer_list<const char*> moves) {
  for (const char* text : moves) {
    char copy[16];
    std::strcpy(copy, text);
    Move move = ParseSanMove(RootRecord(), copy, 0, game_wtm, 1, 0);
    // ASSERT_NE returns from Play alone, so after an unreadable move the calling test goes on with
    // the position reached so far. PlayGameMove does not change game_wtm, which is why the side is
    // flipped here.
    ASSERT_NE(move, 0u) << text;
    PlayGameMove(RootRecord(), move, game_wtm);
    game_wtm ^= 1;
  }
}

TEST(DrawByRuleStatus, CountsFiftyMovesFirstAndRepetitionsFromTheThird) {
  InitTestEnvironment();
  SearchRecord* root = RootRecord();
  SetFen("4k3/8/8/8/8/8/8/R3K3 w - -");
  // The counter runs in single moves, not pairs: 99 is no draw yet, 100 is, with status 2.
  root->ply_status[0].fifty_count = 99;
  EXPECT_EQ(DrawByRuleStatus(root, 0, game_wtm), 0);
  root->ply_status[0].fifty_count = 100;
  EXPECT_EQ(DrawByRuleStatus(root, 0, game_wtm), 2);
  root->ply_status[0].fifty_count = 0;

  // The FEN position is the first occurrence, and these four moves lead back to it with White to
  // move, so n shuffles give n + 1 occurrences.
  const auto shuffle = {"Ra2", "Kd8", "Ra1", "Ke8"};
  Play(shuffle);  // second occurrence
  EXPECT_EQ(DrawByRuleStatus(root, 0, game_wtm), 0);
  Play(shuffle);  // third
  EXPECT_EQ(DrawByRuleStatus(root, 0, game_wtm), 1);
  Play(shuffle);  // a fourth occurrence is still a repetition
  EXPECT_EQ(DrawByRuleStatus(root, 0, game_wtm), 1);
  // Both rules hold now, and the fifty-move status 2 goes before the repetition status 1.
  root->ply_status[0].fifty_count = 100;
  EXPECT_EQ(DrawByRuleStatus(root, 0, game_wtm), 2);
  SetupStartPosition(root);
}

// In these cases status 2 marks material with which neither side can force mate, 1 marks two minor
// pieces on each side, and 0 leaves the game open. The dead flag is stricter: bishop against
// knight has status 2 but is not dead, because a mate can still arise if the defender helps.
TEST(MaterialDrawStatus, JudgesPawnlessMaterialAtTheDrawScore) {
  InitTestEnvironment();
  struct Case {
    const char* fen;
    int status;  // with the value at the draw score
    int dead;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - -", 2, 1},
      {"4k3/8/8/8/8/8/8/4KN2 w - -", 2, 1},
      {"4k1n1/8/8/8/8/8/8/4KB2 w - -", 2, 0},
      {"4k3/8/8/8/8/8/8/3NKN2 w - -", 2, 0},
      {"4kb2/8/8/8/8/8/8/3NKN2 w - -", 2, 0},
      {"4k3/8/8/8/8/8/8/3BKN2 w - -", 0, 0},
      {"4k3/8/8/8/8/8/8/2B1KB2 w - -", 0, 0},
      {"3nkn2/8/8/8/8/8/8/3NKN2 w - -", 1, 0},
      {"2b1kb2/8/8/8/8/8/8/3BKN2 w - -", 1, 0},
      {"4k3/8/8/8/8/8/8/4KR2 w - -", 0, 0},
      {"4k3/8/8/8/8/8/4P3/4K3 w - -", 0, 0},
      {"4kb2/8/8/8/8/8/8/2B1K3 w - -", 2, 1},  // bishops on one colour
  };
  // With opposite scores for the two sides, the value 1 is exactly White's draw score and 2
  // matches neither, so the same material must then give 0.
  shared->draw_score[1] = 1;
  shared->draw_score[0] = -1;
  for (const Case& c : cases) {
    SetFen(c.fen);
    EXPECT_EQ(MaterialDrawStatus(RootRecord(), 1), c.status) << c.fen;
    EXPECT_EQ(MaterialDrawStatus(RootRecord(), 2), 0) << c.fen;
    EXPECT_EQ(IsDeadPosition(RootRecord()), c.dead) << c.fen;
  }
  shared->draw_score[1] = 0;
  shared->draw_score[0] = 0;
  SetupStartPosition(RootRecord());
}

TEST(GameEndStatus, TellsMateStalemateAndAMoveLeft) {
  InitTestEnvironment();
  struct Case {
    const char* fen;
    int status;
  };
  // Status 0 means that a legal move is left, 1 is stalemate and 2 is mate. In the stalemate the
  // queen on g6 covers g7, g8 and h7 without giving check.
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0},
      {"7k/6Q1/6K1/8/8/8/8/8 b - -", 2},
      {"7k/8/6QK/8/8/8/8/8 b - -", 1},
      // In check with the checker to take.
      {"7k/8/8/8/8/8/6q1/7K w - -", 0},
  };
  for (const Case& c : cases) {
    SetFen(c.fen);
    const PositionRecord before = RootRecord()->pos;
    EXPECT_EQ(GameEndStatus(game_wtm), c.status) << c.fen;
    EXPECT_EQ(std::memcmp(&before, &RootRecord()->pos, sizeof before), 0);
  }
  SetupStartPosition(RootRecord());
}

TEST(ReportDrawClaim, PrintsClaimsAndResultLinesAndSetsTheValue) {
  InitTestEnvironment();
  shared->display_flags = 0xcff;
  SearchRecord* root = RootRecord();
  SetFen("4k3/8/8/8/8/8/8/R3K3 w - -");
  // These seven moves stop one short of the third occurrence, so that the repeating Ke8 can be
  // played on its own below.
  Play({"Ra2", "Kd8", "Ra1", "Ke8", "Ra2", "Kd8", "Ra1"});
  // Black's Ke8 would repeat for the third time: claimed after the move.
  char text[8] = "Ke8";
  Move move = ParseSanMove(root, text, 0, game_wtm, 1, 0);
  // Different scores show whose is stored. game_wtm is not flipped after Ke8 and still names
  // Black, the mover: with the flag false the value becomes the other side's score, -7, and with
  // true the mover's, 7.
  shared->draw_score[0] = 7;
  shared->draw_score[1] = -7;
  PlayGameMove(root, move, game_wtm);
  int value = 55;
  xboard_mode = 1;
  testing::internal::CaptureStdout();
  ReportDrawClaim(root, 0, false, &value);
  std::string out = testing::internal::GetCapturedStdout();
  xboard_mode = 0;
  EXPECT_EQ(out, "I claim a draw by 3-fold repetition.\n1/2-1/2 {Drawn by 3-fold repetition}\n");
  EXPECT_EQ(value, -7);  // the draw score of White, the engine to move now
  testing::internal::CaptureStdout();
  // The position is still a threefold repetition, yet the fifty-move claim is the one printed.
  // With xboard_mode off, the result line is left out.
  root->ply_status[0].fifty_count = 100;
  ReportDrawClaim(root, 0, true, &value);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "I claim a draw by the 50 move rule after my move.\n");
  EXPECT_EQ(value, 7);
  shared->draw_score[0] = 0;
  shared->draw_score[1] = 0;
  SetupStartPosition(root);
  game_wtm = 1;
}

// The move that fills the fifty moves is claimed unless it mates: after the
// opponent's game move (ply 0) and after the engine's move tried at the
// scratch ply, both for a mate and for a mere check.
TEST(ReportDrawClaim, FiftyMovesAreNotClaimedWhenTheMoveMates) {
  InitTestEnvironment();
  shared->display_flags = 0xcff;
  xboard_mode = 1;
  shared->draw_score[0] = 7;
  shared->draw_score[1] = -7;
  SearchRecord* root = RootRecord();
  struct Case {
    const char* move;
    bool after_my_move;
    const char* claim;
  };
  const Case cases[] = {
      {"Ra8", false, ""},
      {"Ra8", true, ""},
      {"Rh1", false, "I claim a draw by the 50 move rule.\n1/2-1/2 {Drawn by 50-move rule}\n"},
      {"Rh1", true, "I claim a draw by the 50 move rule after my move.\n1/2-1/2 {Drawn by 50-move rule}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.move) + (c.after_my_move ? " (mine)" : " (opponent's)"));
    SetFen("7k/8/6K1/8/8/8/8/R7 w - -");
    // The tested move brings the count to 100. Ra8 mates, while after Rh1 the king can step to g8.
    root->ply_status[0].fifty_count = 99;
    char text[8];
    std::strcpy(text, c.move);
    const Move move = ParseSanMove(root, text, 0, game_wtm, 1, 0);
    ASSERT_NE(move, 0u);
    int ply = 0;
    if (c.after_my_move) {
      // The scratch ply needs the root's count of 99 before the move is applied there; the new
      // status lands one ply further on, which is the ply handed to ReportDrawClaim.
      root->ply_status[kScratchPly] = root->ply_status[0];
      ApplyMove(root, kScratchPly, move, game_wtm);
      ply = kScratchPly + 1;
    } else {
      PlayGameMove(root, move, game_wtm);
    }
    // Taken after the move, so the comparison below shows only what ReportDrawClaim itself does to
    // the position.
    const PositionRecord before = root->pos;
    int value = 55;
    testing::internal::CaptureStdout();
    ReportDrawClaim(root, ply, c.after_my_move, &value);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.claim);
    // The draw score of the engine's side: White after its own move, Black
    // (to move) after the opponent's.
    const int draw_value = c.after_my_move ? -7 : 7;
    EXPECT_EQ(value, c.claim[0] == '\0' ? 55 : draw_value);
    EXPECT_EQ(std::memcmp(&before, &root->pos, sizeof before), 0);
    if (c.after_my_move) RetractMove(root, kScratchPly, move, game_wtm);
  }
  shared->draw_score[0] = 0;
  shared->draw_score[1] = 0;
  xboard_mode = 0;
  SetupStartPosition(root);
  game_wtm = 1;
}

TEST(ReportDrawClaim, InsufficientMaterialResultLineOnlyWhenNoMateIsPossible) {
  InitTestEnvironment();
  shared->display_flags = 0xcff;
  game_wtm = 1;
  last_move_value = 0;
  xboard_mode = 1;
  // Starting at 3 makes a stored draw score visible: the material claim, unlike the other two,
  // leaves the value alone.
  int value = 3;
  SetFen("4k1n1/8/8/8/8/8/8/4KB2 b - -");
  game_wtm = 1;
  testing::internal::CaptureStdout();
  ReportDrawClaim(RootRecord(), 0, false, &value);
  // Bishop against knight gets the claim but no result line, even with xboard_mode on, because
  // IsDeadPosition is 0 for it. The lone knight below gets both.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "I claim a draw due to insufficient material.\n");
  SetFen("4k3/8/8/8/8/8/8/4KN2 b - -");
  game_wtm = 1;
  testing::internal::CaptureStdout();
  ReportDrawClaim(RootRecord(), 0, false, &value);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "I claim a draw due to insufficient material.\n1/2-1/2 {Insufficient material}\n");
  EXPECT_EQ(value, 3);
  xboard_mode = 0;
  SetupStartPosition(RootRecord());
}

}  // namespace
