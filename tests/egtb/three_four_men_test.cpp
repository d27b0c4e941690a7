// Index functions of the 3- and 4-men classes: the worked values, and every
// legal position of every class enumerated for both sides to move.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "egtb/tb_class_fixture.h"

namespace {

using ThreeFourMen = TbIndexTest;

TEST_F(ThreeFourMen, KpkpEnPassantExample) {
  // White Ke1, Pe5; Black Ke8, Pd5 just arrived from d7.
  const TbPos pos = TbPosition("Ke1 Pe5", "Ke8 Pd5", "d6");
  EXPECT_EQ(TbIndexOf(6, pos, 0), 3841424u);
}

TEST_F(ThreeFourMen, MirrorAndDiagonal) {
  EXPECT_EQ(TbIndexOf(1, TbPosition("Ke1 Pe2", "Ke3"), 0), TbIndexOf(1, TbPosition("Kd1 Pd2", "Kd3"), 0));
  // Both kings on the diagonal: the two mirror-image knights keep two entries.
  EXPECT_NE(TbIndexOf(2, TbPosition("Ka1 Nb3", "Kc3"), 0), TbIndexOf(2, TbPosition("Ka1 Nc2", "Kc3"), 0));
}

TEST_F(ThreeFourMen, SymmetricClassesReadOneTable) {
  for (int c : {8, 11, 15, 20}) {
    ASSERT_TRUE(TbClassTable[c].flags & TB_SYMMETRIC);
    std::vector<int> kings = {Sq("b1"), Sq("c3")};
    int checked = 0;
    TbEnumerate(c, 1, &kings, [&](const TbPos& pos) {
      if (++checked % 7 != 0) return;
      TbPos swapped = pos;
      std::swap(swapped.king[0], swapped.king[1]);
      std::swap(swapped.men[0], swapped.men[1]);
      ASSERT_EQ(TbIndexOf(c, pos, 1), TbIndexOf(c, swapped, 0)) << TbClassTable[c].name;
    });
    EXPECT_GT(checked, 1000);
  }
}

// Inputs that are no legal position stay inside the tables (checked by the
// sanitizer build) and give numbers the probe refuses.
TEST_F(ThreeFourMen, IllegalInputStaysInsideTheTables) {
  PieceSquareList first, second;
  for (int c = 1; c <= 35; ++c) {
    for (uint32_t garbage : {0u, 63u, 255u, 4000u, 0xffffffffu}) {
      for (uint32_t& s : first.square) s = garbage;
      for (uint32_t& s : second.square) s = garbage ^ 1;
      for (int side = 0; side < 2; ++side) {
        (void)TbIndexFunction(c, side)(&first, &second, garbage, static_cast<int32_t>(garbage));
        (void)TbIndexFunction(c, side)(&first, &second, kTbNoEpSquare, 0);
      }
    }
  }
}

struct Census {
  uint64_t positions = 0;
  uint64_t max_index = 0;
};

class ThreeFourMenClass : public TbIndexTest, public ::testing::WithParamInterface<int> {};

// Every legal position in the reduced frame has its own index below the
// entry count, and the last legal position holds the last entry. Colour
// reversal with the flip, mirroring and slot order give the same index.
TEST_P(ThreeFourMenClass, IndexIsInjectiveAndDense) {
  const int c = GetParam();
  const TbClassEntry& entry = TbClassTable[c];
  const bool pawns = TbClassHasPawns(c);
  const bool sampled = std::getenv("TOLVAR_SANITIZED") != nullptr;
  std::vector<int> few_kings = {pawns ? Sq("b7") : Sq("c2")};
  for (int side = 0; side < 2; ++side) {
    const uint64_t entries = entry.entry_count[(entry.flags & TB_SYMMETRIC) ? 0 : side];
    std::vector<uint8_t> seen(entries, 0);
    Census census;
    TbEnumerate(c, side, sampled ? &few_kings : nullptr, [&](const TbPos& pos) {
      const uint64_t index = TbIndexOf(c, pos, side);
      ASSERT_LT(index, entries) << entry.name << " side " << side;
      ASSERT_EQ(seen[index], 0) << entry.name << " side " << side << " index " << index;
      seen[index] = 1;
      census.max_index = std::max(census.max_index, index);
      if (++census.positions % 101 != 0) return;
      CheckImages(c, pos, side, index);
    });
    if (sampled) continue;
    EXPECT_EQ(census.max_index, entries - 1) << entry.name << " side " << side;
    // kpk both ways and knkp with Black to move use every index.
    if (c == 1 || (c == 7 && side == 1)) {
      EXPECT_EQ(census.positions, entries) << entry.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Classes, ThreeFourMenClass, ::testing::Range(1, 36),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return std::string(TbClassTable[param.param].name);
                         });

}  // namespace
