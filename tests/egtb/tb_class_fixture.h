// Fixture of the tablebase index tests: tables built, every class with an
// index function registered for both sides.
#pragma once

#include <gtest/gtest.h>

#include "egtb/class_table.h"
#include "egtb/tb_positions.h"

class TbIndexTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (int c = 1; c <= kTbClassCount; ++c) {
      TbRegisterClass(c, 0);
      TbRegisterClass(c, 1);
    }
  }
};

// Visits the eight board symmetries of a pawnless position that the index
// functions must map onto the same entry (all but the diagonal reflection
// when both kings stand on the diagonal after normalisation).
TbPos TbBoardSymmetry(const TbPos& pos, int g);
