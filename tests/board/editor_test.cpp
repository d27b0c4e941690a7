/*
 * Feeds scripted lines to the position editor and checks the position it leaves on the root record
 * and the text it prints. RunEditor writes each script to a file, makes that file the input
 * source, runs EditCommand with standard output captured, and then restores the input state.
 * CurrentFen turns the result into text for comparison. The tests share the global input source,
 * xboard_mode and root record, so each one sets its own starting board first.
 */
#include "board/editor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "base/input.h"
#include "board/validate.h"
#include "notation_test_support.h"
#include "records/globals.h"

namespace {

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// The expected texts depend on the writer's format: without castling rights the text ends in two
// blanks and a dash, as in "w  -", and with rights it ends after the letters, as in "w KQkq".
std::string CurrentFen() {
  char text[kFenTextMax + 1];
  WriteFenText(RootRecord(), text);
  return text;
}

// Runs the editor on `script` as its input source and returns what it printed.
std::string RunEditor(const std::string& script, bool gui = false) {
  // One file per test: ctest runs the tests side by side.
  const std::string path = testing::TempDir() + "editor_test_" +
                           testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
  // The unnamed stream is destroyed at the end of this statement, so the script is flushed and
  // closed before fopen reads it.
  std::ofstream(path) << script;
  FILE* file = std::fopen(path.c_str(), "r");
  EXPECT_NE(file, nullptr);
  // Called before and after the session, since one test runs many scripts in turn and unread text
  // from one must not reach the next.
  ForgetAllInput();
  SetInputSource(file);
  xboard_mode = gui ? 1 : 0;
  testing::internal::CaptureStdout();
  EditCommand();
  const std::string printed = testing::internal::GetCapturedStdout();
  xboard_mode = 0;
  // At the end of the file the reader closes it and returns to standard input.
  if (input_source == file) {
    // Reached when the script stopped the editor before the end of the file. The source is
    // switched away first, so that input_source does not keep pointing to a closed stream.
    SetInputSource(nullptr);
    std::fclose(file);
  }
  ForgetAllInput();
  std::remove(path.c_str());
  return printed;
}

struct EditCase {
  const char* name;
  const char* before;
  const char* script;
  const char* fen_after;
  const char* printed;  // exact output, or nullptr not to check
};

// The colour comes from "c", "white" or "black" and not from the case of the letter. In the pawn
// case "c" selects Black, xe2 and xe7 empty squares of both colours, and e5 then places a Black
// pawn. No line in the table grants castling rights: they follow from the placement, so a king on
// e1 with rooks on a1 and h1, and a king on e8 with a rook on a8, give KQq.
const EditCase kEditCases[] = {
    {"two kings, colour switched before the second", kStart, "#\nKe1\nc\nke8\n.\n", "4k3/8/8/8/8/8/8/4K3 w  -", ""},
    {"bad squares and letters change nothing", "4k3/8/8/8/8/8/8/4K3 w - -",
     "Pa9\nKi1\ni1\nZe4\nKingside\nQa0\nend\n", "4k3/8/8/8/8/8/8/4K3 w  -",
     "unrecognized square Pa9\nunrecognized square Ki1\nunrecognized square i1\nunrecognized piece Kingside\n"
     "unrecognized square Qa0\n"},
    {"x empties a square whatever the colour; a bare square is a pawn", kStart, "c\nxe2\nxe7\ne5\n.\n",
     "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPP1PPP/RNBQKBNR w KQkq", ""},
    {"white and black select the colour", "4k3/8/8/8/8/8/8/4K3 w - -", "black\nPd5\nwhite\nPd4\n.\n",
     "4k3/8/8/3p4/3P4/8/8/4K3 w  -", ""},
    {"only the first token of a line counts", "4k3/8/8/8/8/8/8/4K3 w - -", "#\nKe1 Qd1\nc;Ke8\nke8\n.\n",
     "4k3/8/8/8/8/8/8/4K3 w  -", ""},
    {"kings at home with three rooks", "4k3/8/8/8/8/8/8/4K3 w - -", "#\nKe1\nRa1\nRh1\nc\nke8\nra8\n.\n",
     "r3k3/8/8/8/8/8/8/R3K2R w KQq", ""},
    {"the start arrangement typed in gets every right", kStart,
     "#\nRa1\nNb1\nBc1\nQd1\nKe1\nBf1\nNg1\nRh1\na2\nb2\nc2\nd2\ne2\nf2\ng2\nh2\nc\nra8\nnb8\nbc8\nqd8\nke8\nbf8\nng8\nrh8\n"
     "a7\nb7\nc7\nd7\ne7\nf7\ng7\nh7\n.\n",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", ""},
    {"full home ranks with g1 and h1 exchanged give no rights", kStart, "Rg1\nNh1\n.\n",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBRN w  -", ""},
    {"side to move stays", "4k3/8/8/8/8/8/8/4K3 b - -", "Qd1\n.\n", "4k3/8/8/8/8/8/8/3QK3 b  -", ""},
    {"no black king falls back to the initial position", kStart, "#\nKe1\n.\n",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",
     "illegal position, no black king\nIllegal position, using normal initial chess position\n"},
    {"end of input finishes the position", "4k3/8/8/8/8/8/8/4K3 w - -", "#\nKe2\nc\nkd7\n",
     "8/3k4/8/8/8/8/4K3/8 w  -", ""},
    {"end of input without a line", "4k3/8/8/8/8/8/8/4K3 w - -", "", "4k3/8/8/8/8/8/8/4K3 w  -", ""},
};

TEST(EditCommand, ScriptedSessionsSetUpTheIntendedPosition) {
  for (const EditCase& c : kEditCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetBoard(c.before));
    // Read after SetBoard and before the session, because no edit line names the side to move and
    // the editor has to keep it.
    const int side = game_wtm;
    const std::string printed = RunEditor(c.script);
    EXPECT_EQ(CurrentFen(), c.fen_after);
    if (c.printed) {
      EXPECT_EQ(printed, c.printed);
    }
    EXPECT_EQ(game_wtm, side);
    // The finished record agrees with its board (the validator ends the
    // program otherwise).
    CheckPositionConsistency(RootRecord(), "edit", 0);
  }
}

// The lines a graphical interface sends in its edit protocol.
TEST(EditCommand, GuiSessionEchoesTheLinesAndPromptsNothing) {
  ASSERT_TRUE(SetBoard(kStart));
  // These three values are made non-zero so that the checks at the end can show that finishing an
  // edit resets them.
  shared->move_number = 17;
  shared->moves_since_book = 5;
  RootRecord()->ply_status[0].fifty_count = 9;
  const std::string printed = RunEditor("#\nKe1\nPe4\nRa1\nc\nke8\npe5\nNg8\n.\n", true);
  // Ng8 follows "c", so it becomes a Black knight despite the capital letter. White has a king on
  // e1 and a rook on a1 only, which leaves the single right Q.
  EXPECT_EQ(CurrentFen(), "4k1n1/8/8/4p3/4P3/8/8/R3K3 w Q");
  EXPECT_EQ(printed,
            "edit.command:#\nedit.command:Ke1\nedit.command:Pe4\nedit.command:Ra1\nedit.command:c\n"
            "edit.command:ke8\nedit.command:pe5\nedit.command:Ng8\nedit.command:.\n");
  EXPECT_EQ(shared->move_number, 1);
  EXPECT_EQ(shared->moves_since_book, 0);
  EXPECT_EQ(RootRecord()->ply_status[0].fifty_count, 0);
  EXPECT_EQ(RootRecord()->ply_status[0].ep_square, 0);
  EXPECT_EQ(RootRecord()->repetition_count[0] + RootRecord()->repetition_count[1], 0);
}

TEST(EditCommand, DrawsTheBoardBeingEdited) {
  ASSERT_TRUE(SetBoard(kStart));
  const std::string printed = RunEditor("#\nKe1\nd\nc\nke8\n.\n");
  EXPECT_NE(printed.find("    1  | . |   | . |   |-K-|   | . |   |\n"), std::string::npos) << printed;
  // The board is drawn at "d", before ke8 is read, so a Black king in the output would mean a
  // drawing made too late or a second one.
  EXPECT_EQ(printed.find("<K>"), std::string::npos) << "drawn before the Black king was placed";
  EXPECT_EQ(CurrentFen(), "4k3/8/8/8/8/8/8/4K3 w  -");
}

TEST(EditCommand, EndOfInputAfterTheStartFallsBack) {
  // A board emptied and never finished would hold no kings: the finishing
  // steps find that and set up the initial position.
  ASSERT_TRUE(SetBoard("4k3/8/8/8/8/8/8/4K3 w - -"));
  const std::string printed = RunEditor("#\n");
  EXPECT_EQ(CurrentFen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  EXPECT_NE(printed.find("Illegal position, using normal initial chess position\n"), std::string::npos);
  CheckPositionConsistency(RootRecord(), "edit", 0);
}

}  // namespace
