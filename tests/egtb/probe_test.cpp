// The search's probe: class and colour mapping, the arguments it hands the
// index function, refusals, and the table-value-to-score mapping, with a stub
// value source standing in for the table reader.
#include "egtb/probe.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "board/board_fixture.h"
#include "egtb/class_table.h"
#include "egtb/probe_value.h"
#include "test_support.h"

namespace {

struct StubCall {
  int class_number = -1;
  int side = -1;
  uint64_t index = 0;
  int calls = 0;
};

StubCall stub_call;
int32_t stub_value = 0;

int32_t StubValue(int class_number, int side, uint64_t index) {
  stub_call.class_number = class_number;
  stub_call.side = side;
  stub_call.index = index;
  ++stub_call.calls;
  return stub_value;
}

class ProbeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitTestEnvironment();
    for (int c = 1; c <= kTbClassCount; ++c) {
      TbRegisterClass(c, 0);
      TbRegisterClass(c, 1);
    }
  }
  void SetUp() override {
    record_.reset(static_cast<SearchRecord*>(std::calloc(1, sizeof(SearchRecord))));
    tb_value_source = &StubValue;
    stub_call = StubCall{};
    stub_value = 100;
  }
  void TearDown() override { tb_value_source = nullptr; }

  // Probes the FEN position at ply 1; returns the probe's answer.
  int Probe(const char* fen, int32_t* value) {
    const int wtm = SetUpFen(record_.get(), fen);
    return ProbeEndgameTables(record_.get(), 1, wtm, value);
  }

  // The index the class's function gives for these lists.
  static uint64_t IndexOf(int class_number, int side, const PieceSquareList& first, const PieceSquareList& second,
                          uint32_t ep, int32_t flip) {
    return TbIndexFunction(class_number, side)(&first, &second, ep, flip);
  }

  struct FreeRecord {
    void operator()(SearchRecord* r) const { std::free(r); }
  };
  std::unique_ptr<SearchRecord, FreeRecord> record_;
};

PieceSquareList List(int king, std::initializer_list<std::pair<int, int>> men) {
  PieceSquareList list{};
  int used[6] = {};
  for (auto [type, square] : men) list.square[(type - 1) * 3 + used[type]++] = square;
  list.square[kTbKingSlot] = king;
  return list;
}

TEST_F(ProbeTest, SymmetricClassWithBlackToMoveReadsWhiteFirst) {
  int32_t value = 0;
  ASSERT_EQ(Probe("3r2k1/8/8/8/8/8/8/3R2K1 b - -", &value), 1);
  EXPECT_EQ(stub_call.class_number, 15);
  EXPECT_EQ(stub_call.side, 1);
  const PieceSquareList white = List(Sq("g1"), {{kRook, Sq("d1")}});
  const PieceSquareList black = List(Sq("g8"), {{kRook, Sq("d8")}});
  EXPECT_EQ(stub_call.index, IndexOf(15, 1, white, black, kTbNoEpSquare, 0));
}

TEST_F(ProbeTest, ExchangedColoursReadBlackFirstWithTheFlip) {
  int32_t value = 0;
  // Black king and queen against the White king, White to move.
  ASSERT_EQ(Probe("8/8/3qk3/8/8/8/8/4K3 w - -", &value), 1);
  EXPECT_EQ(stub_call.class_number, 5);
  EXPECT_EQ(stub_call.side, 1);
  const PieceSquareList black = List(Sq("e6"), {{kQueen, Sq("d6")}});
  const PieceSquareList white = List(Sq("e1"), {});
  EXPECT_EQ(stub_call.index, IndexOf(5, 1, black, white, kTbNoEpSquare, 1));
}

TEST_F(ProbeTest, KpkpIsAlwaysReadExchanged) {
  int32_t value = 0;
  const PieceSquareList white = List(Sq("e1"), {{kPawn, Sq("e5")}});
  const PieceSquareList black = List(Sq("e8"), {{kPawn, Sq("a7")}});
  ASSERT_EQ(Probe("4k3/p7/8/4P3/8/8/8/4K3 w - -", &value), 1);
  EXPECT_EQ(stub_call.class_number, 6);
  EXPECT_EQ(stub_call.side, 1);
  EXPECT_EQ(stub_call.index, IndexOf(6, 1, black, white, kTbNoEpSquare, 1));
  ASSERT_EQ(Probe("4k3/p7/8/4P3/8/8/8/4K3 b - -", &value), 1);
  EXPECT_EQ(stub_call.side, 0);
  EXPECT_EQ(stub_call.index, IndexOf(6, 0, black, white, kTbNoEpSquare, 1));
}

TEST_F(ProbeTest, EnPassantTargetIsPassed) {
  int32_t value = 0;
  // Black has just played d7-d5 beside the White pawn on e5.
  ASSERT_EQ(Probe("4k3/8/8/3pP3/8/8/8/4K3 w - d6", &value), 1);
  const PieceSquareList white = List(Sq("e1"), {{kPawn, Sq("e5")}});
  const PieceSquareList black = List(Sq("e8"), {{kPawn, Sq("d5")}});
  const uint64_t with_ep = IndexOf(6, 1, black, white, Sq("d6"), 1);
  EXPECT_EQ(stub_call.index, with_ep);
  EXPECT_NE(with_ep, IndexOf(6, 1, black, white, kTbNoEpSquare, 1));
  ASSERT_EQ(Probe("4k3/8/8/3pP3/8/8/8/4K3 w - -", &value), 1);
  EXPECT_EQ(stub_call.index, IndexOf(6, 1, black, white, kTbNoEpSquare, 1));
}

TEST_F(ProbeTest, NoResultCases) {
  int32_t value = 12345;
  // Seven men: no class.
  EXPECT_EQ(Probe("4k3/pppp4/8/8/8/8/8/4K3 w - -", &value), 0);
  // Kings only.
  EXPECT_EQ(Probe("4k3/8/8/8/8/8/8/4K3 w - -", &value), 0);
  // Six men answer through their class (krnknn).
  int32_t six_men = 0;
  EXPECT_EQ(Probe("3nk3/3n4/8/8/8/8/8/RN2K3 w - -", &six_men), 1);
  EXPECT_EQ(std::string(TbClassTable[stub_call.class_number].name), "krnknn");
  // A stored no-result value.
  stub_value = kTbNoResult;
  EXPECT_EQ(Probe("4k3/8/8/8/8/8/8/R3K3 w - -", &value), 0);
  stub_value = 100;
  // A side whose file is not registered.
  TbSetAvailable(4, 1, 0);
  EXPECT_EQ(Probe("4k3/8/8/8/8/8/8/R3K3 b - -", &value), 0);
  TbSetAvailable(4, 1, 1);
  // An index beyond the table (the Black king in check) is refused.
  const int calls = stub_call.calls;
  EXPECT_EQ(Probe("R6k/8/8/8/3K4/8/8/8 w - -", &value), 0);
  EXPECT_EQ(stub_call.calls, calls);
  EXPECT_EQ(value, 12345);
}

TEST_F(ProbeTest, TableValuesBecomeScores) {
  shared->draw_score[kWhite] = 7;
  shared->draw_score[kBlack] = -7;
  struct Case {
    int32_t stored;
    int32_t score;
  };
  // One-byte entries 1, 126, -1, -126, -127, -128 as the reader returns them.
  for (const Case& c : {Case{32641, 32516}, Case{32766, 32766}, Case{-32641, -32518}, Case{-32766, -32768},
                        Case{-32640, -32516}, Case{32640, 32514}}) {
    stub_value = c.stored;
    int32_t value = 0;
    ASSERT_EQ(Probe("4k3/8/8/8/8/8/8/R3K3 w - -", &value), 1);
    EXPECT_EQ(value, c.score) << c.stored;
  }
  stub_value = 0;
  int32_t value = 0;
  ASSERT_EQ(Probe("4k3/8/8/8/8/8/8/R3K3 w - -", &value), 1);
  EXPECT_EQ(value, 7);
  ASSERT_EQ(Probe("4k3/8/8/8/8/8/8/R3K3 b - -", &value), 1);
  EXPECT_EQ(value, -7);
  shared->draw_score[kWhite] = 0;
  shared->draw_score[kBlack] = 0;
}

TEST_F(ProbeTest, WithoutAReadableFileThereIsNoResult) {
  tb_value_source = nullptr;
  int32_t value = 55;
  EXPECT_EQ(Probe("4k3/8/8/8/8/8/8/R3K3 w - -", &value), 0);
  EXPECT_EQ(value, 55);
}

}  // namespace
