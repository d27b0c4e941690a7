/*
 * Sends the output of PrintBoard to a temporary file and compares the text read back. One test
 * fixes the complete drawing of the start position: frame, rank numbers, shading and both colours.
 * The other fills a record by hand and looks for two ranks in the result.
 */
#include "board/display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "notation_test_support.h"

namespace {

std::string Drawn(const PositionRecord& position) {
  FILE* stream = std::tmpfile();
  EXPECT_NE(stream, nullptr);
  PrintBoard(stream, &position);
  std::rewind(stream);
  std::string text;
  // The character is held in an int so that EOF stays distinct from every byte value.
  for (int c; (c = std::fgetc(stream)) != EOF;) text += static_cast<char>(c);
  std::fclose(stream);
  return text;
}

TEST(PrintBoard, DrawsTheStartPosition) {
  ASSERT_TRUE(SetBoard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"));
  const std::string border = "       +---+---+---+---+---+---+---+---+\n";
  const std::string expected = "\n" + border +
                               "    8  |<R>|<N>|<B>|<Q>|<K>|<B>|<N>|<R>|\n" + border +
                               "    7  |<P>|<P>|<P>|<P>|<P>|<P>|<P>|<P>|\n" + border +
                               "    6  |   | . |   | . |   | . |   | . |\n" + border +
                               "    5  | . |   | . |   | . |   | . |   |\n" + border +
                               "    4  |   | . |   | . |   | . |   | . |\n" + border +
                               "    3  | . |   | . |   | . |   | . |   |\n" + border +
                               "    2  |-P-|-P-|-P-|-P-|-P-|-P-|-P-|-P-|\n" + border +
                               "    1  |-R-|-N-|-B-|-Q-|-K-|-B-|-N-|-R-|\n" + border +
                               "         a   b   c   d   e   f   g   h\n\n";
  EXPECT_EQ(Drawn(RootRecord()->pos), expected);
}

TEST(PrintBoard, ReadsOnlyTheBoard) {
  PositionRecord position{};
  position.board[0] = -kKing;   // a1, a dark square
  position.board[63] = kQueen;  // h8
  position.board[7] = 0;        // h1, a light square
  // 99 is no square and contradicts the king on a1, so a drawing that consulted this field would
  // differ.
  position.king_square[0] = 99;
  const std::string text = Drawn(position);
  // Index 0 is the first cell of the bottom line; the empty h1 shows no dot because it is light.
  EXPECT_NE(text.find("    1  |<K>|   | . |   | . |   | . |   |\n"), std::string::npos) << text;
  EXPECT_NE(text.find("    8  |   | . |   | . |   | . |   |-Q-|\n"), std::string::npos) << text;
}

}  // namespace
