// The class table, the material lookup and the registration state.
#include <cstring>
#include <string>

#include "egtb/material_trie.h"
#include "egtb/tb_class_fixture.h"

namespace {

using ClassTable = TbIndexTest;

// The class name is taken as it stands: the side named first fills counts 0 to 4, the other side 5
// to 9.
MaterialSignature SignatureOf(const char* name) {
  MaterialSignature s;
  ParseClassName(&s, name);
  return s;
}

// Swaps the two halves of the signature, so that kqkr turns into krkq. For a class that is not
// symmetric the lookup must then answer with the class number negated.
MaterialSignature Exchanged(const MaterialSignature& s) {
  MaterialSignature e;
  for (int i = 0; i < 5; ++i) {
    e.count[i] = s.count[i + 5];
    e.count[i + 5] = s.count[i];
  }
  return e;
}

TEST_F(ClassTable, TellingRows) {
  struct Row {
    int number;
    const char* name;
    uint8_t flags;
    uint64_t wtm, btm;
  };
  // Entry counts need 64 bits: krbknp has 17652988800 White-to-move entries, more than 2^32, so a
  // narrower field would fail here. Equal counts alone do not make a class symmetric: kpkp has
  // them with flags 0.
  for (const Row& row :
       {Row{1, "kpk", 0, 81664, 84012}, Row{5, "kqk", 0, 25629, 28644}, Row{6, "kpkp", 0, 3863492, 3863492},
        Row{8, "knkn", 1, 1603202, 1603202}, Row{36, "kppkp", 0, 84219361, 89391280},
        Row{110, "kqqkq", 0, 41944320, 46912050}, Row{111, "kpppk", 0, 26061704, 28388716},
        Row{145, "kqqqk", 0, 12479974, 17472840}, Row{151, "krnknn", 2, 2723107830u, 2602976160u},
        Row{228, "krbknp", 6, 17652988800ull, 16455976740ull}, Row{245, "kqpkqp", 7, 12651597608ull, 12651597608ull},
        Row{343, "kqbnkq", 4, 5083836303ull, 5535621900ull}, Row{440, "kqqpkq", 4, 7297961576ull, 8514011520ull}}) {
    const TbClassEntry& e = TbClassTable[row.number];
    EXPECT_EQ(e.class_number, row.number);
    EXPECT_STREQ(e.name, row.name);
    EXPECT_EQ(e.flags, row.flags) << row.name;
    EXPECT_EQ(e.entry_count[0], row.wtm) << row.name;
    EXPECT_EQ(e.entry_count[1], row.btm) << row.name;
  }
  EXPECT_STREQ(TbClassTable[0].name, "kk");
  // Kings count as men. The numbers sit at the steps in size: 5 is kqk and 6 already kpkp, 36 is
  // kppkp, and 145 and 146 lie on either side of the step from five men to six.
  EXPECT_EQ(TbMenOfClass(5), 3);
  EXPECT_EQ(TbMenOfClass(35), 4);
  EXPECT_EQ(TbMenOfClass(145), 5);
  EXPECT_EQ(TbMenOfClass(146), 6);
}

// Flags 1 exactly on the classes whose two sides hold the same men (kpkp
// excepted), and names that name a side with at least as many men first.
TEST_F(ClassTable, FlagsAndNamesAgree) {
  int symmetric = 0;
  for (int c = 1; c <= kTbClassCount; ++c) {
    const char* name = TbClassTable[c].name;
    // Searching from name + 1 skips the first king, so kqkr splits at its second k into q and r.
    const char* second = std::strchr(name + 1, 'k');
    ASSERT_NE(second, nullptr);
    const std::string first_side(name + 1, second), second_side(second + 1);
    const bool same = first_side == second_side;
    EXPECT_EQ(same && c != 6, (TbClassTable[c].flags & TB_SYMMETRIC) != 0) << name;
    symmetric += (TbClassTable[c].flags & TB_SYMMETRIC) != 0;
    EXPECT_GE(first_side.size(), second_side.size()) << name;
    if (TbClassTable[c].flags & TB_SYMMETRIC) {
      EXPECT_EQ(TbClassTable[c].entry_count[0], TbClassTable[c].entry_count[1]) << name;
    }
    EXPECT_NE(TbClassTable[c].index_function[0], nullptr) << name;
    EXPECT_NE(TbClassTable[c].index_function[1], nullptr) << name;
  }
  // The checks in the loop compare flags with names; the fixed total also notices when both change
  // together.
  EXPECT_EQ(symmetric, 19);
}

TEST_F(ClassTable, LookupAnswersEveryClass) {
  for (int c = 1; c <= kTbClassCount; ++c) {
    const char* name = TbClassTable[c].name;
    const MaterialSignature s = SignatureOf(name);
    // Exchanging the sides of kpkp gives the same signature again, so there is room for one
    // answer, and it is the negative one.
    if (c == 6) {
      EXPECT_EQ(MaterialTrieLookup(s), -6);
      continue;
    }
    EXPECT_EQ(MaterialTrieLookup(s), c) << name;
    // A symmetric class exchanges into itself, and one signature cannot answer both c and -c.
    if (!(TbClassTable[c].flags & TB_SYMMETRIC)) {
      EXPECT_EQ(MaterialTrieLookup(Exchanged(s)), -c) << name;
    }
  }
  EXPECT_EQ(MaterialTrieLookup(SignatureOf("kk")), 0);
  EXPECT_EQ(MaterialTrieLookup(SignatureOf("kqrkr")), 104);
  EXPECT_EQ(MaterialTrieLookup(Exchanged(SignatureOf("kqrkr"))), -104);
  EXPECT_EQ(MaterialTrieLookup(SignatureOf("kppppk")), 0);   // no such class
  EXPECT_EQ(MaterialTrieLookup(SignatureOf("kqrbnkp")), 0);  // five men besides the kings
  EXPECT_EQ(MaterialTrieLookup(SignatureOf("kppppppk")), 0);
  MaterialSignature negative = SignatureOf("kqk");
  // A count below zero has to be answered like an unknown class.
  negative.count[3] = -1;
  EXPECT_EQ(MaterialTrieLookup(negative), 0);
}

TEST_F(ClassTable, ParseClassName) {
  const MaterialSignature s = SignatureOf("kbnkp");
  const int32_t expected[10] = {0, 1, 1, 0, 0, 1, 0, 0, 0, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(s.count[i], expected[i]) << i;
  const MaterialSignature kk = SignatureOf("kk");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(kk.count[i], 0);
  int32_t counts[5];
  // Parsing stops at the k and returns a pointer to it, from where a caller can go on with the
  // other side.
  EXPECT_STREQ(ParseSidePieces(counts, "qxkr"), "kr");
  EXPECT_EQ(counts[4], 1);
  EXPECT_EQ(counts[0], 1);  // an unknown letter counts as a pawn
}

TEST_F(ClassTable, Availability) {
  // Registrations are global and may be left over from another test, so they are cleared before
  // the first 0 is expected.
  TbClearRegistrations();
  EXPECT_EQ(TbAvailable(4, 0), 0);
  EXPECT_EQ(TbRegisterClass(4, 0), 1);
  EXPECT_EQ(TbAvailable(4, 0), 1);
  EXPECT_EQ(TbAvailable(4, 1), 0);       // only the White-to-move file
  EXPECT_EQ(TbRegisterClass(15, 1), 1);  // krkr: the one table serves both sides
  EXPECT_EQ(TbAvailable(15, 0), 1);
  EXPECT_EQ(TbAvailable(15, 1), 1);
  TbSetAvailable(4, 0, 0);
  EXPECT_EQ(TbAvailable(4, 0), 0);
  EXPECT_EQ(TbRegisterClass(0, 0), 0);
  EXPECT_EQ(TbRegisterClass(441, 0), 0);
  EXPECT_EQ(TbRegisterClass(4, 2), 0);
  // The lookup answers exchanged sides with a negative number; passed on unchanged, it must find
  // no table.
  EXPECT_EQ(TbAvailable(-3, 0), 0);
  EXPECT_EQ(TbIndexFunction(500, 0), nullptr);
  EXPECT_EQ(TbIndexFunction(4, 1), TbClassTable[4].index_function[1]);
  TbClearRegistrations();
  EXPECT_EQ(TbAvailable(15, 0), 0);
  // The trie keeps its entries after the registrations are forgotten.
  EXPECT_EQ(MaterialTrieLookup(SignatureOf("krkr")), 15);
}

}  // namespace
