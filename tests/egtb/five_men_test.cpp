// Index functions of the 5-men classes: the worked values, every position of
// the king pairs that hold the top of each table, and random samples.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "egtb/tb_class_fixture.h"

namespace {

using FiveMen = TbIndexTest;

TEST_F(FiveMen, WorkedIndices) {
  const TbWorkedIndex cases[] = {
      {"kbnkn", "Kc3 Bd3 Ne4", "Kg7 Nh5", nullptr, 0, 0, 75192276},
      {"kbnkn", "Kc3 Bd3 Ne4", "Kg7 Nh5", nullptr, 1, 0, 47996133},
      {"kppkn", "Kc2 Pb4 Pc4", "Kf6 Nd6", nullptr, 0, 0, 23205100},
      {"kppkn", "Kc2 Pb4 Pc4", "Kf6 Nd6", nullptr, 1, 0, 80443572},
      {"kppkn", "Kc7 Pb5 Pc5", "Kf3 Nd3", nullptr, 0, 1, 23205100},  // colours reversed
      {"krbkp", "Kd1 Rh7 Bf1", "Kb8 Pb3", nullptr, 0, 0, 37659081},
      {"krbkp", "Kd1 Rh7 Bf1", "Kb8 Pb3", nullptr, 1, 0, 19060804},
      {"kqqkq", "Kg1 Qb3 Qe6", "Ka8 Qd8", nullptr, 0, 0, 8164377},
      {"kqqkq", "Kg1 Qe6 Qb3", "Ka8 Qd8", nullptr, 1, 0, 3170068},
      {"knpkp", "Kc1 Nf3 Pe5", "Kg8 Pd5", nullptr, 0, 0, 21263485},
      {"knpkp", "Kc1 Nf3 Pe4", "Kg8 Pd4", nullptr, 1, 0, 14929898},
      {"kppkp", "Kb1 Pa2 Pc4", "Kh8 Pd4", nullptr, 1, 0, 2902682},
      {"kppkp", "Kc3 Pe3 Pe4", "Ka3 Pb7", nullptr, 1, 0, 56802428},
      {"kqrkn", "Kd4 Qf8 Re8", "Kh8 Ng8", nullptr, 0, 0, 90038459},
      // En-passant ranges.
      {"knpkp", "Kc1 Nf3 Pe5", "Kg8 Pd5", "d6", 0, 0, 218621560},
      {"knpkp", "Kc1 Nf3 Pe4", "Kg8 Pd4", "e3", 1, 0, 231621951},
      {"kbpkp", "Kf1 Bc4 Pb5", "Kh7 Pa5", "a6", 0, 0, 226537245},
      {"krpkp", "Kc1 Rh7 Pd4", "Kg8 Pe4", "d3", 1, 0, 231622336},
      {"krpkp", "Kc8 Rh2 Pd5", "Kg1 Pe5", "d6", 1, 1, 231622336},  // colours reversed
      {"kppkp", "Kb1 Pe5 Pg5", "Kh8 Pf5", "f6", 0, 0, 83179341},
      {"kppkp", "Kb1 Pb2 Pg5", "Kh8 Ph5", "h6", 0, 0, 83178965},
      {"kppkp", "Kb1 Pb2 Pg5", "Kh8 Ph5", nullptr, 0, 0, 5542937},
      {"kppkp", "Kb1 Pa2 Pc4", "Kh8 Pd4", "c3", 1, 0, 89250927},
      // Three men against a bare king.
      {"kbnpk", "Ke1 Bc4 Nf3 Pd5", "Kh8", nullptr, 0, 0, 34606397},
      {"kbnpk", "Ke8 Bc5 Nf6 Pd4", "Kh1", nullptr, 0, 1, 34606397},
      {"kbnpk", "Ke1 Bc4 Nf3 Pd5", "Kh8", nullptr, 1, 0, 9568937},
      {"kbnpk", "Ke8 Bc5 Nf6 Pd4", "Kh1", nullptr, 1, 1, 9568937},
      {"krbbk", "Kf6 Ra1 Bb7 Bh2", "Kc2", nullptr, 1, 0, 30975628},
      {"krbbk", "Kf6 Ra1 Bh2 Bb7", "Kc2", nullptr, 1, 0, 30975628},
      {"kbbnk", "Kf6 Ba1 Bb7 Nh2", "Kc2", nullptr, 1, 0, 31038764},
  };
  CheckWorkedIndices(cases);
}

TEST_F(FiveMen, ClassesInOrder) {
  EXPECT_EQ(TbClassOf("kppkp"), 36);
  EXPECT_EQ(TbClassOf("kbnkn"), 57);
  EXPECT_EQ(TbClassOf("kqqkq"), 110);
  EXPECT_EQ(TbClassOf("kpppk"), 111);
  EXPECT_EQ(TbClassOf("kbnpk"), 116);
  EXPECT_EQ(TbClassOf("kqqqk"), 145);
}

class FiveMenClass : public TbIndexTest, public ::testing::WithParamInterface<int> {};

// All positions of the king pairs at the top of the tables: distinct
// indices below the entry count, the largest one the last entry. Then
// random positions over all king pairs: below the count, shared with their
// images, never with another sampled position.
TEST_P(FiveMenClass, IndexIsInjectiveAndBounded) {
  const int c = GetParam();
  const TbClassEntry& entry = TbClassTable[c];
  const bool sampled = std::getenv("TOLVAR_SANITIZED") != nullptr;
  const bool pawns = TbClassHasPawns(c);
  // (mover's king, other king) in the enumeration frame.
  std::vector<std::pair<int, int>> pairs =
      pawns ? std::vector<std::pair<int, int>>{{Sq("d8"), Sq("h8")}, {Sq("d1"), Sq("h1")}}
            : std::vector<std::pair<int, int>>{{Sq("d4"), Sq("h8")}, {Sq("b1"), Sq("e5")}};
  // Under the sanitizers the random sample alone keeps the run short.
  if (sampled) pairs.clear();
  for (int side = 0; side < 2; ++side) {
    const uint64_t entries = entry.entry_count[side];
    std::map<uint64_t, std::string> seen;
    uint64_t max_index = 0;
    for (auto [K, k] : pairs) {
      std::vector<int> kings = {K};
      TbEnumerate(
          c, side, &kings,
          [&](const TbPos& pos) {
            const uint64_t index = TbIndexOf(c, pos, side);
            ASSERT_LT(index, entries) << entry.name << " side " << side;
            ASSERT_TRUE(seen.emplace(index, TbKeyOf(pos)).second) << entry.name << " side " << side << " " << index;
            max_index = std::max(max_index, index);
          },
          k);
    }
    if (!sampled) {
      EXPECT_EQ(max_index, entries - 1) << entry.name << " side " << side;
    }
    CheckRandomSample(c, side, sampled ? 300 : 4000, &seen);
  }
}

INSTANTIATE_TEST_SUITE_P(Classes, FiveMenClass, ::testing::Range(36, 146),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return std::string(TbClassTable[param.param].name);
                         });

}  // namespace
