// Fixture of the tablebase index tests: tables built, every class with an
// index function registered for both sides.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include "egtb/class_table.h"
#include "egtb/tb_positions.h"

// The position under board symmetry g (bit 0 files, bit 1 ranks, bit 2 the
// a1-h8 diagonal).
TbPos TbBoardSymmetry(const TbPos& pos, int g);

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
};
