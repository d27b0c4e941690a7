// The PGN reader: the token stream of movetext (move numbers, castling with
// zeros, results, glyphs, comments and variations, "{play N}"), tag lines
// with their whole names, the FEN tag, the comment line limit, the move
// reader, and every game of the test collection read move by move.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/input.h"
#include "board/fen.h"
#include "board/fen_write.h"
#include "board/san_write.h"
#include "game/game_clock.h"
#include "records/globals.h"
#include "records/shared.h"
#include "test_support.h"
#include "tools/pgn_read.h"

namespace {

// A stream holding `text`, read from its start.
FILE* TextStream(const std::string& text) {
  // The caller closes the stream, which also removes the temporary file.
  FILE* file = std::tmpfile();
  std::fputs(text.c_str(), file);
  std::rewind(file);
  return file;
}

// One result of the reader together with the globals it leaves behind: text is a copy of
// command_line and play of play_percentage.
struct Token {
  int kind;
  std::string text;
  int play;
  // Compares all three members, so an expected token also fixes the play share, even where that is
  // 0.
  bool operator==(const Token&) const = default;
};

std::vector<Token> AllTokens(const std::string& text, int mode = PgnMainLine) {
  FILE* file = TextStream(text);
  // A null file resets the reader, so that nothing kept from an earlier stream, such as its line
  // count, reaches this one.
  ReadPgnToken(nullptr, PgnMainLine);
  std::vector<Token> tokens;
  // Each token is copied at once, because the next call overwrites command_line and
  // play_percentage.
  for (int kind = ReadPgnToken(file, mode); kind != PgnEndOfFile; kind = ReadPgnToken(file, mode))
    tokens.push_back({kind, command_line, play_percentage});
  std::fclose(file);
  return tokens;
}

// The texts of the move tokens only.
std::vector<std::string> MoveTexts(const std::string& text, int mode = PgnMainLine) {
  std::vector<std::string> texts;
  // Tag lines and suggested moves are dropped here; tests that care about them use AllTokens.
  for (const Token& token : AllTokens(text, mode))
    if (token.kind == PgnMoveText) texts.push_back(token.text);
  return texts;
}

using Texts = std::vector<std::string>;

TEST(PgnReader, MovetextTokensLoseTheirMoveNumbers) {
  struct Case {
    const char* text;
    Texts moves;
  };
  // Leading digits are taken as a move number, which also costs a result its first one: "1-0"
  // arrives as "-0" and "1/2-1/2" as "/2-1/2". Castling written "0-0" keeps its zeros. Glyphs such
  // as "$1" and "!" and the mark "*" give no token.
  const Case cases[] = {
      {"1.e4 e5 2.Nf3\n", {"e4", "e5", "Nf3"}},
      {"1. e4 1... e5\n", {"e4", "e5"}},
      {"12...Nf6 13.Bb5\n", {"Nf6", "Bb5"}},
      {"1. 0-0 0-0-0 O-O\n", {"0-0", "0-0-0", "O-O"}},
      {"1. e4 $1 ! * 12... e5\n", {"e4", "e5"}},
      {"e4 e5 1-0\n", {"e4", "e5", "-0"}},
      {"e4 0-1\n", {"e4", "-1"}},
      {"e4 1/2-1/2\n", {"e4", "/2-1/2"}},
      {"\n\n   \ne4\n\n", {"e4"}},
      {"e4\r\ne5\r\n", {"e4", "e5"}},
  };
  for (const Case& c : cases) EXPECT_EQ(MoveTexts(c.text), c.moves) << c.text;
}

TEST(PgnReader, CommentsAndVariationsAreSkippedWhole) {
  struct Case {
    const char* text;
    Texts moves;
  };
  // Brackets inside a brace comment do not count: in "{a (b}" the brace still closes the group,
  // and the ")" in "(d4 {a) comment} d5)" does not end the variation. A comment glued to a move
  // takes the move with it, so "e4{glued} e5" gives only e5.
  const Case cases[] = {
      {"e4 {a good move} e5\n", {"e4", "e5"}},
      {"e4 {spans\nthree\nlines} e5\n", {"e4", "e5"}},
      {"e4 (1. d4 d5 (1... Nf6)) e5\n", {"e4", "e5"}},
      {"e4 {see (a)} e5\n", {"e4", "e5"}},
      {"e4 {a (b} c5\n", {"e4", "c5"}},
      {"e4{glued} e5\n", {"e5"}},
      {"e4 (d4 {a) comment} d5) e5\n", {"e4", "e5"}},
      // A stray closing bracket inside a group opens nothing and closes nothing.
      {"e4 {x}} e5\n", {"e4", "e5"}},
      {"e4 (d4)) e5\n", {"e4", "e5"}},
  };
  for (const Case& c : cases) EXPECT_EQ(MoveTexts(c.text), c.moves) << c.text;
}

TEST(PgnReader, SuggestionsComeFromTheFirstMoveOfAGroup) {
  struct Case {
    const char* text;
    std::vector<Token> tokens;
  };
  // Only the first word after any move number is offered, so Nf3 is left out of the first case.
  // The word is not checked for being a move: "A fine move" suggests "A", and a user of
  // suggestions has to test them against the position. A group with nothing but blanks or a number
  // suggests nothing.
  const Case cases[] = {
      {"e4 (12...Nf6 13.Nf3) e5\n",
       {{PgnMoveText, "e4", 0}, {PgnSuggestedMove, "Nf6", 0}, {PgnMoveText, "e5", 0}}},
      {"e4 {A fine move} e5\n", {{PgnMoveText, "e4", 0}, {PgnSuggestedMove, "A", 0}, {PgnMoveText, "e5", 0}}},
      {"e4 ( ) {1.} e5\n", {{PgnMoveText, "e4", 0}, {PgnMoveText, "e5", 0}}},
      {"e4 {0-0-0 later}\n", {{PgnMoveText, "e4", 0}, {PgnSuggestedMove, "0-0-0", 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(AllTokens(c.text, PgnWithSuggestions), c.tokens) << c.text;
}

TEST(PgnReader, PlayCommentRightAfterAMoveGivesItsShare) {
  struct Case {
    const char* text;
    std::vector<Token> tokens;
  };
  // The share belongs to one move and falls back to 0 for the next. A negative number is passed on
  // as it stands, and text that is no number gives 0. In the last case the comment does not close
  // on the move's own line, so its 35 is not used.
  const Case cases[] = {
      {"e4 {play 35} e5\n", {{PgnMoveText, "e4", 35}, {PgnMoveText, "e5", 0}}},
      {"e4 {play -7} e5\n", {{PgnMoveText, "e4", -7}, {PgnMoveText, "e5", 0}}},
      {"e4 {play x} e5\n", {{PgnMoveText, "e4", 0}, {PgnMoveText, "e5", 0}}},
      // On the next line it belongs to no move.
      {"e4\n{play 35} e5\n", {{PgnMoveText, "e4", 0}, {PgnMoveText, "e5", 0}}},
      // Only the comment right after the move is searched.
      {"e4 {good} e5 {play 35}\n", {{PgnMoveText, "e4", 0}, {PgnMoveText, "e5", 35}}},
      {"e4 {unclosed play 35\n}\n", {{PgnMoveText, "e4", 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(AllTokens(c.text), c.tokens) << c.text;
}

TEST(PgnReader, KnownTagsAreStoredByTheirWholeName) {
  InitTestEnvironment();
  // Filled with other values first, so that a tag that was not stored shows up as a difference.
  std::strcpy(pgn_event, "?");
  std::strcpy(pgn_white, "unknown");
  std::strcpy(pgn_black, "x");
  std::strcpy(pgn_white_elo, "");
  std::strcpy(pgn_date, "????.??.??");
  const std::vector<Token> tokens = AllTokens(
      "[Event \"Club match\"]\n"
      "[EventDate \"2001.01.01\"]\n"
      "[White \"Anna\"]\n"
      "[WhiteElo \"2100\"]\n"
      "[WhiteTitle \"FM\"]\n"
      "[Black \"Ben\"] [White \"Carl\"]\n"
      "[Date \"2020.05.06\"]\n"
      "[Round 3]\n"
      "\n1. e4 *\n");
  // Eight tag lines and one move; the closing "*" gives no token. A line with two tags is one
  // token, and "[Round 3]" is one although its value has no quotes.
  ASSERT_EQ(tokens.size(), 9u);
  for (int i = 0; i < 8; i++) EXPECT_EQ(tokens[i].kind, PgnTagLine);
  EXPECT_EQ(tokens[0].text, "[Event \"Club match\"]");
  EXPECT_EQ(tokens[8], (Token{PgnMoveText, "e4", 0}));
  // EventDate and WhiteTitle begin with the names of known tags; a match on the beginning alone
  // would have overwritten the event or the player.
  EXPECT_STREQ(pgn_event, "Club match");
  EXPECT_STREQ(pgn_white, "Anna");
  EXPECT_STREQ(pgn_white_elo, "2100");
  EXPECT_STREQ(pgn_black, "Ben");  // only the first tag of a line
  EXPECT_STREQ(pgn_date, "2020.05.06");
}

TEST(PgnReader, TagValuesAreCutToTheirField) {
  InitTestEnvironment();
  const std::string long_value(300, 'n');
  AllTokens("[Site \"" + long_value + "\"]\n");
  // One character of the field is kept for the closing zero.
  EXPECT_EQ(std::string(pgn_site), long_value.substr(0, kTagSize - 1));
  std::strcpy(pgn_site, "?");
}

TEST(PgnReader, FenTagSetsUpItsPositionAndReadingGoesOn) {
  InitTestEnvironment();
  FILE* saved_history = history_file;
  // A scratch file takes the place of the game record, so that setting up a position cannot
  // disturb the one in use.
  history_file = std::tmpfile();
  const std::vector<Token> tokens = AllTokens(
      "[FEN \"4k3/8/8/8/8/8/8/4K2R w K - 0 1\"]\n"
      "[Result \"1-0\"]\n"
      "1. O-O\n");
  // Three lines give two tokens: the FEN tag is carried out by the reader itself and never
  // returned.
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0].kind, PgnTagLine);
  EXPECT_EQ(tokens[0].text, "[Result \"1-0\"]");
  EXPECT_EQ(tokens[1], (Token{PgnMoveText, "O-O", 0}));
  char fen[128] = "";
  FormatFenPosition(RootRecord(), fen);
  EXPECT_STREQ(fen, "4k3/8/8/8/8/8/8/4K2R w K");
  std::fclose(history_file);
  history_file = saved_history;
  // The FEN and Result tags changed globals, so the normal start and the open result are put back
  // for later tests.
  initial_position[0] = '\0';
  SetupStartPosition(RootRecord());
  std::strcpy(pgn_result, "*");
}

TEST(PgnReader, AnUnclosedCommentIsGivenUpAfterAHundredLines) {
  InitTestEnvironment();
  shared->display_flags = 0xcff;
  std::string text = "e4\n{never closed\n";
  for (int i = 0; i < 150; i++) text += "Nf3\n";
  testing::internal::CaptureStdout();
  const Texts moves = MoveTexts(text);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "ERROR.  comment spans over 100 lines, starting at line 2\n");
  // Lines 2..101 are lost to the comment; line 102 on are moves again.
  ASSERT_EQ(moves.size(), 1u + 150u - 100u + 1u);
  EXPECT_EQ(moves[0], "e4");
  EXPECT_EQ(moves[1], "Nf3");
}

TEST(PgnReader, LineNumbersCountLinesAndPiecesOfLongLines) {
  const std::string long_line(600, 'a');
  FILE* file = TextStream("[Event \"x\"]\n\n\n\n\n\n1. e4 e5\n" + long_line + "\n");
  ReadPgnToken(nullptr, PgnMainLine);
  EXPECT_EQ(ReadPgnToken(file, PgnMainLine), PgnTagLine);
  // Asking for the line number returns it without using up a token, so the next call still finds
  // e4.
  EXPECT_EQ(ReadPgnToken(file, PgnLineNumber), 1);
  EXPECT_EQ(ReadPgnToken(file, PgnMainLine), PgnMoveText);
  EXPECT_EQ(ReadPgnToken(file, PgnLineNumber), 7);
  // The rest of line 7 is dropped: the next token is the first piece of line 8.
  EXPECT_EQ(ReadPgnToken(file, PgnDropLine), PgnMoveText);
  // The 600 characters come in two pieces, 511 and then 89, and each piece counts as a line; this
  // is why the count ends at 9 instead of 8.
  EXPECT_EQ(std::string(command_line), std::string(511, 'a'));
  EXPECT_EQ(ReadPgnToken(file, PgnMainLine), PgnMoveText);
  EXPECT_EQ(std::string(command_line), std::string(89, 'a'));
  EXPECT_EQ(ReadPgnToken(file, PgnLineNumber), 9);
  EXPECT_EQ(ReadPgnToken(file, PgnMainLine), PgnEndOfFile);
  ReadPgnToken(nullptr, PgnMainLine);
  // After the reset the count is 0 even though the same stream is still open.
  EXPECT_EQ(ReadPgnToken(file, PgnLineNumber), 0);
  std::fclose(file);
}

TEST(PgnMoveReader, ReadsMovesOfThePositionSilently) {
  InitTestEnvironment();
  initial_position[0] = '\0';
  SetupStartPosition(RootRecord());
  struct Case {
    const char* text;
    const char* san;  // "" for no move
  };
  // The empty results cover what a game text can hold besides legal moves: the rests of result
  // marks, a number alone, an empty text, and moves the start position forbids. "Nd2" fails
  // because White's own pawn stands there.
  const Case cases[] = {
      {"e4", "e4"},   {"12.Nf3", "Nf3"}, {"1...e4", "e4"}, {"Nf3!?", "Nf3"}, {"e2e4", "e4"},
      {"-0", ""},     {"/2-1/2", ""},    {"e5", ""},       {"Nd2", ""},       {"12.", ""},
      {"Qxh7", ""},   {"", ""},
  };
  testing::internal::CaptureStdout();
  for (const Case& c : cases) {
    int32_t move = ParsePgnMove(RootRecord(), c.text, 0, 1);
    // Only a positive value is a move; it must be tested before the cast, which would make a move
    // out of a failure value.
    std::string san = move > 0 ? MoveToSan(RootRecord(), 0, 1, static_cast<Move>(move)) : "";
    EXPECT_EQ(san, c.san) << c.text;
  }
  // "exit" has its own value, -1, which a caller can tell from a legal move by the sign.
  EXPECT_EQ(ParsePgnMove(RootRecord(), "exit", 0, 1), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(PgnMoveReader, CastlesWrittenWithZeros) {
  InitTestEnvironment();
  // Nothing stands between king and rooks and White has both rights, so both castles are legal.
  const char* fields[] = {"r3k2r/8/8/8/8/8/8/R3K2R", "w", "KQkq", "-"};
  ParseFenPosition(RootRecord(), 4, fields, 0);
  for (const char* text : {"0-0", "0-0-0", "O-O", "O-O-O"}) {
    int32_t move = ParsePgnMove(RootRecord(), text, 0, 1);
    ASSERT_GT(move, 0) << text;
    // Squares count from a1 as 0, so 4 is e1, the king's square: a castle is stored as the king's
    // move.
    EXPECT_EQ(From(static_cast<Move>(move)), 4);
    // The length tells the side: three characters for the short castle, five for the long one.
    const char* expected = std::strlen(text) == 3 ? "O-O" : "O-O-O";
    EXPECT_STREQ(MoveToSan(RootRecord(), 0, 1, static_cast<Move>(move)), expected);
  }
  initial_position[0] = '\0';
  SetupStartPosition(RootRecord());
}

// The tag lines of one game of the collection as name -> value.
std::map<std::string, std::string> TagsOf(const std::vector<std::string>& lines) {
  std::map<std::string, std::string> tags;
  for (const std::string& line : lines) {
    // For [Event "Club"] the blank is at 6 and the quotes at 7 and 12, so the name is the 5
    // characters from 1 and the value the 4 from 8. Searching for the last quote from the end
    // keeps quotes inside a value.
    size_t space = line.find(' ');
    size_t first = line.find('"');
    size_t last = line.rfind('"');
    tags[line.substr(1, space - 1)] = line.substr(first + 1, last - first - 1);
  }
  return tags;
}

TEST(PgnReader, EveryGameOfTheCollectionReadsWithLegalMovesAndItsTags) {
  InitTestEnvironment();
  FILE* file = std::fopen(TestDataPath("games.pgn").c_str(), "r");
  ASSERT_NE(file, nullptr);
  initial_position[0] = '\0';
  ReadPgnToken(nullptr, PgnMainLine);
  int games = 0;
  int kind = ReadPgnToken(file, PgnMainLine);
  while (kind != PgnEndOfFile) {
    std::vector<std::string> tag_lines;
    // Leaves kind at the first token after the tags, which the move loop below takes up without
    // reading again.
    for (; kind == PgnTagLine; kind = ReadPgnToken(file, PgnMainLine)) tag_lines.push_back(command_line);
    const std::map<std::string, std::string> tags = TagsOf(tag_lines);
    games++;
    // Checked before the moves are read, because the tags of the next game overwrite these fields.
    // A missing tag makes at() throw, which fails the test.
    EXPECT_EQ(std::string(pgn_event), tags.at("Event"));
    EXPECT_EQ(std::string(pgn_site), tags.at("Site"));
    EXPECT_EQ(std::string(pgn_date), tags.at("Date"));
    EXPECT_EQ(std::string(pgn_round), tags.at("Round"));
    EXPECT_EQ(std::string(pgn_white), tags.at("White"));
    EXPECT_EQ(std::string(pgn_black), tags.at("Black"));
    EXPECT_EQ(std::string(pgn_result), tags.at("Result"));

    SetupStartPosition(RootRecord());
    int side = 1;
    int plies = 0;
    std::string last_text;
    for (; kind == PgnMoveText; kind = ReadPgnToken(file, PgnMainLine)) {
      last_text = command_line;
      int32_t move = ParsePgnMove(RootRecord(), command_line, 0, side);
      // A result mark arrives as move text too; it is no legal move and so ends the loop, with its
      // text still in command_line.
      if (move <= 0) break;
      // The writer gives back the collection's own text of every move.
      EXPECT_EQ(std::string(MoveToSan(RootRecord(), 0, side, static_cast<Move>(move))), last_text)
          << "game " << games << " ply " << plies + 1;
      // Played only after the text was compared, since the writer needs the position before the
      // move.
      PlayGameMove(RootRecord(), static_cast<Move>(move), side);
      side = 1 - side;
      plies++;
    }
    // Catches a move wrongly refused in mid-game, which would end the loop just as a result mark
    // does; last_text then names it.
    EXPECT_EQ(plies, std::stoi(tags.at("PlyCount"))) << "game " << games << " stopped at " << last_text;
    // The game's result mark is the token after the last move ("*" is skipped).
    const std::string& result = tags.at("Result");
    // For "*" the reader has already gone on to the next game or the end of the file, so reading
    // once more would lose a token. Other marks are compared without their first digit, "1-0" as
    // "-0", and then passed over.
    if (result != "*") {
      EXPECT_EQ(kind, PgnMoveText);
      EXPECT_EQ(std::string(command_line), result.substr(1));
      kind = ReadPgnToken(file, PgnMainLine);
    }
  }
  std::fclose(file);
  EXPECT_EQ(games, 40);
  SetupStartPosition(RootRecord());
}

}  // namespace
