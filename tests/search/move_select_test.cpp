// Move selection: every move of a node handed out once in the phase order
// (hash move, good captures, killers, then the rest), the ordered evasions
// in check, the playability test for moves from elsewhere, and the killers.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "board/evasions.h"
#include "search/move_select.h"
#include "search_test_support.h"

namespace {

// Runs the move selectors on a node at ply 2 and compares what they hand out with the generators'
// own output and with exchange scores worked out again here. The selector tests set up a root
// position, copy its status down to ply 2 and seed the starting phase, hash move and killers. A
// selector call then answers with a phase and leaves its move in current_move, and 0 ends the
// node. The playability and killer tests call their functions directly, without a selector. The
// tests share one root search record and the global shared state, so each has to seed whatever it
// relies on.
constexpr int kPly = 2;

// One answer of a selector: the phase it returned and the move it left in current_move. The move
// is copied at once because the next call overwrites that slot.
struct Selected {
  int phase;
  Move move;
};

// The root position made the node at ply 2, with the given hash move and killers.
SearchRecord* PrepareNode(Move hash, Move killer0, Move killer1) {
  SearchRecord* r = RootRecord();
  // Castling rights and the en-passant square are kept per ply, while the board itself is not.
  // Without this copy ply 2 would work with whatever an earlier test left there.
  r->ply_status[kPly] = r->ply_status[0];
  // The moves of ply 2 are stored from where those of ply 1 end. Ending ply 1 at the start of the
  // list puts the first move and its score at index 0, which lets a test read order_score[0].
  r->move_list_end[kPly - 1] = r->move_list;
  // The selector advances this phase itself, so a node has to be prepared again before a second
  // run. With a hash move of 0 the first answer is already a later phase.
  r->next_status[kPly].phase = PHASE_HASH_MOVE;
  r->hash_move[kPly] = hash;
  r->killers[kPly][0] = killer0;
  r->killers[kPly][1] = killer1;
  return r;
}

// Drives one selector to its end and returns the answers in order. The node must have been
// prepared just before, and the run leaves it exhausted.
std::vector<Selected> SelectAll(SearchRecord* r, int wtm, bool evasions) {
  std::vector<Selected> out;
  // The bound keeps a selector that does not finish from hanging the test; the check after the
  // loop then fails, because the next answer is still not 0.
  for (int guard = 0; guard < 1000; ++guard) {
    const int phase = evasions ? SelectNextEvasion(r, kPly, wtm) : SelectNextMove(r, kPly, wtm);
    if (phase == 0) break;
    out.push_back({phase, r->current_move[kPly]});
  }
  // Once exhausted, the selector keeps answering 0.
  EXPECT_EQ(evasions ? SelectNextEvasion(r, kPly, wtm) : SelectNextMove(r, kPly, wtm), 0);
  return out;
}

// Works out the ordering score independently of the selector. If the victim is worth more than the
// capturing man, the plain difference is used, since even losing that man leaves a gain: a pawn
// taking a queen scores 800. Equal or smaller victims go to the exchange evaluator, which reads
// the board, so the position must still be the one the move was generated in.
int OrderScore(SearchRecord* r, Move move, int wtm) {
  const int mover = exchange_values[Piece(move)];
  const int victim = exchange_values[Captured(move)];
  return mover < victim ? victim - mover : StaticExchangeEval(r, From(move), To(move), wtm);
}

// Turns a coordinate text from a case table into a move at ply 2. A null text means no move and
// gives 0. A text that matches nothing is reported but does not stop the test. The lookup works at
// ply 2, so the status must have been copied there first.
Move Coords(SearchRecord* r, int wtm, const char* text) {
  if (text == nullptr) return 0;
  const Move move = FindMoveByCoords(r, kPly, wtm, text);
  EXPECT_NE(move, 0u) << text;
  return move;
}

// One position with the moves to seed, written as coordinates; nullptr leaves that slot empty. The
// texts must name moves that can be generated in the position, so a killer that cannot be made
// needs its own field.
struct SelectionCase {
  const char* name;
  const char* fen;
  const char* hash;
  const char* killer0;
  const char* killer1;
  Move unplayable_killer;  // a quiet word that cannot be made here (0: none)
};

// e5f7 as a quiet knight move: f7 holds a pawn, so it cannot be made.
const Move kQuietNe5f7 = MakeMove(36, 53, kKnight);

// The cases differ in which list the seeded moves belong to. b7c8q is a capture and comes once,
// while g2g1n is an under-promotion without a capture and comes twice. In KiwipeteKillerEqualsHash
// the first killer must be skipped, having already been tried as the hash move.
const SelectionCase selection_cases[] = {
    {"StartQuietHashAndKillers", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "g1f3", "b1c3", "e2e4", 0},
    {"KiwipeteCaptureHash", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", "e2a6", "a1b1",
     nullptr, kQuietNe5f7},
    {"KiwipeteKillerEqualsHash", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", "a2a3", "a2a3",
     "e1g1", 0},
    {"KiwipeteBlack", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -", nullptr, "e8c8", "a6b5", 0},
    {"PromotionsWhite", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - -", "b7c8q", nullptr, nullptr, 0},
    {"PromotionsBlack", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -", "g2g1n", "d7d6", nullptr, 0},
    {"PawnTakesQueen", "4k3/8/8/3q4/4P3/8/8/4K3 w - -", nullptr, nullptr, nullptr, 0},
    {"EnPassant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6", nullptr, "e1d1", nullptr, 0},
};

class SelectionTest : public ::testing::TestWithParam<SelectionCase> {
 protected:
  void SetUp() override { InitSearchTestEnvironment(); }
};

// Builds the expected lists with the generators, runs the selector, then checks the answers three
// ways: the phases do not go backwards, each move comes the right number of times, and the
// contents of each phase are in order.
TEST_P(SelectionTest, EveryMoveOnceInPhaseOrder) {
  const SelectionCase& c = GetParam();
  const int wtm = SetRootPosition(c.fen);
  ASSERT_GE(wtm, 0);
  SearchRecord* r = RootRecord();
  // PrepareNode makes this copy too, but the lookups and the generators below already work at ply
  // 2 and run before it.
  r->ply_status[kPly] = r->ply_status[0];
  const Move hash = Coords(r, wtm, c.hash);
  Move killer0 = Coords(r, wtm, c.killer0);
  Move killer1 = Coords(r, wtm, c.killer1);
  // Replaces the second killer after the lookup, because Coords would report a move that no
  // generator produces.
  if (c.unplayable_killer) killer1 = c.unplayable_killer;
  Move buffer[kMaxGeneratedMoves];
  // The expected moves go into a local buffer, captures first and quiet moves directly behind
  // them, so the selector's own generation into the record cannot overwrite them.
  Move* captures_end = GenerateCaptureMoves(r, kPly, wtm, buffer);
  const std::vector<Move> captures(buffer, captures_end);
  const std::vector<Move> quiet(captures_end, GenerateQuietMoves(r, kPly, wtm, captures_end));
  std::vector<Move> generated = captures;
  generated.insert(generated.end(), quiet.begin(), quiet.end());
  PrepareNode(hash, killer0, killer1);
  const std::vector<Selected> selected = SelectAll(r, wtm, false);

  // Phases only move forward, through the values the selector may return.
  for (size_t i = 0; i < selected.size(); ++i) {
    const int phase = selected[i].phase;
    EXPECT_TRUE(phase == 1 || phase == 3 || phase == 4 || phase == 5 || phase == 8) << phase;
    // Equal neighbours are allowed because the good captures and the rest can each hold many
    // moves.
    if (i > 0) { EXPECT_LE(selected[i - 1].phase, phase); }
  }

  // Each generated move exactly once, except a quiet hash move or killer
  // (under-promotions included), which comes once in its own phase and once
  // more among the rest.
  std::map<Move, int> seen;
  for (const Selected& s : selected) ++seen[s.move];
  for (Move move : generated) {
    // A killer equal to the hash move is not counted as early on its own account, since it was
    // already handed out in the hash phase.
    const bool early = (move == hash || (move == killer0 && killer0 != hash) || (move == killer1 && killer1 != hash));
    const bool is_capture_list = std::find(captures.begin(), captures.end(), move) != captures.end();
    // A hash move from the capture list is dropped from the captures later, so it comes once; a
    // quiet one is not filtered out of the rest, so it comes twice. In the start position 20 moves
    // are generated and the hash move and both killers are quiet, which makes 23 answers.
    EXPECT_EQ(seen[move], early && !is_capture_list ? 2 : 1) << CoordText(move);
    // Whatever stays in the map was handed out without being generated, for instance the
    // unplayable killer. Erasing also exposes a move generated twice, because its second lookup
    // would count 0.
    seen.erase(move);
  }
  EXPECT_TRUE(seen.empty()) << "moves not generated here were handed out";

  // Phase by phase.
  size_t i = 0;
  if (hash != 0) {
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected[0].phase, PHASE_HASH_MOVE);
    EXPECT_EQ(selected[0].move, hash);
    ++i;
  }
  // Lies above any exchange score, so the first capture passes the order check.
  int previous = 1 << 30;
  for (; i < selected.size() && selected[i].phase == PHASE_GOOD_CAPTURES; ++i) {
    const int score = OrderScore(r, selected[i].move, wtm);
    // An even exchange scores 0 and still belongs to the good captures.
    EXPECT_GE(score, 0) << CoordText(selected[i].move);
    EXPECT_LE(score, previous);
    EXPECT_TRUE(IsCaptureOrPromotion(selected[i].move));
    previous = score;
  }
  if (killer0 != 0 && killer0 != hash) {
    ASSERT_LT(i, selected.size());
    EXPECT_EQ(selected[i].phase, PHASE_KILLER_1);
    EXPECT_EQ(selected[i].move, killer0);
    ++i;
  }
  // An unplayable killer is not expected here. If the selector did hand it out, its phase would
  // fail the check on the remaining moves below.
  if (killer1 != 0 && killer1 != hash && c.unplayable_killer == 0) {
    ASSERT_LT(i, selected.size());
    EXPECT_EQ(selected[i].phase, PHASE_KILLER_2);
    EXPECT_EQ(selected[i].move, killer1);
    ++i;
  }
  // The rest: losing captures best first, then every quiet move in generation order.
  auto in_captures = [&](Move move) { return std::find(captures.begin(), captures.end(), move) != captures.end(); };
  previous = 1 << 30;
  // Losing captures share their phase with the quiet moves, so only membership in the capture list
  // tells where they end. A capture handed out after a quiet move would land in rest and break the
  // final comparison.
  for (; i < selected.size() && in_captures(selected[i].move); ++i) {
    EXPECT_EQ(selected[i].phase, PHASE_REMAINING);
    const int score = OrderScore(r, selected[i].move, wtm);
    EXPECT_LT(score, 0) << CoordText(selected[i].move);
    EXPECT_LE(score, previous);
    previous = score;
  }
  std::vector<Move> rest;
  for (; i < selected.size(); ++i) {
    EXPECT_EQ(selected[i].phase, PHASE_REMAINING);
    rest.push_back(selected[i].move);
  }
  // Compares order as well as content. The quiet hash move and the killers have to appear here
  // again, at their places in generation order.
  EXPECT_EQ(rest, quiet);
}

INSTANTIATE_TEST_SUITE_P(Positions, SelectionTest, ::testing::ValuesIn(selection_cases),
                         [](const ::testing::TestParamInfo<SelectionCase>& p) { return std::string(p.param.name); });

class MoveSelectTest : public ::testing::Test {
 protected:
  void SetUp() override { InitSearchTestEnvironment(); }
};

TEST_F(MoveSelectTest, PawnTakesQueenComesFirstWithoutTheExchangeEvaluator) {
  const int wtm = SetRootPosition("4k3/8/8/3q4/4P3/8/8/4K3 w - -");
  SearchRecord* r = PrepareNode(0, 0, 0);
  ASSERT_EQ(SelectNextMove(r, kPly, wtm), PHASE_GOOD_CAPTURES);
  EXPECT_EQ(CoordText(r->current_move[kPly]), "e4d5");
  // Queen less pawn. The pawn is worth less than its victim, so the score is this plain
  // difference, and it sits at index 0 because the list of ply 2 starts there.
  EXPECT_EQ(r->order_score[0], 800);
}

TEST_F(MoveSelectTest, QueenTakingADefendedPawnComesBeforeTheQuietMoves) {
  // The pawn on c6 guards d5, so the capture gives a queen for a pawn and scores below 0. It
  // therefore misses the good captures, yet still comes ahead of the quiet moves.
  const int wtm = SetRootPosition("4k3/8/2p5/3p4/8/8/8/3QK3 w - -");
  SearchRecord* r = PrepareNode(0, 0, 0);
  const std::vector<Selected> selected = SelectAll(r, wtm, false);
  ASSERT_FALSE(selected.empty());
  EXPECT_EQ(CoordText(selected[0].move), "d1d5");
  EXPECT_EQ(selected[0].phase, PHASE_REMAINING);
  for (size_t i = 1; i < selected.size(); ++i) EXPECT_FALSE(IsCaptureOrPromotion(selected[i].move));
}

TEST_F(MoveSelectTest, EqualScoresKeepGenerationOrder) {
  // Two knights can take the same undefended pawn: equal gain, generation order.
  const int wtm = SetRootPosition("4k3/8/8/3p4/8/2N1N3/8/4K3 w - -");
  SearchRecord* r = PrepareNode(0, 0, 0);
  Move generated[kMaxGeneratedMoves];
  Move* end = GenerateCaptureMoves(r, kPly, wtm, generated);
  // The rest of the test needs exactly these two captures, one by each knight, and no other that
  // could come between them.
  ASSERT_EQ(end - generated, 2);
  ASSERT_EQ(SelectNextMove(r, kPly, wtm), PHASE_GOOD_CAPTURES);
  EXPECT_EQ(r->current_move[kPly], generated[0]);
  ASSERT_EQ(SelectNextMove(r, kPly, wtm), PHASE_GOOD_CAPTURES);
  EXPECT_EQ(r->current_move[kPly], generated[1]);
}

// Scores must move together with their moves. The two 7s belong to moves 2 and 5 and keep that
// order; the three 5s belong to 1, 3 and 6; move 4 with -1 goes last.
TEST_F(MoveSelectTest, SortIsStableAndDescending) {
  Move moves[] = {1, 2, 3, 4, 5, 6};
  int32_t scores[] = {5, 7, 5, -1, 7, 5};
  SortMovesByScore(moves, scores, 6);
  EXPECT_EQ(std::vector<Move>(moves, moves + 6), (std::vector<Move>{2, 5, 1, 3, 6, 4}));
  EXPECT_EQ(std::vector<int32_t>(scores, scores + 6), (std::vector<int32_t>{7, 7, 5, 5, 5, -1}));
}

// A checked position and a hash move to try. hash_first says whether that move answers the check
// and so must be handed out first.
struct EvasionCase {
  const char* name;
  const char* fen;
  const char* hash;
  bool hash_first;
};

// a7a6 can be found by its coordinates but leaves the king in check, so it must not appear at all.
// In DoubleCheck the rook on e2 and the bishop on b4 both attack e1, so only king moves help, e1f1
// among them.
const EvasionCase evasion_cases[] = {
    {"BishopCheckHashBlock", "rnbqkbnr/ppp2ppp/8/1B1pp3/4P3/8/PPPP1PPP/RNBQK1NR b KQkq -", "c7c6", true},
    {"BishopCheckHashNotAnEvasion", "rnbqkbnr/ppp2ppp/8/1B1pp3/4P3/8/PPPP1PPP/RNBQK1NR b KQkq -", "a7a6", false},
    {"QueenCheckNoHash", "4k3/8/8/8/8/8/3q4/4K3 w - -", nullptr, false},
    {"DoubleCheck", "4k3/8/8/8/1b6/8/4r3/R3K2R w KQ -", "e1f1", true},
};

class EvasionTest : public ::testing::TestWithParam<EvasionCase> {
 protected:
  void SetUp() override { InitSearchTestEnvironment(); }
};

TEST_P(EvasionTest, HashMoveFirstThenTheOrderedEvasions) {
  const EvasionCase& c = GetParam();
  const int wtm = SetRootPosition(c.fen);
  SearchRecord* r = RootRecord();
  r->ply_status[kPly] = r->ply_status[0];
  const Move hash = c.hash ? Coords(r, wtm, c.hash) : 0;
  Move evasions[kMaxEvasionMoves];
  r->move_list_end[kPly - 1] = r->move_list;
  // The generator's list is the whole expected set, so it is taken before the selector runs.
  const std::vector<Move> legal(evasions, GenerateEvasionMoves(r, kPly, wtm, evasions));
  ASSERT_FALSE(legal.empty());
  PrepareNode(hash, 0, 0);
  const std::vector<Selected> selected = SelectAll(r, wtm, true);
  size_t i = 0;
  if (c.hash_first) {
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected[0].phase, PHASE_HASH_MOVE);
    EXPECT_EQ(selected[0].move, hash);
    ++i;
  }
  std::vector<Move> handed;
  for (const Selected& s : selected) handed.push_back(s.move);
  std::vector<Move> expected = legal;
  std::sort(expected.begin(), expected.end());
  std::sort(handed.begin(), handed.end());
  // Both lists are sorted, so only the content counts here. Duplicates would show: in check a hash
  // move comes once, even a quiet one, unlike in SelectNextMove.
  EXPECT_EQ(handed, expected);
  int previous = 1 << 30;
  for (; i < selected.size(); ++i) {
    EXPECT_EQ(selected[i].phase, PHASE_REMAINING);
    const int score = OrderScore(r, selected[i].move, wtm);
    // Only the scores are compared, so evasions with equal scores may come in any order. The loop
    // starts after the hash move, which is exempt from this order.
    EXPECT_LE(score, previous) << CoordText(selected[i].move);
    previous = score;
  }
}

INSTANTIATE_TEST_SUITE_P(Positions, EvasionTest, ::testing::ValuesIn(evasion_cases),
                         [](const ::testing::TestParamInfo<EvasionCase>& p) { return std::string(p.param.name); });

TEST_F(MoveSelectTest, UnknownPhasesAreReportedAndEndTheNode) {
  SetRootPosition("4k3/8/8/8/8/8/8/4K2R w K -");
  SearchRecord* r = PrepareNode(0, 0, 0);
  shared->display_flags = 0xcff;
  // Each selector is given a phase that belongs to the other one. It must print its own name with
  // the phase number and answer 0, so that the node ends instead of looping.
  r->next_status[kPly].phase = PHASE_SORT_EVASIONS;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(SelectNextMove(r, kPly, kWhite), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "oops!  next_status.phase is bad! [normal 7]\n");
  r->next_status[kPly].phase = PHASE_GOOD_CAPTURES;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(SelectNextEvasion(r, kPly, kWhite), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "oops!  next_status.phase is bad! [evasion 3]\n");
  // The fixture has no teardown, and shared outlives the test, so the flags are put back here.
  shared->display_flags = 0;
}

// One move to be judged in one position. Squares count along the ranks from a1, so 28 is e4 and 35
// is d5. side is passed to the test as it stands and need not match the side to move in the fen,
// as KingCaptureNeverPlayable shows.
struct PlayableCase {
  const char* name;
  const char* fen;
  int side;
  Move move;
  int expected;
  int ep_square = -1;  // overrides the ply's en-passant square when set
};

// a1 = 0; e1 = 4, g1 = 6, c1 = 2.
const PlayableCase playable_cases[] = {
    {"CastleShort", "4k3/8/8/8/8/8/8/R3K2R w KQ -", kWhite, MakeMove(4, 6, kKing), 1},
    {"CastleLong", "4k3/8/8/8/8/8/8/R3K2R w KQ -", kWhite, MakeMove(4, 2, kKing), 1},
    {"CastleThroughAttackedSquare", "4k3/8/8/8/8/8/5r2/R3K2R w KQ -", kWhite, MakeMove(4, 6, kKing), 0},
    {"CastleLongBesideTheAttack", "4k3/8/8/8/8/8/5r2/R3K2R w KQ -", kWhite, MakeMove(4, 2, kKing), 1},
    {"CastleLongAttackedB1Allowed", "4k3/8/8/8/8/8/1r6/R3K2R w KQ -", kWhite, MakeMove(4, 2, kKing), 1},
    {"CastleOutOfCheck", "4k3/8/8/8/8/8/4r3/R3K2R w KQ -", kWhite, MakeMove(4, 6, kKing), 0},
    {"CastleWithoutTheRight", "4k3/8/8/8/8/8/8/R3K2R w Q -", kWhite, MakeMove(4, 6, kKing), 0},
    {"CastleLongBlockedOnB1", "4k3/8/8/8/8/8/8/RN2K2R w KQ -", kWhite, MakeMove(4, 2, kKing), 0},
    {"CastleBlack", "r3k2r/8/8/8/8/8/8/4K3 b kq -", kBlack, MakeMove(60, 62, kKing), 1},
    {"SliderThroughAMan", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", kWhite, MakeMove(2, 20, kBishop), 0},
    {"RookThroughAMan", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", kWhite, MakeMove(0, 16, kRook), 0},
    {"KnightQuiet", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", kWhite, MakeMove(1, 18, kKnight), 1},
    {"CaptureOfAVictimNoLongerThere", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
     kWhite, MakeMove(1, 18, kKnight, kPawn), 0},
    {"CaptureOfTheWrongType", "4k3/8/8/3q4/4P3/8/8/4K3 w - -", kWhite, MakeMove(28, 35, kPawn, kRook), 0},
    {"CaptureRight", "4k3/8/8/3q4/4P3/8/8/4K3 w - -", kWhite, MakeMove(28, 35, kPawn, kQueen), 1},
    {"OwnManOnTarget", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", kWhite, MakeMove(1, 11, kKnight), 0},
    {"WrongMover", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", kWhite, MakeMove(12, 28, kKnight), 0},
    {"OtherSidesMan", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", kWhite, MakeMove(52, 36, kPawn), 0},
    {"NoMove", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", kWhite, 0, 0},
    {"DoublePush", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", kWhite, MakeMove(12, 28, kPawn), 1},
    {"DoublePushBlocked", "4k3/8/8/8/8/4n3/4P3/4K3 w - -", kWhite, MakeMove(12, 28, kPawn), 0},
    {"PawnBackwards", "4k3/8/8/8/4P3/8/8/4K3 w - -", kWhite, MakeMove(28, 20, kPawn), 0},
    {"BlackPawnForward", "4k3/8/8/4p3/8/8/8/4K3 b - -", kBlack, MakeMove(36, 28, kPawn), 1},
    {"PushToLastRankNeedsPromotion", "8/4P3/8/8/8/8/k7/4K3 w - -", kWhite, MakeMove(52, 60, kPawn), 0},
    {"PushToLastRankPromoting", "8/4P3/8/8/8/8/k7/4K3 w - -", kWhite, MakeMove(52, 60, kPawn, 0, kQueen), 1},
    {"PromotionBeforeTheLastRank", "4k3/8/8/8/8/4P3/8/4K3 w - -", kWhite, MakeMove(20, 28, kPawn, 0, kQueen), 0},
    {"EnPassantOnTheSquare", "4k3/8/8/3pP3/8/8/8/4K3 w - d6", kWhite, MakeMove(36, 43, kPawn, kPawn), 1},
    {"EnPassantWithoutTheSquare", "4k3/8/8/3pP3/8/8/8/4K3 w - d6", kWhite, MakeMove(36, 43, kPawn, kPawn), 0, 0},
    {"EnPassantOnAnotherSquare", "4k3/8/8/3pPp2/8/8/8/4K3 w - d6", kWhite, MakeMove(36, 45, kPawn, kPawn), 0},
    // A torn or colliding table entry can name any squares for its man.
    {"KnightOffItsGeometry", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", kWhite, MakeMove(1, 17, kKnight), 0},
    {"KnightAcrossTheBoardEdge", "4k3/8/8/8/8/8/8/4K2N w - -", kWhite, MakeMove(7, 8, kKnight), 0},
    {"KnightJumpsOverMen", "4k3/8/8/8/8/8/PPP5/1N2K3 w - -", kWhite, MakeMove(1, 16, kKnight), 1},
    {"KingTwoSquaresUpTheBoard", "4k3/8/8/8/8/8/8/4K3 w - -", kWhite, MakeMove(4, 20, kKing), 0},
    {"KingAcrossTheBoardEdge", "4k3/8/8/8/8/8/8/7K w - -", kWhite, MakeMove(7, 8, kKing), 0},
    {"KingKnightJump", "4k3/8/8/8/8/8/8/4K3 w - -", kWhite, MakeMove(4, 21, kKing), 0},
    {"KingStep", "4k3/8/8/8/8/8/8/4K3 w - -", kWhite, MakeMove(4, 13, kKing), 1},
    {"KingCaptureNeverPlayable", "4k3/8/8/8/8/8/8/K3R3 b - -", kWhite, MakeMove(4, 60, kRook, kKing), 0},
};

class PlayableTest : public ::testing::TestWithParam<PlayableCase> {
 protected:
  void SetUp() override { InitSearchTestEnvironment(); }
};

// The move goes straight to the playability test without being looked up, because many cases are
// moves that no generator would produce.
TEST_P(PlayableTest, Decides) {
  const PlayableCase& c = GetParam();
  SetRootPosition(c.fen);
  SearchRecord* r = RootRecord();
  r->ply_status[kPly] = r->ply_status[0];
  // The default of -1 keeps the square from the fen, while 0 replaces it and so takes the right
  // away. The pawn move from 36 to 43 is playable with d6 set and must be refused once the square
  // is 0.
  if (c.ep_square >= 0) r->ply_status[kPly].ep_square = static_cast<uint8_t>(c.ep_square);
  EXPECT_EQ(IsMovePlayable(r, kPly, c.side, c.move), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Moves, PlayableTest, ::testing::ValuesIn(playable_cases),
                         [](const ::testing::TestParamInfo<PlayableCase>& p) { return std::string(p.param.name); });

// Checks the opposite direction to the table above: a move the generators produce must not be
// refused. The positions bring in castling for both sides, promotions and an en-passant capture.
TEST_F(MoveSelectTest, EveryGeneratedMoveIsPlayable) {
  for (const char* fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                          "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -",
                          "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - -", "4k3/8/8/3pP3/8/8/8/4K3 w - d6"}) {
    const int wtm = SetRootPosition(fen);
    SearchRecord* r = RootRecord();
    r->ply_status[kPly] = r->ply_status[0];
    for (Move move : PseudoLegalMoves(r, kPly, wtm)) {
      EXPECT_EQ(IsMovePlayable(r, kPly, wtm, move), 1) << fen << " " << CoordText(move);
    }
  }
}

TEST_F(MoveSelectTest, KillersKeepTheTwoNewestQuietMoves) {
  SearchRecord* r = RootRecord();
  // Killers outlive a test, so both slots are emptied first.
  r->killers[5][0] = r->killers[5][1] = 0;
  const Move a = MakeMove(12, 28, kPawn);
  const Move b = MakeMove(6, 21, kKnight);
  const Move capture = MakeMove(28, 35, kPawn, kPawn);
  const Move promotion = MakeMove(52, 60, kPawn, 0, kQueen);
  // Captures and promotions must leave the slots alone, both here while they are empty and later
  // when they are full.
  RecordKillerMove(r, 5, capture);
  RecordKillerMove(r, 5, promotion);
  EXPECT_EQ(r->killers[5][0], 0u);
  RecordKillerMove(r, 5, a);
  // Recording the newest killer again must not push it into the second slot, or one move would
  // fill both.
  RecordKillerMove(r, 5, a);
  EXPECT_EQ(r->killers[5][0], a);
  EXPECT_EQ(r->killers[5][1], 0u);
  RecordKillerMove(r, 5, b);
  // After b the slots hold b, a. Recording a again brings it to the front and moves b back, giving
  // a, b with neither lost.
  RecordKillerMove(r, 5, a);
  EXPECT_EQ(r->killers[5][0], a);
  EXPECT_EQ(r->killers[5][1], b);
  RecordKillerMove(r, 5, capture);
  EXPECT_EQ(r->killers[5][0], a);
  EXPECT_EQ(r->killers[5][1], b);
}

TEST_F(MoveSelectTest, HashCaptureIsNotHandedOutTwice) {
  const int wtm = SetRootPosition("4k3/8/8/3q4/4P3/8/8/4K3 w - -");
  SearchRecord* r = RootRecord();
  r->ply_status[kPly] = r->ply_status[0];
  // Looked up before the node is prepared, since the move itself is what gets seeded as the hash
  // move.
  const Move exd5 = FindMoveByCoords(r, kPly, wtm, "e4d5");
  PrepareNode(exd5, 0, 0);
  const std::vector<Selected> selected = SelectAll(r, wtm, false);
  ASSERT_FALSE(selected.empty());
  EXPECT_EQ(selected[0].phase, PHASE_HASH_MOVE);
  // The capture generator produces this move again after the hash phase, so the selector has to
  // drop it while scoring. It also clears hash_move, so a caller that needs the move later must
  // keep its own copy.
  EXPECT_EQ(std::count_if(selected.begin(), selected.end(), [&](const Selected& s) { return s.move == exd5; }), 1);
  EXPECT_EQ(r->hash_move[kPly], 0u);  // tried, so cleared when the captures were scored
}

}  // namespace
