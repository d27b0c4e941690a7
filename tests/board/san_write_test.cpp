/*
 * Checks the text written for moves in four ways: against a table, from several threads at once,
 * by reading every move of small search trees back, and by replaying recorded games. MoveToSan
 * writes into san_text and returns that buffer, so a text that must outlive the next call on the
 * same thread is copied first. The global long_output selects the long form, and each test that
 * sets it puts it back to 0. The tree walk and the replay pass the written or recorded text
 * through ParseSanMove, so reader and writer have to agree.
 */
#include "board/san_write.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "board/san_read.h"
#include "board/validate.h"
#include "notation_test_support.h"

namespace {

// One move with both of its texts: san is the short form, and long_form also names the square of
// origin, except for castling.
struct WriteCase {
  const char* fen;
  const char* coords;
  const char* san;
  const char* long_form;
};

// An origin is added when another piece of the same kind can reach the target: the file if that is
// enough, else the rank, else both. With queens on e4, h4 and h1 all reaching e1, the e4 queen is
// alone on its file and gives Qee1. The h1 queen shares its file but not its rank and gives Q1e1.
// The h4 queen shares a file with one and a rank with the other, so it needs Qh4e1.
const WriteCase kWriteCases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4", "e4", "e2e4"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "g1f3", "Nf3", "Ng1f3"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", "O-O", "O-O"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1c1", "O-O-O", "O-O-O"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8g8", "O-O", "O-O"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8c8", "O-O-O", "O-O-O"},
    {"5k2/8/8/8/8/8/8/4K2R w K -", "e1g1", "O-O+", "O-O+"},
    {"8/4P3/8/8/8/8/8/k3K3 w - -", "e7e8q", "e8=Q", "e7e8=Q"},
    {"8/4P3/8/8/8/8/8/k3K3 w - -", "e7e8n", "e8=N", "e7e8=N"},
    {"3r4/1k2P3/8/8/8/8/8/4K3 w - -", "e7d8n", "exd8=N+", "e7xd8=N+"},
    {"3r4/4P3/8/k7/8/8/8/4K3 w - -", "e7d8q", "exd8=Q+", "e7xd8=Q+"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", "exd6", "e5xd6"},
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "b1d2", "Nbd2", "Nb1d2"},
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "f3d2", "Nfd2", "Nf3d2"},
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "f3e5", "Ne5", "Nf3e5"},
    {"k7/8/8/8/8/4R3/8/4R1K1 w - -", "e1e2", "R1e2", "Re1e2"},
    {"k7/8/8/8/8/4R3/8/4R1K1 w - -", "e3e2", "R3e2", "Re3e2"},
    {"1k6/8/8/8/4Q2Q/8/8/K6Q w - -", "h4e1", "Qh4e1", "Qh4e1"},
    {"1k6/8/8/8/4Q2Q/8/8/K6Q w - -", "e4e1", "Qee1", "Qe4e1"},
    {"1k6/8/8/8/4Q2Q/8/8/K6Q w - -", "h1e1", "Q1e1", "Qh1e1"},
    {"7k/8/6K1/8/8/8/8/R7 w - -", "a1a8", "Ra8#", "Ra1a8#"},
    {"7k/8/6K1/8/8/8/8/R7 w - -", "a1h1", "Rh1+", "Ra1h1+"},
    {"4k3/3p4/8/8/8/8/8/3RK3 w - -", "d1d7", "Rxd7", "Rd1xd7"},
    {"6k1/5ppp/8/8/8/8/8/R3K3 w Q -", "e1c1", "O-O-O", "O-O-O"},
    {"6k1/5ppp/8/8/8/8/8/R3K3 w Q -", "a1a8", "Ra8#", "Ra1a8#"},
};

// Writes each move in both forms and verifies that writing leaves the position, the ply status and
// the side to move as they were.
TEST(MoveToSan, WritesTheShortestTextWithCheckAndMateMarks) {
  for (const WriteCase& c : kWriteCases) {
    SCOPED_TRACE(std::string(c.fen) + " : " + c.coords);
    ASSERT_TRUE(SetBoard(c.fen));
    SearchRecord* root = RootRecord();
    const Move move = FindMove(root, 0, game_wtm, c.coords);
    // A zero here means that the row names a move that FindMove did not find, so the row stops the
    // test before anything is written.
    ASSERT_NE(move, 0u);
    const PositionRecord before = root->pos;
    const PlyStatus status = root->ply_status[0];
    const int side = game_wtm;
    EXPECT_STREQ(MoveToSan(root, 0, game_wtm, move), c.san);
    long_output = 1;
    EXPECT_STREQ(MoveToSan(root, 0, game_wtm, move), c.long_form);
    // The flag is global, so leaving it set would give the next row and the later tests the long
    // form. The EXPECT checks above do not return early, so this line is reached.
    long_output = 0;
    EXPECT_EQ(std::memcmp(&before, &root->pos, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&status, &root->ply_status[0], sizeof status), 0);
    EXPECT_EQ(game_wtm, side);
  }
}

// The move word 0 is written as "null". The second part fixes that the returned pointer is
// san_text itself, which makes the result valid only until the next call on that thread.
TEST(MoveToSan, NullMoveAndResultBuffer) {
  ASSERT_TRUE(SetBoard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"));
  EXPECT_STREQ(MoveToSan(RootRecord(), 0, game_wtm, 0), "null");
  const char* text = MoveToSan(RootRecord(), 0, game_wtm, FindMove(RootRecord(), 0, game_wtm, "e2e4"));
  EXPECT_EQ(text, san_text) << "the result is san_text itself";
}

// Each thread writes into its own san_text: threads that write moves of their
// own records at the same time always get back their own texts.
TEST(MoveToSan, ThreadsWriteTheirOwnText) {
  ASSERT_TRUE(SetBoard("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"));
  const std::vector<Move> moves = LegalMoves(RootRecord(), 0, kWhite);
  std::vector<std::string> expected;
  // Storing into a std::string copies the text out of san_text before the next call overwrites it.
  for (Move move : moves) expected.push_back(MoveToSan(RootRecord(), 0, kWhite, move));
  std::vector<std::thread> threads;
  // Each thread counts in its own element, and the totals are read after the joins, so no lock is
  // needed.
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; t++) {
    threads.emplace_back([&, t] {
      // The writer takes a non-const record, so each thread works on its own one, filled with the
      // root position and the status of ply 0.
      SearchRecord* record = new SearchRecord();
      record->pos = RootRecord()->pos;
      record->ply_status[0] = RootRecord()->ply_status[0];
      // Thread t starts t places further into the move list, so the threads tend to write
      // different texts at the same moment. A buffer shared between them would then show up as a
      // mismatch.
      for (int round = 0; round < 20; round++)
        for (size_t i = 0; i < moves.size(); i++)
          if (MoveToSan(record, 0, kWhite, moves[(i + t) % moves.size()]) != expected[(i + t) % moves.size()])
            wrong[t]++;
      delete record;
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; t++) EXPECT_EQ(wrong[t], 0);
}

// Independent check mark: the move checks, and mate when no legal reply.
std::string ExpectedMark(SearchRecord* record, int ply, int side, Move move) {
  // The move has to be on the board before the opponent's king can be tested for attack, and the
  // replies are generated one ply deeper. RetractMove restores the record for the caller.
  ApplyMove(record, ply, move, side);
  std::string mark;
  const int king = record->pos.king_square[1 - side];
  if (IsSquareAttackedBy(record, king, side))
    mark = LegalMoves(record, ply + 1, 1 - side).empty() ? "#" : "+";
  RetractMove(record, ply, move, side);
  return mark;
}

// Returns the trailing '+' or '#' as a string, or "" when there is none: "Ra8#" gives "#" and
// "Ra8" gives "". The length test keeps an empty text from being indexed at -1.
std::string Mark(const char* text) {
  const size_t length = std::strlen(text);
  if (length && (text[length - 1] == '+' || text[length - 1] == '#')) return std::string(1, text[length - 1]);
  return "";
}

// Totals of one tree walk, passed by reference through the whole recursion.
struct WalkCounts {
  int64_t moves = 0;
  int64_t failures = 0;
};

// Writes every legal move of every node down to `depth` and reads it back
// as SAN, as coordinates and in the long form. The long form of a pawn push
// has the shape of a coordinate move, which takes no check mark, so the long
// form is read without its mark.
void CheckTree(SearchRecord* record, int ply, int depth, int side, WalkCounts& counts) {
  for (Move move : LegalMoves(record, ply, side)) {
    counts.moves++;
    char text[128];
    // The text is copied because the next MoveToSan call reuses san_text and because ParseSanMove
    // may edit what it is given.
    std::strcpy(text, MoveToSan(record, ply, side, move));
    // Kept for the failure message, since the buffer is filled again with the coordinates and the
    // long form.
    const std::string written = text;
    const bool mark_right = Mark(text) == ExpectedMark(record, ply, side, move);
    const bool san_right = ParseSanMove(record, text, ply, side, 1, 0) == move;
    std::strcpy(text, MoveCoords(move).c_str());
    const bool coords_right = ParseSanMove(record, text, ply, side, 1, 0) == move;
    long_output = 1;
    std::strcpy(text, MoveToSan(record, ply, side, move));
    long_output = 0;
    // Without this a pushed pawn that gives check would be written like e5e6+, which the reader
    // refuses.
    if (!Mark(text).empty()) text[std::strlen(text) - 1] = '\0';
    const bool long_right = ParseSanMove(record, text, ply, side, 1, 0) == move;
    if (!(mark_right && san_right && coords_right && long_right)) {
      // The count goes up for every failure, but only the first ten are described, which keeps the
      // log short when something basic breaks.
      if (counts.failures++ < 10)
        ADD_FAILURE() << "ply " << ply << " move " << MoveCoords(move) << " written " << written << " long "
                      << text << " mark " << mark_right << " san " << san_right << " coords " << coords_right;
    }
    // Moves at the last level are written and read but not played. Above it the move is played,
    // its replies are walked for the other side, and it is taken back before the next move of this
    // list.
    if (depth > 1) {
      ApplyMove(record, ply, move, side);
      CheckTree(record, ply + 1, depth - 1, 1 - side, counts);
      RetractMove(record, ply, move, side);
    }
  }
}

TEST(MoveToSan, ReadsBackEveryMoveOfThePerftTrees) {
  const int depth = 3;
  int64_t total = 0;
  for (const std::string& fen : DataFilePositions("perft.epd")) {
    SCOPED_TRACE(fen);
    ASSERT_TRUE(SetBoard(fen));
    WalkCounts counts;
    CheckTree(RootRecord(), 0, depth, game_wtm, counts);
    EXPECT_EQ(counts.failures, 0);
    total += counts.moves;
  }
  // An empty data file would leave the loop without work, and this check makes that a failure.
  EXPECT_GT(total, 1000);
}

// A minimal PGN move-text reader: the SAN tokens of each game, without tags,
// comments, move numbers, results and NAGs.
std::vector<std::vector<std::string>> ReadPgnGames(const std::string& path) {
  std::vector<std::vector<std::string>> games;
  std::vector<std::string> moves;
  // Sorts one blank-separated word: move numbers, results and NAGs are dropped, and anything else
  // is kept as a move.
  auto take_word = [&moves](std::string word) {
    // A move number, "12." or "12...", may be glued to the move after it.
    size_t digits = 0;
    while (digits < word.size() && std::isdigit(static_cast<unsigned char>(word[digits]))) digits++;
    if (digits > 0 && digits < word.size() && word[digits] == '.') {
      // For "2.Nf3" one digit is counted and the first character after the dots is at 2, so "Nf3"
      // remains. For "12." no such character exists, erase removes the whole word, and the next
      // line returns. "1-0" has no dot after its digit and goes on to the result test.
      word.erase(0, word.find_first_not_of('.', digits));
      if (word.find_first_not_of('.') == std::string::npos) return;
    }
    if (word.empty() || word[0] == '$') return;
    if (word == "1-0" || word == "0-1" || word == "1/2-1/2" || word == "*") return;
    moves.push_back(word);
  };
  std::ifstream file(path);
  // Lives outside the line loop so that a comment can run over several lines.
  bool in_comment = false;
  for (std::string line; std::getline(file, line);) {
    // A tag line closes the game before it. The further tags of the same header find the list
    // empty and add nothing. A '[' at the start of a line inside a comment is not taken for a tag.
    if (!in_comment && !line.empty() && line[0] == '[') {
      if (!moves.empty()) games.push_back(moves);
      moves.clear();
      continue;
    }
    std::string word;
    // getline drops the newline, so the added blank ends the last word of the line.
    for (char c : line + " ") {
      if (in_comment) {
        in_comment = c != '}';
      } else if (c == '{') {
        in_comment = true;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        if (!word.empty()) take_word(word);
        word.clear();
      } else {
        word += c;
      }
    }
  }
  // No tag line follows the last game, so it is added here.
  if (!moves.empty()) games.push_back(moves);
  return games;
}

TEST(PgnMoveText, ReaderKeepsOnlyTheMoves) {
  const std::string path = testing::TempDir() + "pgn_reader_test.pgn";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the file is read. The text holds glued and separate move numbers, a NAG, two results and a
  // comment that crosses a line end.
  std::ofstream(path) << "[Event \"x\"]\n\n1. e4 {best by test} e5 2.Nf3 $1 Nc6 3... a6\n4. O-O 1-0\n"
                      << "[Event \"y\"]\n1. d4 {a comment\nover two lines} d5 *\n";
  const auto games = ReadPgnGames(path);
  ASSERT_EQ(games.size(), 2u);
  EXPECT_EQ(games[0], (std::vector<std::string>{"e4", "e5", "Nf3", "Nc6", "a6", "O-O"}));
  EXPECT_EQ(games[1], (std::vector<std::string>{"d4", "d5"}));
  std::remove(path.c_str());
}

// Replays each game from the start position. Every token has to be read as a move, match a move
// that FindMove returns, and be written back with exactly the same characters, check and mate
// marks included.
TEST(MoveToSan, ReproducesEveryMoveOfTheGameCollection) {
  const std::vector<std::vector<std::string>> games = ReadPgnGames(TestDataPath("games.pgn"));
  // A missing or shortened collection fails here and does not pass with nothing tested.
  ASSERT_GE(games.size(), 30u);
  int64_t moves = 0;
  for (size_t g = 0; g < games.size(); g++) {
    ASSERT_TRUE(SetBoard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"));
    SearchRecord* root = RootRecord();
    for (const std::string& token : games[g]) {
      SCOPED_TRACE("game " + std::to_string(g + 1) + " move " + token);
      char text[128];
      std::strcpy(text, token.c_str());
      const Move move = ParseSanMove(root, text, 0, game_wtm, 1, 0);
      ASSERT_NE(move, 0u);
      ASSERT_EQ(FindMove(root, 0, game_wtm, MoveCoords(move)), move) << "a legal move";
      ASSERT_STREQ(MoveToSan(root, 0, game_wtm, move), token.c_str());
      // Played as the game loop plays it.
      ApplyMove(root, 0, move, game_wtm);
      // A zero fifty-move count means a move that cannot be undone by later play, so earlier
      // positions cannot recur and both repetition counts start over.
      if (root->ply_status[1].fifty_count == 0) root->repetition_count[0] = root->repetition_count[1] = 0;
      for (int side = 0; side < 2; side++)
        if (root->ply_status[1].castle[side] < 0) root->ply_status[1].castle[side] = 0;
      // Each move is read and played at ply 0, so the status after the move has to come down from
      // ply 1. Otherwise castling rights and the en-passant square would stay those of the start
      // position.
      root->ply_status[0] = root->ply_status[1];
      game_wtm = 1 - game_wtm;
      CheckPositionConsistency(root, "Main(1)", move);
      moves++;
    }
  }
  EXPECT_GT(moves, 1000);
}

}  // namespace
