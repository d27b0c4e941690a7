// The engine's turn with a scripted search: the move line of each mode, the
// game record, the ponder move, mate announcements, no legal move, draw
// offers, force mode and a search that a new game made stale.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/apply.h"
#include "board/fen.h"
#include "board/san_read.h"
#include "book/book_test_helpers.h"
#include "book/learn.h"
#include "control/search_hook.h"
#include "driver/engine_turn.h"
#include "game/game_files.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "test_support.h"

namespace {

// Constant-initialised, so this is the program's own before any test runs.
const SearchEntry kRealSearch = run_search;

// What the next ScriptedSearch call plays and reports: the moves in SAN, starting with the side to
// move, the value it returns, and the book flag it leaves in book_move_played. These keep their
// contents between tests, so a test sets what it depends on. Turn fills in the line and the value,
// but not the book flag.
std::vector<std::string> scripted_line;
int scripted_value = 0;
int scripted_book_move = 0;
// Counts ScriptedSearch calls, so a test can prove that a turn ran without searching.
int searches = 0;

// Leaves the scripted line in pv[0] as the search driver does.
int ScriptedSearch(int side, int /*kind*/, int /*ready*/) {
  searches++;
  SearchRecord* root = RootRecord();
  PvLine& line = root->pv[0];
  // Cleared first, so an empty script leaves an empty line, which is how the tests present a
  // position without a legal move.
  line.pathl = 0;
  std::vector<Move> made;
  int mover = side;
  for (size_t i = 0; i < scripted_line.size(); i++) {
    char text[16];
    std::strcpy(text, scripted_line[i].c_str());
    const int ply = static_cast<int>(i) + 1;
    // The word is parsed at this ply, so the status reached by the moves before it has to be there
    // first.
    root->ply_status[ply] = root->ply_status[ply - 1];
    Move move = ParseSanMove(root, text, ply, mover, 1, 0);
    // An unreadable word ends the line; the moves before it stay in the path.
    if (move == 0) break;
    line.path[ply] = move;
    line.pathl = static_cast<uint8_t>(ply);
    ApplyMove(root, ply, move, mover);
    made.push_back(move);
    mover ^= 1;
  }
  // Takes the moves back last to first, flipping the side before each retraction. After three
  // moves from White the mover is 0, so the first pass flips it to 1 and retracts White's second
  // move at ply 3. The board is then as EngineTurn handed it over.
  for (size_t i = made.size(); i-- > 0;) {
    mover ^= 1;
    RetractMove(root, static_cast<int>(i) + 1, made[i], mover);
  }
  line.depth = 9;
  book_move_played = scripted_book_move;
  // The times are in hundredths of a second: 1250 - 1000 = 250 is printed as 2.50 and comes off
  // the engine's clock.
  shared->engine_start_time = 1000;
  shared->engine_end_time = 1250;
  return scripted_value;
}

// Puts the globals of a turn into a known state and swaps the search hook for the script, so
// EngineTurn itself runs for real. TearDown restores the real search and the usual clocks because
// other tests in the process share these globals.
struct EngineTurnFixture : testing::Test {
  void SetUp() override {
    InitTestEnvironment();
    SetupStartPosition(RootRecord());
    game_wtm = 1;
    shared->move_number = 1;
    shared->display_flags = 0xcff;
    shared->engine_clock = 30000;
    shared->opponent_clock = 30000;
    shared->moves_to_control = 40;
    shared->clock_increment = 0;
    shared->time_limit = 100;
    alarm_char = 0;
    force_mode = 0;
    new_game_pending = 0;
    draw_offer_received = 0;
    resign_counter = 0;
    draw_counter = 0;
    game_over = 0;
    kibitz_level = 0;
    book_move_played = 0;
    std::strcpy(pgn_result, "*");
    // The game record lives in this file and Record reads it back, so a fresh temporary file
    // starts each test with no moves recorded.
    history_file = std::tmpfile();
    run_search = ScriptedSearch;
    searches = 0;
  }
  void TearDown() override {
    run_search = kRealSearch;
    std::fclose(history_file);
    history_file = nullptr;
    xboard_mode = 0;
    ics_mode = 0;
    alarm_char = 7;
    force_mode = 0;
    std::strcpy(pgn_result, "*");
    SetupStartPosition(RootRecord());
    game_wtm = 1;
    shared->move_number = 1;
    shared->engine_clock = 180000;
    shared->opponent_clock = 180000;
  }
  // Runs one turn for the side in game_wtm and returns what it printed. The board is not reset, so
  // a second call continues the game with the other side. EngineTurn's return value is dropped; a
  // test that needs it calls EngineTurn directly.
  std::string Turn(std::vector<std::string> line, int value, int ponder_result = PonderNone, Move opponent = 0) {
    scripted_line = std::move(line);
    scripted_value = value;
    testing::internal::CaptureStdout();
    EngineTurn(RootRecord(), ponder_result, 0, opponent);
    return testing::internal::GetCapturedStdout();
  }
  // The index counts half-moves from 0: White's first move is 0, Black's first is 1, and Black's
  // move 30 is 2 * 29 + 1 = 59. A slot not yet written reads as an empty string.
  std::string Record(int index) {
    char word[16];
    ReadGameRecord(index, word, sizeof word);
    return word;
  }
};

// The first move of the line is played, the second becomes the ponder move, and the rest seeds the
// next search. Squares count from a1 = 0 along the ranks, so e4 is 3 * 8 + 4 = 28. The kept depth
// would be 9 - 2 = 7, but is cut to the one move left.
TEST_F(EngineTurnFixture, ConsoleMoveIsPrintedRecordedPlayedAndItsReplyKept) {
  std::string out = Turn({"e4", "e5", "Nf3"}, 20);
  EXPECT_EQ(out, "\nWhite(1): e4 \n              time used:   2.50\n");
  EXPECT_EQ(Record(0), "e4");
  EXPECT_EQ(game_wtm, 0);
  EXPECT_EQ(shared->move_number, 1);
  EXPECT_EQ(shared->engine_clock, 30000 - 250);
  EXPECT_EQ(shared->moves_to_control, 39);
  EXPECT_EQ(RootRecord()->pos.board[28], kPawn);
  EXPECT_EQ(To(ponder_move), 36);  // e5
  EXPECT_EQ(previous_pv.pathl, 1);
  EXPECT_EQ(To(previous_pv.path[1]), 21);  // Nf3 now seeds the next search
  EXPECT_EQ(previous_pv.depth, 1);
  EXPECT_EQ(last_move_value, 20);
  EXPECT_EQ(shared->engine_side, 1);
  // Black's reply moves the move number on.
  out = Turn({"c5"}, -10);
  EXPECT_EQ(out, "\nBlack(1): c5 \n              time used:   2.50\n");
  EXPECT_EQ(shared->move_number, 2);
  EXPECT_EQ(Record(1), "c5");
  EXPECT_EQ(ponder_move, 0u);  // a one-move line has no reply to ponder
}

TEST_F(EngineTurnFixture, MoveLineByMode) {
  xboard_mode = 1;
  ics_mode = 1;
  EXPECT_EQ(Turn({"d4"}, 0), "move d4\n              time used:   2.50\n");
  xboard_mode = 0;
  EXPECT_EQ(Turn({"d5"}, 0), "*d5\n              time used:   2.50\n");
}

// A mate value is 32767 less the plies to mate: 32766 is one ply, 32764 is three plies or two
// moves, and -32765 is two plies or one move for the losing side. The announcement follows the
// scripted value, not the board, so a plain king move serves for the longer mates.
TEST_F(EngineTurnFixture, MatesAreAnnouncedAndAMateInOneEndsTheGame) {
  const char* fields[] = {"6k1/5ppp/8/8/8/8/8/R5K1", "w", "-", "-"};
  ParseFenPosition(RootRecord(), 4, fields, 0);
  xboard_mode = 1;
  EXPECT_EQ(Turn({"Ra8#"}, 32766), "move Ra8#\n1-0 {White mates}\n              time used:   2.50\n");
  EXPECT_EQ(std::string(pgn_result), "1-0");
  // Ra8# has been played on the board, so the position is loaded again for the next case.
  ParseFenPosition(RootRecord(), 4, fields, 0);
  game_wtm = 1;
  EXPECT_EQ(Turn({"Kf1"}, 32764), "\nmate in 2 moves.\n\nmove Kf1\n              time used:   2.50\n");
  EXPECT_EQ(Turn({"Kf8"}, -32765), "\nmated in 1 moves.\n\nmove Kf8\n              time used:   2.50\n");
}

// With an empty line the value tells the endings apart: -32767 is mate against the side to move, 0
// is stalemate.
TEST_F(EngineTurnFixture, NoLegalMoveAnnouncesTheEndAndChangesNothingElse) {
  const char* fields[] = {"7k/6Q1/6K1/8/8/8/8/8", "b", "-", "-"};
  ParseFenPosition(RootRecord(), 4, fields, 0);
  shared->move_number = 30;
  EXPECT_EQ(Turn({}, -32767), "1-0 {White mates}\n");
  EXPECT_EQ(game_wtm, 0);
  EXPECT_EQ(shared->move_number, 30);
  EXPECT_EQ(game_over, 1);
  EXPECT_EQ(Record(59), "");
  const char* stalemate[] = {"7k/8/6QK/8/8/8/8/8", "b", "-", "-"};
  ParseFenPosition(RootRecord(), 4, stalemate, 0);
  xboard_mode = 1;
  EXPECT_EQ(Turn({}, 0), "1/2-1/2 {stalemate}\n");
  EXPECT_EQ(game_wtm, 0);
}

TEST_F(EngineTurnFixture, DrawOffersAreAnsweredBeforeTheMove) {
  struct Case {
    int xboard, move_number, value, opponent_clock;
    const char* expected;
  };
  // Pairs on either side of a limit: at move 10 a value of -300 accepts and -299 declines, at move
  // 40 it is 1 and 2. The last case declines even at -500, because the opponent has just 9.99
  // seconds left.
  const Case cases[] = {
      {0, 10, -300, 30000, "Draw accepted.\n1/2-1/2 {Draw agreed}\n"},
      {0, 10, -299, 30000, "Draw declined.\n"},
      {1, 40, 1, 30000, "tellics draw\n1/2-1/2 {Draw agreed}\n"},
      {1, 40, 2, 30000, "tellics decline\nDecline\n"},
      {1, 40, -500, 999, "tellics decline\nDecline\n"},
  };
  for (const Case& c : cases) {
    SetupStartPosition(RootRecord());
    game_wtm = 1;
    xboard_mode = c.xboard;
    shared->move_number = c.move_number;
    shared->opponent_clock = c.opponent_clock;
    draw_offer_received = 1;
    std::string out = Turn({"e4"}, c.value);
    const char* move_line = c.xboard ? "move e4\n" : "\nWhite(";
    // A match at position 0 proves that the answer comes before the move line. The move is still
    // made after an accepted draw.
    EXPECT_EQ(out.rfind(c.expected, 0), 0u) << out;
    EXPECT_NE(out.find(move_line), std::string::npos) << out;
    EXPECT_EQ(draw_offer_received, 0);
  }
  shared->opponent_clock = 30000;
}

TEST_F(EngineTurnFixture, ForceModeAndAStaleSearchPlayNothing) {
  force_mode = 1;
  EXPECT_EQ(Turn({"e4"}, 0), "");
  EXPECT_EQ(searches, 0);
  force_mode = 0;
  // "new" arrived during the search: its move belongs to no game.
  scripted_line = {"e4"};
  scripted_value = 0;
  // The flag is raised inside the search, so the turn starts normally and finds the new game when
  // the search returns.
  run_search = [](int side, int kind, int ready) {
    new_game_pending = 1;
    return ScriptedSearch(side, kind, ready);
  };
  testing::internal::CaptureStdout();
  EngineTurn(RootRecord(), PonderNone, 0, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(game_wtm, 1);
  EXPECT_EQ(Record(0), "");
  EXPECT_EQ(shared->thinking, 0);
  new_game_pending = 0;
}

TEST_F(EngineTurnFixture, PredictedReplyKeepsThePonderSearch) {
  SearchRecord* root = RootRecord();
  char text[8] = "e4";
  Move e4 = ParseSanMove(root, text, 0, 1, 1, 0);
  // The ponder search ended by itself on the predicted move, which came.
  ponder_move = e4;
  scripted_line = {"e4", "e5"};
  // Called directly to leave the line in pv[0] as a finished ponder search would. The counter is
  // then cleared, so a later count of 0 means that EngineTurn did not search again, and 77 is the
  // ponder value passed through.
  ScriptedSearch(1, SearchNormal, 0);
  searches = 0;
  testing::internal::CaptureStdout();
  int value = EngineTurn(root, PonderFinished, 77, e4);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(searches, 0);
  EXPECT_EQ(value, 77);
  EXPECT_EQ(Record(0), "e4");
}

}  // namespace

namespace {

// After a book move the chooser's three values are kept; after each move
// out of book its value and depth are recorded; a mate seen after a move
// learns the result into the chosen record.
TEST_F(EngineTurnFixture, BookChoicesAndSearchValuesFeedLearningInOrder) {
  constexpr uint64_t kChosen = 0x4321000000000077ull;
  const std::string bytes =
      CraftBookOf({{kChosen, StatusOf(BOOK_FLAG_WHITE_WON, 3), 0.0f}, {kChosen + 1, StatusOf(0, 1), 0.0f}});
  book_file = std::tmpfile();
  ASSERT_NE(book_file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), book_file);
  std::fflush(book_file);
  learning = 3;
  book_learn_count = 0;
  shared->moves_since_book = 0;
  // The offset, key and choice count stand in for what the book chooser leaves behind; the turn
  // after a book move copies them into the learning arrays.
  book_cluster_offset = static_cast<int32_t>(ClusterOffsetOf(bytes, kChosen));
  book_chosen_key = kChosen;
  book_choice_count = 2;

  scripted_book_move = 1;
  Turn({"e4", "e5"}, 15);
  EXPECT_EQ(shared->moves_since_book, 0);
  ASSERT_EQ(book_learn_count, 1);
  EXPECT_EQ(book_learn_offsets[0], book_cluster_offset);
  EXPECT_EQ(book_learn_keys[0], kChosen);
  EXPECT_EQ(book_learn_choices[0], 2);

  scripted_book_move = 0;
  Turn({"e5", "Nf3", "Nc6"}, -30);  // the line keeps one move: depth 9 - 2 is cut to 1
  EXPECT_EQ(shared->moves_since_book, 1);
  EXPECT_EQ(book_learn_count, 1);
  EXPECT_EQ(learn_values[1], -30);
  EXPECT_EQ(learn_depths[1], 3);

  const std::string out = Turn({"Nf3"}, 32600);
  EXPECT_NE(out.find("LearnBook() executed\n"), std::string::npos) << out;
  EXPECT_EQ(learn_values[2], 32600);
  EXPECT_EQ(learning, 1);  // result learning ran; book learning still to come
  std::string after(bytes.size(), '\0');
  // Switching the stream from writing to reading needs a reposition, and the comparison needs the
  // file from its start.
  std::rewind(book_file);
  ASSERT_EQ(std::fread(after.data(), 1, after.size(), book_file), after.size());
  EXPECT_EQ(LearnAt(after, LearnOffsetOf(after, kChosen)), 3.0f);  // White mates: +3 pawns

  // TearDown does not touch the book and learning globals, so they are put back here.
  std::fclose(book_file);
  book_file = nullptr;
  learning = 7;
  book_learn_count = 0;
  shared->moves_since_book = 0;
}

}  // namespace
