// Index functions of the 6-men classes: the worked values, the table sizes
// the index rules give against the stored entry counts and chunk counts,
// and random samples of every class.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "egtb/tb_class_fixture.h"

namespace {

// The number of unordered pairs from n things, used as the radix of two like men: C2(60) = 1770,
// where two unlike men would need 60 x 59 = 3540. For n = 0 the factor n - 1 wraps around, but the
// product is still 0.
uint64_t C2(uint64_t n) { return n * (n - 1) / 2; }

using SixMen = TbIndexTest;

// Pins exact index values, so a changed numbering shows up here even if it is still one-to-one and
// within range. Several rows repeat an index on purpose: a position mirrored, turned with flip 1
// or given with its lists exchanged must reach the same entry.
TEST_F(SixMen, WorkedIndices) {
  // The first list holds the class's first side whatever its colour; with flip 1 those men play
  // Black, so CheckWorkedIndices turns the board back before it asks TbLegal. The kppkpp rows with
  // 1917741811 can be checked by hand against TwoAgainstTwoRanges: 1806671 x 1035 + 1806 king
  // pairs x 26488 - 1 = 1917741812 entries, numbered from 0.
  const TbWorkedIndex cases[] = {
      // Two against two, no pawns.
      {"kbnknn", "Kc1 Be4 Ng2", "Kh5 Na7 Nd8", nullptr, 0, 0, 733551479},
      {"kbnknn", "Kc1 Be4 Ng2", "Kh5 Nd8 Na7", nullptr, 1, 0, 1063665406},
      {"kqrkrb", "Kd4 Qa1 Rb2", "Kh8 Rc7 Be6", nullptr, 0, 0, 5299775754},
      {"kbnkbn", "Kb1 Be5 Nh7", "Kg4 Ba8 Nc6", nullptr, 0, 0, 677605127},
      {"kbnkbn", "Kb1 Be5 Nh7", "Kg4 Ba8 Nc6", nullptr, 1, 0, 3928495359},
      {"kbnkbn", "Kg4 Ba8 Nc6", "Kb1 Be5 Nh7", nullptr, 0, 0, 3928495359},  // lists exchanged
      {"knnknn", "Ka1 Nc3 Nf5", "Ke8 Nb8 Nh1", nullptr, 0, 0, 73058090},
      {"knnknn", "Ka1 Nf5 Nc3", "Ke8 Nh1 Nb8", nullptr, 1, 0, 578511267},
      // Two against two with pawns.
      {"knpkpp", "Kd1 Nc3 Pe2", "Kd8 Pa7 Ph6", nullptr, 0, 0, 643327661},
      {"knpkpp", "Kc1 Nc3 Pe5", "Kd8 Pd5 Ph7", "d6", 0, 0, 5031090634},
      {"kppkpp", "Kb1 Pb5 Pd5", "Kg8 Pc5 Pa7", "c6", 0, 0, 1872999627},
      {"kbnkpp", "Ke1 Bc1 Ng1", "Kb8 Pd4 Pf7", nullptr, 1, 0, 415288317},
      {"kppkpp", "Kd8 Pf5 Ph7", "Kh8 Pg5 Pf7", "g6", 0, 0, 1917741811},  // the last entry
      {"kppkpp", "Ke8 Pc5 Pa7", "Ka8 Pb5 Pc7", "b6", 0, 0, 1917741811},  // mirrored
      {"kppkpp", "Kd1 Pf4 Ph2", "Kh1 Pg4 Pf2", "g3", 0, 1, 1917741811},  // turned, flip 1
      {"kppkpp", "Kh1 Pg4 Pf2", "Kd1 Pf4 Ph2", "g3", 1, 0, 1917741811},  // colours exchanged
      // Three against one, no pawns.
      {"kbnnkn", "Ke6 Bf3 Nc7 Ng7", "Kb4 Na3", nullptr, 0, 0, 2245931566},
      {"kbnnkn", "Ke6 Bf3 Ng7 Nc7", "Kb4 Na3", nullptr, 1, 0, 1960805475},
      {"krbnkn", "Ke6 Rd1 Bf3 Ng7", "Kb4 Na3", nullptr, 0, 0, 4711042958},
      {"krbnkn", "Ke6 Rd1 Bf3 Ng7", "Kb4 Na3", nullptr, 1, 0, 3921550571},
      // Three against a lone pawn.
      {"kpppkp", "Ke1 Pa2 Pb3 Pc4", "Ke8 Ph7", nullptr, 0, 0, 154451917},
      {"kpppkp", "Ke1 Pc4 Pa2 Pb3", "Ke8 Ph7", nullptr, 1, 0, 169999488},
      {"kpppkp", "Kc1 Pa2 Pb2 Pe5", "Kc8 Pd5", "d6", 0, 0, 1175028163},
      {"kpppkp", "Kg1 Pa2 Ph2 Pe4", "Kb8 Pd4", "e3", 1, 0, 1345875652},
      {"kpppkp", "Kc1 Pa2 Pc5 Pe5", "Kg8 Pd5", "d6", 0, 0, 1175085695},  // two capturers
      {"kpppkp", "Kf1 Ph2 Pf5 Pd5", "Kb8 Pe5", "e6", 0, 0, 1175085695},  // mirrored
      {"kpppkp", "Kc8 Pa7 Pc4 Pe4", "Kg1 Pd4", "d3", 0, 1, 1175085695},  // first side Black
      // Three with a pawn against one.
      {"knppkr", "Kc2 Ne4 Pa3 Ph5", "Kg7 Rb8", nullptr, 0, 0, 1324255111},
      {"knppkr", "Kc2 Ne4 Ph5 Pa3", "Kg7 Rb8", nullptr, 1, 0, 5534892123},
  };
  CheckWorkedIndices(cases);
}

// Single cells of the offset and total tables, so that a failure here points at the table building
// rather than at an index function. The values tie in with the worked indices: 10484 x 16215 =
// 169998060, which leaves 1428 of the kpppkp index 169999488 with Black to move.
TEST_F(SixMen, WorkedTableValues) {
  EXPECT_EQ(tb_triple_offsets_pawnless[kTbBishop][kTbKnight][kTbKnight][406], 38061552);
  EXPECT_EQ(tb_triple_offsets_pawnless[kTbRook][kTbBishop][kTbKnight][406], 79670656);
  EXPECT_EQ(tb_single_offsets_pawnless[kTbKnight][320], 18158);
  EXPECT_EQ(tb_triple_offsets_pawns[kTbKnight][kTbPawn][kTbPawn][392], 22419338);
  EXPECT_EQ(tb_single_offsets_pawns[kTbRook][1420], 83110);
  EXPECT_EQ(tb_triple_offsets_pawns[kTbPawn][kTbPawn][kTbPawn][229], 3430836);
  EXPECT_EQ(tb_single_offsets_pawns[kTbPawn][229], 10484);
  EXPECT_EQ(tb_pair_offsets_pawnless[kTbBishop][kTbKnight][124], 412856);
  EXPECT_EQ(tb_pair_offsets_pawnless[kTbQueen][kTbRook][461], 1497102);
  EXPECT_EQ(tb_pair_offsets_pawns[kTbPawn][kTbPawn][114], 116957);
  EXPECT_EQ(tb_pair_total_pawnless[kTbBishop][kTbKnight], 1550621);
  // Ordered from knight to queen, because the loop subtracts kTbKnight from the kind to find its
  // value.
  const int single[4] = {26282, 27243, 27036, 25635};
  const int single_pawns[4] = {102748, 106500, 105684, 100212};
  for (int kind = kTbKnight; kind <= kTbQueen; ++kind) {
    EXPECT_EQ(tb_single_total_pawnless[kind], single[kind - kTbKnight]);
    EXPECT_EQ(tb_single_total_pawns[kind], single_pawns[kind - kTbKnight]);
  }
  // a is the stronger man and b the weaker or equal one, the order MenOf gives and the range tests
  // look up. Five kinds make fifteen such pairs, and cells with a < b are not checked.
  struct Pair {
    int a, b, total;
  };
  for (const Pair& p : {Pair{1, 1, 1806671}, Pair{2, 1, 4648581}, Pair{2, 2, 2874826}, Pair{3, 1, 4817128},
                        Pair{3, 2, 6062284}, Pair{3, 3, 3087990}, Pair{4, 1, 4779624}, Pair{4, 2, 6014436},
                        Pair{4, 3, 6233400}, Pair{4, 4, 3039726}, Pair{5, 1, 4533584}, Pair{5, 2, 5706344},
                        Pair{5, 3, 5912880}, Pair{5, 4, 5866128}, Pair{5, 5, 2732826}}) {
    // The two codes are printed without a gap, so 52 in a failure message means a = 5 and b = 2.
    EXPECT_EQ(tb_pair_total_pawns[p.a][p.b], p.total) << p.a << p.b;
  }
}

// The capturer must stand beside the pushed pawn: a pawn on the square
// eight plus one below the target on the other edge of the board does not
// capture (White pawns c2, h4, b5; Black pawn a5 from a7; target a6).
TEST_F(SixMen, CapturerStandsBesideThePushedPawn) {
  // In square numbers h4 is 31 and a6 is 40, so 40 - 9 = 31 passes a plain subtraction test
  // although the two lie on opposite edges. The real capturer b5 is 33 = 40 - 7.
  const int c = TbClassOf("kpppkp");
  const TbPos pos = TbPosition("Kc1 Pc2 Ph4 Pb5", "Kg8 Pa5", "a6");
  ASSERT_TRUE(TbLegal(pos, 0));
  // b5 captures (code 0); c2 and h4 skip b5, a5, a6 and a7: 2 and 23.
  const uint64_t expected = static_cast<uint64_t>(tb_triple_total_pawns[1][1][1]) * 45 +
                            (static_cast<uint64_t>(king_pair_pawns[Sq("c1")][Sq("g8")]) * 946 + 2 + C2(23)) * 14;
  EXPECT_EQ(TbIndexOf(c, pos, 0), expected);
}

// Men of a side of a class name, strongest first.
std::vector<int> MenOf(const char* name, int side) {
  // TbClassMen keeps the order of the name; sorting through reverse iterators puts the highest
  // code first, from queen 5 down to pawn 1. The range tests rely on this twice: they index the
  // total tables in this order, and because pawns come last, s[0] is a piece whenever the side has
  // one.
  std::vector<int> white, black;
  TbClassMen(name, &white, &black);
  std::vector<int> men = side == 0 ? white : black;
  std::sort(men.rbegin(), men.rend());
  return men;
}

int PawnsOf(const std::vector<int>& men) { return static_cast<int>(std::count(men.begin(), men.end(), kTbPawn)); }

// Two against two: the range by the index rule (partial total x M, plus the
// en-passant groups), the entry count that range or the stored short one.
TEST_F(SixMen, TwoAgainstTwoRanges) {
  // How many entries the stored table has fewer than its range, by class name. A class not listed
  // must match its range exactly. kbnknn is short by one whole radix of 1770, kppkpp by its last
  // entry alone.
  const std::map<std::string, uint64_t> short_wtm = {
      {"kbnknn", 1770},        {"kqrknn", 1770},          {"kqrkbb", 1770},          {"kqrkrr", 1770},
      {"kbnkbn", 3540},        {"kqrkqr", 3540},          {"kqrkbn", 3540},          {"kqrkrn", 3540},
      {"kqrkrb", 3540},        {"kqrkqn", 3540},          {"kqrkqb", 3540},          {"kppkpp", 1},
      {"kbnkpp", 1128},        {"kbnknp", 2832},          {"kbnkbp", 2832},          {"krpkpp", 1232},
      {"kqpkpp", 1232},        {"krrkpp", 131976},        {"kqrkpp", 138744},        {"kqqkpp", 129720},
      {"kqrknp", 2832},        {"kqrkbp", 2832},          {"kqrkrp", 2832},          {"kqrkqp", 2832}};
  // Black to move needs its own list, as the shortfalls differ: kqrkrb is short only with White to
  // move, krrkrp only here.
  const std::map<std::string, uint64_t> short_btm = {
      {"kbbkbn", 1770}, {"krrkbn", 1770}, {"kqqkbn", 1770}, {"kqqkqr", 1770}, {"kbnkbn", 3540}, {"kqrkqr", 3540},
      {"krnkbn", 3540}, {"krbkbn", 3540}, {"kqnkbn", 3540}, {"kqbkbn", 3540}, {"kqrkbn", 3540}, {"kppkpp", 1},
      {"krpkbn", 2832}, {"kqpkbn", 2832}, {"krnkrp", 54},   {"krbkrp", 54},   {"kqnkrp", 54},   {"kqbkrp", 54},
      {"kqrkrp", 54},   {"kqnkqp", 54},   {"kqbkqp", 54},   {"kqrkqp", 54},   {"krrkrp", 54},   {"kqqkrp", 54},
      {"kqqkqp", 54}};
  int classes = 0, en_passant = 0;
  // Five kinds give 15 materials of two men, and 15 x 16 / 2 = 120 pairings of them, which is the
  // span 146 to 265.
  for (int c = 146; c <= 265; ++c, ++classes) {
    const TbClassEntry& entry = TbClassTable[c];
    for (int side = 0; side < 2; ++side) {
      // s is the side to move and o its opponent, so one piece of code covers both tables: the
      // mover's pair selects the total and the opponent's pair the radix.
      const std::vector<int> s = MenOf(entry.name, side), o = MenOf(entry.name, 1 - side);
      ASSERT_EQ(s.size(), 2u) << entry.name;
      const bool pawns = PawnsOf(s) + PawnsOf(o) > 0;
      const uint64_t total = pawns ? tb_pair_total_pawns[s[0]][s[1]] : tb_pair_total_pawnless[s[0]][s[1]];
      // A pawn has 48 squares, ranks two to seven, and the mover's own pawns are already placed on
      // some of them.
      const uint64_t free_pawns = 48 - PawnsOf(s);
      uint64_t radix;
      if (PawnsOf(o) == 2) {
        radix = C2(free_pawns);
      } else if (PawnsOf(o) == 1) {
        // The pawn takes its square first, then the piece has 64 - 5 = 59 left beside two kings,
        // the mover's two men and that pawn.
        radix = free_pawns * 59;
      } else {
        // Two kings and the mover's two men leave 60 squares, so like pieces have 60 x 59 / 2 =
        // 1770 placements and unlike ones 3540.
        radix = o[0] == o[1] ? 1770 : 3540;
      }
      uint64_t range = total * radix;
      if (PawnsOf(s) > 0 && PawnsOf(o) > 0) {
        // A group is what the capture codes are multiplied by. With two pawns the mover adds
        // nothing to the king pair; with a piece and a pawn the group already includes the piece,
        // so its total is taken instead.
        const uint64_t groups = PawnsOf(s) == 2 ? kTbKingPairsPawns : tb_single_total_pawns[s[0]];
        // Each size is 14 capture codes times the placements of the men left over: 616 = 14 x 44,
        // 798 = 14 x 57, 35112 = 14 x 44 x 57 and 26488 = 14 x 44 x 43. A further pawn has 44
        // squares because the capturer, the pushed pawn, the target and the pawn's origin are
        // taken out of the 48.
        const uint64_t e = PawnsOf(o) == 2 ? (PawnsOf(s) == 2 ? 26488 : 616) : (PawnsOf(s) == 2 ? 35112 : 798);
        range += groups * e;
        // Adds 0 for side 0 and 1 for side 1. The condition reads the same from either side, so a
        // class with pawns on both sides counts once: five such materials make 5 x 6 / 2 = 15
        // pairings.
        en_passant += side;
      }
      const auto& shorts = side == 0 ? short_wtm : short_btm;
      const auto it = shorts.find(entry.name);
      // Same men on both sides: one table, the White-to-move one.
      const uint64_t cut = it != shorts.end() ? it->second : 0;
      EXPECT_EQ(entry.entry_count[side], range - cut) << entry.name << " side " << side;
    }
  }
  EXPECT_EQ(classes, 120);
  EXPECT_EQ(en_passant, 15);
}

// Three against one without pawns: side 0 by the first side's material,
// side 1 by the lone piece and the variant.
TEST_F(SixMen, ThreeAgainstOneRanges) {
  // entries is the stored count with the three men to move, and cut is what it lacks to the full
  // range. One row serves four classes, because this count does not depend on the kind of the lone
  // piece: 20 rows x 4 = 80 classes.
  struct Row {
    const char* first;
    uint64_t entries, cut;
  };
  const Row rows[] = {
      {"nnn", 795687393, 0},
      {"bnn", 2560971346, 118},
      {"bbn", 2654033462, 118},
      {"bbb", 885603570, 0},
      {"rnn", 2540315682, 59},
      {"rbb", 2728283251, 59},
      {"rrn", 2611650399, 0},
      {"rrb", 2706549480, 0},
      {"rrr", 864592254, 0},
      {"qnn", 2411545114, 59},
      {"qbb", 2588901061, 59},
      {"qrr", 2547484064, 118},
      {"qqn", 2350606433, 0},
      {"qqb", 2434987407, 0},
      {"qqr", 2415271436, 118},
      {"qqq", 736854363, 0},
      {"rbn", 5356454122, 118},
      {"qbn", 5083836303, 118},
      {"qrn", 5042765577, 3540},
      {"qrb", 5224919581, 3599},
  };
  int classes = 0;
  for (int c = 266; c <= 345; ++c, ++classes) {
    const TbClassEntry& entry = TbClassTable[c];
    const std::vector<int> s = MenOf(entry.name, 0), o = MenOf(entry.name, 1);
    // Characters 1 to 3 of the name, so kbnnkn gives bnn. The row strings must therefore spell the
    // men in the order the class names use.
    const std::string first(entry.name + 1, entry.name + 4);
    const Row* row = nullptr;
    for (const Row& r : rows) row = first == r.first ? &r : row;
    ASSERT_NE(row, nullptr) << entry.name;
    // The lone piece has 64 - 5 = 59 squares. The cast keeps the product in 64 bits whatever the
    // element type of the table: for rbn it is 5356454240, which is above 2^32.
    EXPECT_EQ(static_cast<uint64_t>(tb_triple_total_pawnless[s[0]][s[1]][s[2]]) * 59, row->entries + row->cut)
        << entry.name;
    EXPECT_EQ(entry.entry_count[0], row->entries) << entry.name;
    // The kings and the lone piece leave 61 squares: 61 x 60 x 59 = 215940 placements of three
    // different men, half of that with two alike and a sixth with three alike. The men are sorted,
    // so like ones are neighbours and s[0] == s[2] means all three are the same.
    const uint64_t r = s[0] == s[2] ? 35990 : s[0] == s[1] || s[1] == s[2] ? 107970 : 215940;
    EXPECT_EQ(entry.entry_count[1], tb_single_total_pawnless[o[0]] * r) << entry.name;
  }
  EXPECT_EQ(classes, 80);
}

// Three against a lone pawn: T, R, the en-passant sizes and the counts.
TEST_F(SixMen, ThreeAgainstPawnRanges) {
  // With White to move a count is t x r + ep - cut; for kpppkp that is 26061704 x 45 + 23918664 -
  // 1 = 1196695343. The btm columns have no cut, as the Black-to-move counts equal their full
  // range.
  struct Row {
    const char* name;
    int flags;
    uint64_t t, r, ep, entries, cut, btm_r, btm_ep, btm_entries;
  };
  const Row rows[] = {
      {"kpppkp", 2, 26061704, 45, 23918664, 1196695343, 1, 16215, 23918664, 1348100424},
      {"knppkp", 6, 102898651, 46, 63292768, 4796630713, 1, 63779, 63412272, 5271860528},
      {"knnpkp", 4, 130135501, 47, 40247564, 6156616111, 0, 83190, 41794452, 6835422612},
      {"knnnkp", 0, 52729628, 48, 0, 2531022144, 0, 35990, 0, 2939087360},
      {"kbppkp", 6, 106602156, 46, 65604000, 4969303175, 1, 63779, 63412272, 5271860528},
      {"kbnpkp", 6, 274352986, 47, 84871976, 12979462304, 14, 166380, 83588904, 13670845224},
      {"kbnnkp", 4, 169710844, 48, 0, 8146120416, 96, 107970, 0, 8817262080},
      {"kbbpkp", 6, 139715040, 47, 43231860, 6609838740, 0, 83190, 41794452, 6835422612},
      {"kbbnkp", 4, 175872900, 48, 0, 8441899104, 96, 107970, 0, 8817262080},
      {"kbbbkp", 0, 58683360, 48, 0, 2816801280, 0, 35990, 0, 2939087360},
      {"krppkp", 6, 105758668, 46, 65101344, 4929998839, 1233, 63779, 63412272, 5271860528},
      {"krnpkp", 6, 272153675, 47, 84202104, 12875424829, 0, 166380, 83588904, 13670845224},
      {"krnnkp", 4, 168331696, 48, 0, 8079921360, 48, 107970, 0, 8817262080},
      {"krbpkp", 6, 281991360, 47, 87267600, 13340861520, 0, 166380, 83588904, 13670845224},
      {"krbnkp", 4, 354930000, 48, 0, 17036639904, 96, 215940, 0, 17634524160},
      {"krbbkp", 4, 180774540, 48, 0, 8677177872, 48, 107970, 0, 8817262080},
      {"krrpkp", 6, 137496696, 47, 42556164, 6504899238, 1638, 83190, 41794452, 6835422612},
      {"krrnkp", 4, 173042664, 48, 0, 8306047872, 0, 107970, 0, 8817262080},
      {"krrbkp", 4, 179323020, 48, 0, 8607504960, 0, 107970, 0, 8817262080},
      {"krrrkp", 0, 57280104, 48, 0, 2749283520, 161472, 35990, 0, 2939087360},
      {"kqppkp", 6, 100347222, 46, 61730592, 4677701571, 1233, 63779, 63412272, 5271860528},
      {"kqnpkp", 6, 258294639, 47, 79888816, 12219736849, 0, 166380, 83588904, 13670845224},
      {"kqnnkp", 4, 159803328, 48, 0, 7670559696, 48, 107970, 0, 8817262080},
      {"kqbpkp", 6, 267576632, 47, 82780320, 12658882024, 0, 166380, 83588904, 13670845224},
      {"kqbnkp", 4, 336876476, 48, 0, 16170070752, 96, 215940, 0, 17634524160},
      {"kqbbkp", 4, 171545220, 48, 0, 8234170512, 48, 107970, 0, 8817262080},
      {"kqrpkp", 4, 265427688, 47, 82125792, 12557225406, 1722, 166380, 83588904, 13670845224},
      {"kqrnkp", 4, 334134732, 48, 0, 16038464256, 2880, 215940, 0, 17634524160},
      {"kqrbkp", 4, 346191120, 48, 0, 16617170832, 2928, 215940, 0, 17634524160},
      {"kqrrkp", 4, 168779772, 48, 0, 8101097520, 331536, 107970, 0, 8817262080},
      {"kqqpkp", 4, 123694264, 47, 38259564, 5851888362, 1610, 83190, 41794452, 6835422612},
      {"kqqnkp", 4, 155755768, 48, 0, 7476276864, 0, 107970, 0, 8817262080},
      {"kqqbkp", 4, 161341500, 48, 0, 7744392000, 0, 107970, 0, 8817262080},
      {"kqqrkp", 4, 160025364, 48, 0, 7680886080, 331392, 107970, 0, 8817262080},
      {"kqqqkp", 0, 48822000, 48, 0, 2343300048, 155952, 35990, 0, 2939087360},
  };
  int classes = 0;
  for (const Row& row : rows) {
    const int c = TbClassOf(row.name);
    ASSERT_GE(c, 346) << row.name;
    ASSERT_LE(c, 380) << row.name;
    ++classes;
    const TbClassEntry& entry = TbClassTable[c];
    const std::vector<int> s = MenOf(row.name, 0);
    const int pawns = PawnsOf(s);
    EXPECT_EQ(entry.flags, row.flags) << row.name;
    EXPECT_EQ(static_cast<uint64_t>(tb_triple_total_pawns[s[0]][s[1]][s[2]]), row.t) << row.name;
    EXPECT_EQ(row.r, 48u - pawns) << row.name;
    // W to move: 14 codes x the pieces' block (or the king pair) x C(44, other pawns).
    uint64_t pieces = kTbKingPairsPawns;
    // Pawns sort last, so with two of them s[0] is the only piece, and with one of them s[0] and
    // s[1] are the two pieces. Three pawns leave just the king pair. Without pawns the starting
    // value also stays, but it goes unused because ep must then be 0.
    if (pawns == 2) pieces = tb_single_total_pawns[s[0]];
    if (pawns == 1) pieces = tb_pair_total_pawns[s[0]][s[1]];
    // One pawn captures and the others share 44 squares: C2(44) = 946 for two, 44 for one. For
    // knppkp this gives 14 x 102748 x 44 = 63292768.
    const uint64_t others = pawns == 3 ? 946 : pawns == 2 ? 44 : 1;
    EXPECT_EQ(row.ep, pawns > 0 ? 14 * pieces * others : 0) << row.name;
    EXPECT_EQ(entry.entry_count[0], row.t * row.r + row.ep - row.cut) << row.name;
    EXPECT_EQ(entry.entry_count[0], row.entries) << row.name;
    // B to move.
    const uint64_t btm_ep_range = pawns == 3 ? 946 : pawns == 2 ? 57 * 44 : s[0] == s[1] ? C2(58) : 58 * 57;
    EXPECT_EQ(row.btm_ep, pawns > 0 ? 14ull * kTbKingPairsPawns * btm_ep_range : 0) << row.name;
    EXPECT_EQ(entry.entry_count[1], static_cast<uint64_t>(tb_single_total_pawns[kTbPawn]) * row.btm_r + row.btm_ep)
        << row.name;
    EXPECT_EQ(entry.entry_count[1], row.btm_entries) << row.name;
  }
  // Three men chosen from five kinds, repeats allowed, make 35 materials.
  EXPECT_EQ(classes, 35);
}

// Three with a pawn against one piece.
TEST_F(SixMen, ThreeWithPawnAgainstOneRanges) {
  // These rows have no en-passant columns: the lone man is a piece, so no pawn of one side can
  // capture a pawn of the other. Only the products and the cuts remain.
  struct Row {
    const char* name;
    int flags;
    uint64_t t, entries, cut, btm_t, btm_r, btm_entries;
  };
  const Row rows[] = {
      {"kpppkn", 0, 26061704, 1537640536, 0, 102748, 17296, 1777129408},
      {"knppkn", 4, 102898651, 6071020409, 0, 102748, 66552, 6838084896},
      {"knnpkn", 4, 130135501, 7677994559, 0, 102748, 84960, 8729470080},
      {"kbppkn", 4, 106602156, 6289527204, 0, 102748, 66552, 6838084896},
      {"kbnpkn", 4, 274352986, 16186823401, 2773, 102748, 169920, 17458940160},
      {"kbbpkn", 4, 139715040, 8243187360, 0, 102748, 84960, 8729470080},
      {"krppkn", 4, 105758668, 6239761412, 0, 102748, 66552, 6838084896},
      {"krnpkn", 4, 272153675, 16057066825, 0, 102748, 169920, 17458940160},
      {"krbpkn", 4, 281991360, 16637490240, 0, 102748, 169920, 17458940160},
      {"krrpkn", 4, 137496696, 8112305064, 0, 102748, 84960, 8729470080},
      {"kqppkn", 4, 100347222, 5920486098, 0, 102748, 66552, 6838084896},
      {"kqnpkn", 4, 258294639, 15239383701, 0, 102748, 169920, 17458940160},
      {"kqbpkn", 4, 267576632, 15787021288, 0, 102748, 169920, 17458940160},
      {"kqrpkn", 4, 265427688, 15660230819, 2773, 102748, 169920, 17458940160},
      {"kqqpkn", 4, 123694264, 7297961576, 0, 102748, 84960, 8729470080},
      {"kpppkb", 0, 26061704, 1537640536, 0, 106500, 17296, 1842024000},
      {"knppkb", 4, 102898651, 6071020409, 0, 106500, 66552, 7087788000},
      {"knnpkb", 4, 130135501, 7677994559, 0, 106500, 84960, 9048240000},
      {"kbppkb", 4, 106602156, 6289527204, 0, 106500, 66552, 7087788000},
      {"kbnpkb", 4, 274352986, 16186823401, 2773, 106500, 169920, 18096480000},
      {"kbbpkb", 4, 139715040, 8243187360, 0, 106500, 84960, 9048240000},
      {"krppkb", 4, 105758668, 6239761412, 0, 106500, 66552, 7087788000},
      {"krnpkb", 4, 272153675, 16057066825, 0, 106500, 169920, 18096480000},
      {"krbpkb", 4, 281991360, 16637490240, 0, 106500, 169920, 18096480000},
      {"krrpkb", 4, 137496696, 8112305064, 0, 106500, 84960, 9048240000},
      {"kqppkb", 4, 100347222, 5920486098, 0, 106500, 66552, 7087788000},
      {"kqnpkb", 4, 258294639, 15239383701, 0, 106500, 169920, 18096480000},
      {"kqbpkb", 4, 267576632, 15787021288, 0, 106500, 169920, 18096480000},
      {"kqrpkb", 4, 265427688, 15660230819, 2773, 106500, 169920, 18096480000},
      {"kqqpkb", 4, 123694264, 7297961576, 0, 106500, 84960, 9048240000},
      {"kpppkr", 0, 26061704, 1537640536, 0, 105684, 17296, 1827875872},
      {"knppkr", 4, 102898651, 6071020409, 0, 105684, 66552, 7033481568},
      {"knnpkr", 4, 130135501, 7677994559, 0, 105684, 84960, 8978912640},
      {"kbppkr", 6, 106602156, 6289527204, 0, 105684, 66552, 7033481568},
      {"kbnpkr", 6, 274352986, 16186823401, 2773, 105684, 169920, 17957825280},
      {"kbbpkr", 6, 139715040, 8243187360, 0, 105684, 84960, 8978912640},
      {"krppkr", 4, 105758668, 6239761412, 0, 105684, 66552, 7033481568},
      {"krnpkr", 4, 272153675, 16057066825, 0, 105684, 169920, 17957825280},
      {"krbpkr", 4, 281991360, 16637490240, 0, 105684, 169920, 17957825280},
      {"krrpkr", 4, 137496696, 8112305064, 0, 105684, 84960, 8978912640},
      {"kqppkr", 4, 100347222, 5920486098, 0, 105684, 66552, 7033481568},
      {"kqnpkr", 4, 258294639, 15239383701, 0, 105684, 169920, 17957825280},
      {"kqbpkr", 4, 267576632, 15787021288, 0, 105684, 169920, 17957825280},
      {"kqrpkr", 4, 265427688, 15660230819, 2773, 105684, 169920, 17957825280},
      {"kqqpkr", 4, 123694264, 7297961576, 0, 105684, 84960, 8978912640},
      {"kpppkq", 2, 26061704, 1537640536, 0, 100212, 17296, 1733232160},
      {"knppkq", 6, 102898651, 6071020409, 0, 100212, 66552, 6669309024},
      {"knnpkq", 4, 130135501, 7677994559, 0, 100212, 84960, 8514011520},
      {"kbppkq", 6, 106602156, 6289527204, 0, 100212, 66552, 6669309024},
      {"kbnpkq", 6, 274352986, 16186823401, 2773, 100212, 169920, 17028023040},
      {"kbbpkq", 6, 139715040, 8243187360, 0, 100212, 84960, 8514011520},
      {"krppkq", 6, 105758668, 6239761412, 0, 100212, 66552, 6669309024},
      {"krnpkq", 6, 272153675, 16057066825, 0, 100212, 169920, 17028023040},
      {"krbpkq", 6, 281991360, 16637490240, 0, 100212, 169920, 17028023040},
      {"krrpkq", 6, 137496696, 8112305064, 0, 100212, 84960, 8514011520},
      {"kqppkq", 6, 100347222, 5920486098, 0, 100212, 66552, 6669309024},
      {"kqnpkq", 6, 258294639, 15239383701, 0, 100212, 169920, 17028023040},
      {"kqbpkq", 6, 267576632, 15787021288, 0, 100212, 169920, 17028023040},
      {"kqrpkq", 6, 265427688, 15660230819, 2773, 100212, 169920, 17028023040},
      {"kqqpkq", 4, 123694264, 7297961576, 0, 100212, 84960, 8514011520},
  };
  int classes = 0;
  for (const Row& row : rows) {
    const int c = TbClassOf(row.name);
    ASSERT_GE(c, 381) << row.name;
    ++classes;
    const TbClassEntry& entry = TbClassTable[c];
    const std::vector<int> s = MenOf(row.name, 0), o = MenOf(row.name, 1);
    EXPECT_EQ(entry.flags, row.flags) << row.name;
    EXPECT_EQ(static_cast<uint64_t>(tb_triple_total_pawns[s[0]][s[1]][s[2]]), row.t) << row.name;
    EXPECT_EQ(entry.entry_count[0], row.t * 59 - row.cut) << row.name;
    EXPECT_EQ(entry.entry_count[0], row.entries) << row.name;
    EXPECT_EQ(static_cast<uint64_t>(tb_single_total_pawns[o[0]]), row.btm_t) << row.name;
    const int pawns = PawnsOf(s);
    // The radix with the lone piece to move counts the three men: 17296 = 48 x 47 x 46 / 6 for
    // three pawns, C2(48) = 1128 pawn pairs x 59 for a piece and two pawns, and a pair of pieces x
    // 48 for one pawn. For knppkr, 105684 x 66552 = 7033481568.
    const uint64_t r = pawns == 3 ? 17296 : pawns == 2 ? 59 * 1128 : s[0] == s[1] ? 1770 * 48 : 3540 * 48;
    EXPECT_EQ(row.btm_r, r) << row.name;
    // Only a row below its full range gets a cut, and the cut is then fixed at two radices of
    // three pawns, 34592. For kpppkr, 105684 x 17296 = 1827910464 less 34592 is 1827875872. A
    // shortfall of another size fails the next check.
    const uint64_t btm_cut = row.btm_entries < row.btm_t * r ? 2 * 17296 : 0;
    EXPECT_EQ(entry.entry_count[1], row.btm_t * r - btm_cut) << row.name;
    EXPECT_EQ(entry.entry_count[1], row.btm_entries) << row.name;
  }
  EXPECT_EQ(classes, 60);
}

// The two sides of a class may need different numbers of chunks, as krbknp does with 17 and 16, so
// a count has to be asked for by class and side.
TEST_F(SixMen, ChunkCounts) {
  EXPECT_EQ(TbChunkCount(TbClassOf("krbknp"), 0), 17);
  EXPECT_EQ(TbChunkCount(TbClassOf("krbknp"), 1), 16);
  EXPECT_EQ(TbChunkCount(TbClassOf("kqpkqp"), 0), 12);
  EXPECT_EQ(TbChunkCount(TbClassOf("kqpkqp"), 1), 12);
  EXPECT_EQ(TbChunkCount(TbClassOf("kqbnkq"), 0), 3);
  EXPECT_EQ(TbChunkCount(TbClassOf("kqbnkq"), 1), 3);
  EXPECT_EQ(TbChunkCount(TbClassOf("kbnkbn"), 0), 1);  // above 2^31 bytes, one file
  EXPECT_EQ(TbChunkCount(TbClassOf("kqk"), 1), 1);
  // The sweep covers every class and side, so a table that grows past 17 chunks cannot go
  // unnoticed behind the few named above. The strict comparison also keeps the largest count below
  // TB_MAX_CHUNKS.
  int largest = 0;
  for (int c = 1; c <= kTbClassCount; ++c) {
    for (int side = 0; side < 2; ++side) largest = std::max(largest, TbChunkCount(c, side));
  }
  EXPECT_EQ(largest, 17);
  EXPECT_LT(largest, TB_MAX_CHUNKS);
  EXPECT_EQ(TbChunkCount(441, 0), 0);
}

// Every position of the last king pair of a table: below the entry count,
// and the largest of them the table's last entry, where the tables are
// whole, one radix short or cut by checks along the eighth rank.
TEST_F(SixMen, LastKingPairEndsTheTable) {
  // Only the presence of the variable counts, so even an empty value skips the test.
  if (std::getenv("TOLVAR_SANITIZED") != nullptr) GTEST_SKIP() << "long under the sanitizers";
  // king belongs to the side to move and other_king to its opponent, so in the kpppkr row it is
  // Black's king that stands on d8. With pawns TbEnumerate keeps the mover's king on files a to d,
  // whose highest square is d8.
  struct Top {
    const char* name;
    int side;
    const char* king;
    const char* other_king;
  };
  for (const Top& top : {Top{"kbnknn", 0, "d4", "h8"}, Top{"krrknn", 0, "d4", "h8"}, Top{"kppkpp", 0, "d8", "h8"},
                         Top{"kpppkp", 0, "d8", "h8"}, Top{"krrrkp", 0, "d8", "h8"}, Top{"kpppkr", 1, "d8", "h8"},
                         Top{"knnnkn", 0, "d4", "h8"}}) {
    const int c = TbClassOf(top.name);
    const uint64_t entries = TbClassTable[c].entry_count[top.side];
    uint64_t max_index = 0;
    // TbEnumerate takes this list by pointer, so it has to live until the call returns.
    const std::vector<int> kings = {Sq(top.king)};
    TbEnumerate(
        c, top.side, &kings,
        [&](const TbPos& pos) {
          const uint64_t index = TbIndexOf(c, pos, top.side);
          // A failure here leaves only the callback: the enumeration goes on, and the index that
          // failed does not enter max_index.
          ASSERT_LT(index, entries) << top.name;
          max_index = std::max(max_index, index);
        },
        Sq(top.other_king));
    // Together with the bound above this pins the count from both sides: a count too small fails
    // there, one too large leaves its last entry unreached here.
    EXPECT_EQ(max_index, entries - 1) << top.name << " side " << top.side;
  }
}

// The parameter is a class number. The base fixture registers the index functions of both sides
// for every class before the first test of the suite runs.
class SixMenClass : public TbIndexTest, public ::testing::WithParamInterface<int> {};

// Random legal positions over all king pairs: below the entry count, shared
// with their images, never with another sampled position.
TEST_P(SixMenClass, SampleIsInjectiveAndBounded) {
  // Under the sanitizers a smaller sample keeps the run short.
  const int samples = std::getenv("TOLVAR_SANITIZED") != nullptr ? 400 : 10000;
  for (int side = 0; side < 2; ++side) {
    // Each side starts with an empty map, since the two sides have separate tables and the same
    // number may stand for different positions in them.
    std::map<uint64_t, std::string> seen;
    CheckRandomSample(GetParam(), side, samples, &seen);
  }
}

// Range leaves out its end, hence the + 1 to include the last class. The class names become test
// name suffixes, which GoogleTest requires to be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(Classes, SixMenClass, ::testing::Range(146, kTbClassCount + 1),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return std::string(TbClassTable[param.param].name);
                         });

}  // namespace
