// Fixture of the tablebase index tests: tables built, every class with an
// index function registered for both sides.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "egtb/class_table.h"
#include "egtb/tb_positions.h"

// The position under board symmetry g (bit 0 files, bit 1 ranks, bit 2 the
// a1-h8 diagonal).
TbPos TbBoardSymmetry(const TbPos& pos, int g);

// A worked index: the class, the first list's men (the class's first side)
// and the second's as "Kc3 Bd3 Ne4", the en-passant target or null, the table
// side, the flip and the index.
struct TbWorkedIndex {
  const char* name;
  const char* first;
  const char* second;
  const char* ep;
  int side;
  int32_t flip;
  uint64_t index;
};

class TbIndexTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (int c = 1; c <= kTbClassCount; ++c) {
      TbRegisterClass(c, 0);
      TbRegisterClass(c, 1);
    }
  }

  // The images of a position that share its entry: the colours reversed
  // and read with the flip, the mirror (with pawns) or the board symmetries
  // (without; the diagonal reflection only when the kings are not both on
  // the diagonal), and like men listed in the other order.
  static void CheckImages(int c, const TbPos& pos, int side, uint64_t index) {
    const char* name = TbClassTable[c].name;
    ASSERT_EQ(TbIndexOf(c, TbColourReversed(pos), side, 1), index) << name;
    if (TbClassHasPawns(c)) {
      ASSERT_EQ(TbIndexOf(c, TbMirrored(pos), side), index) << name;
    } else {
      const bool both_on_diagonal = !off_diagonal[pos.king[0]] && !off_diagonal[pos.king[1]];
      for (int g = 1; g < 8; ++g) {
        if (both_on_diagonal && (g & 4)) continue;
        ASSERT_EQ(TbIndexOf(c, TbBoardSymmetry(pos, g), side), index) << name << " g " << g;
      }
    }
    TbPos reordered = pos;
    for (auto& men : reordered.men) std::reverse(men.begin(), men.end());
    ASSERT_EQ(TbIndexOf(c, reordered, side), index) << name;
  }

  // Each case is a legal position (seen turned back when read with the
  // flip) and gets its index.
  template <size_t N>
  static void CheckWorkedIndices(const TbWorkedIndex (&cases)[N]) {
    for (const TbWorkedIndex& w : cases) {
      const int c = TbClassOf(w.name);
      ASSERT_NE(c, 0) << w.name;
      const TbPos pos = TbPosition(w.first, w.second, w.ep);
      ASSERT_TRUE(TbLegal(w.flip ? TbColourReversed(pos) : pos, w.side)) << w.name << " " << w.first << " / " << w.second;
      EXPECT_EQ(TbIndexOf(c, pos, w.side, w.flip), w.index) << w.name << " " << w.first << " / " << w.second;
    }
  }

  // Random legal positions with `side` to move: indices below the entry
  // count, shared with their images, never with another position of `seen`
  // (index -> key), which gains the sample.
  static void CheckRandomSample(int c, int side, int samples, std::map<uint64_t, std::string>* seen) {
    const TbClassEntry& entry = TbClassTable[c];
    uint64_t seed = 0x9e3779b97f4a7c15ull ^ (c * 2 + side);
    for (int i = 0; i < samples; ++i) {
      const TbPos pos = TbRandomPosition(c, side, &seed);
      const uint64_t index = TbIndexOf(c, pos, side);
      ASSERT_LT(index, entry.entry_count[side]) << entry.name << " side " << side;
      const auto [it, fresh] = seen->emplace(index, TbKeyOf(pos));
      ASSERT_TRUE(fresh || it->second == TbKeyOf(pos)) << entry.name << " side " << side << " " << index;
      CheckImages(c, pos, side, index);
    }
  }
};
