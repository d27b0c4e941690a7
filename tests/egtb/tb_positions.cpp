/*
 * Makes chess positions for the index tests, from text, by full enumeration or at random, and
 * turns them into the square lists an index function takes. Squares run from a1 = 0 to h8 = 63 as
 * rank x 8 + file, sides are 0 for White and 1 for Black, and types go from pawn 1 to king 6.
 * TbEnumerate and TbRandomPosition hand out only what TbLegal accepts, while TbPosition leaves
 * that check to its caller. TbIndexOf calls the function registered for the class and side, so
 * registration must come first.
 */
#include "egtb/tb_positions.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "egtb/class_table.h"
#include "egtb/tb_class_fixture.h"

namespace {

bool OnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

uint64_t Bit(int s) { return uint64_t{1} << s; }

// File and rank are checked apart, because a square number alone would wrap: from h1 the step {1,
// 2} gives 2 x 8 + 8 = 24, which is a4.
uint64_t Steps(int from, const int (*deltas)[2], int count) {
  uint64_t set = 0;
  for (int i = 0; i < count; ++i) {
    const int f = (from & 7) + deltas[i][0], r = (from >> 3) + deltas[i][1];
    if (OnBoard(f, r)) set |= Bit(r * 8 + f);
  }
  return set;
}

// Each ray includes the first occupied square and stops there, so a blocker counts as attacked and
// whatever is behind it does not.
uint64_t Rays(int from, uint64_t occupied, const int (*deltas)[2], int count) {
  uint64_t set = 0;
  for (int i = 0; i < count; ++i) {
    int f = (from & 7) + deltas[i][0], r = (from >> 3) + deltas[i][1];
    while (OnBoard(f, r)) {
      set |= Bit(r * 8 + f);
      if (occupied & Bit(r * 8 + f)) break;
      f += deltas[i][0];
      r += deltas[i][1];
    }
  }
  return set;
}

constexpr int kKnight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr int kKing[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
constexpr int kDiagonal[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
constexpr int kStraight[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

}  // namespace

// For a pawn these are its capture squares only, towards rank eight for side 0 and rank one for
// side 1. Only sliding pieces use occupied.
uint64_t TbAttacks(int type, int side, int from, uint64_t occupied) {
  switch (type) {
    case 1: {
      const int up[2][2] = {{-1, side == 0 ? 1 : -1}, {1, side == 0 ? 1 : -1}};
      return Steps(from, up, 2);
    }
    case 2:
      return Steps(from, kKnight, 8);
    case 3:
      return Rays(from, occupied, kDiagonal, 4);
    case 4:
      return Rays(from, occupied, kStraight, 4);
    case 5:
      return Rays(from, occupied, kDiagonal, 4) | Rays(from, occupied, kStraight, 4);
    default:
      return Steps(from, kKing, 8);
  }
}

// The king of the side not to move may not be in check, whereas the mover's own king may. All men
// are entered in occupied before any attack is computed, since a slider's reach depends on the
// complete set.
bool TbLegal(const TbPos& pos, int mover) {
  uint64_t occupied = Bit(pos.king[0]) | Bit(pos.king[1]);
  if (pos.king[0] == pos.king[1]) return false;
  for (int side = 0; side < 2; ++side) {
    for (const TbMan& man : pos.men[side]) {
      if (occupied & Bit(man.square)) return false;
      if (man.type == 1 && (man.square < 8 || man.square >= 56)) return false;
      occupied |= Bit(man.square);
    }
  }
  if (TbAttacks(6, 0, pos.king[0], 0) & Bit(pos.king[1])) return false;
  const int other = 1 - mover;
  for (const TbMan& man : pos.men[mover]) {
    if (TbAttacks(man.type, mover, man.square, occupied) & Bit(pos.king[other])) return false;
  }
  if (pos.ep >= 0) {
    // The other side's pawn has just passed the target; the mover captures.
    const int dir = other == 0 ? 8 : -8;
    const int pawn = pos.ep + dir;
    const int origin = pos.ep - dir;
    if (occupied & (Bit(pos.ep) | Bit(origin))) return false;
    bool moved = false, capturer = false;
    for (const TbMan& man : pos.men[other]) moved |= man.type == 1 && man.square == pawn;
    for (const TbMan& man : pos.men[mover]) {
      // Comparing ranks as well as files keeps out a pawn on the opposite edge whose square number
      // merely lies close.
      capturer |= man.type == 1 && man.square >> 3 == pawn >> 3 && std::abs((man.square & 7) - (pawn & 7)) == 1;
    }
    if (!moved || !capturer) return false;
  }
  return true;
}

// Each type owns three consecutive slots from (type - 1) x 3, so a second bishop goes to slot 7; a
// fourth man of one type would spill into the next type's slots. Like men keep their order in
// pos.men, which lets the tests swap them.
void TbMakeLists(const TbPos& pos, PieceSquareList* first, PieceSquareList* second) {
  PieceSquareList* lists[2] = {first, second};
  for (int side = 0; side < 2; ++side) {
    for (uint32_t& s : lists[side]->square) s = 0xdead;  // unread slots hold garbage
    int used[6] = {};
    for (const TbMan& man : pos.men[side]) lists[side]->square[(man.type - 1) * 3 + used[man.type]++] = man.square;
    lists[side]->square[kTbKingSlot] = pos.king[side];
  }
}

uint64_t TbIndexOf(int class_number, const TbPos& pos, int mover, int32_t flip) {
  PieceSquareList first, second;
  TbMakeLists(pos, &first, &second);
  return TbIndexFunction(class_number, mover)(&first, &second, pos.ep >= 0 ? pos.ep : kTbNoEpSquare, flip);
}

namespace {

// The position with every square (the en-passant target included) mapped.
template <typename Map>
TbPos Mapped(const TbPos& pos, Map map) {
  // The copy carries over the types and an absent en-passant target; the negative value is no
  // square and must not be mapped.
  TbPos out = pos;
  for (int side = 0; side < 2; ++side) {
    out.king[side] = map(pos.king[side]);
    for (TbMan& man : out.men[side]) man.square = map(man.square);
  }
  if (pos.ep >= 0) out.ep = map(pos.ep);
  return out;
}

}  // namespace

// Flips ranks only, a2 = 8 to a7 = 48. The men stay in their own lists, so the result has to be
// read with the flip.
TbPos TbColourReversed(const TbPos& pos) {
  return Mapped(pos, [](int s) { return s ^ 56; });
}

TbPos TbMirrored(const TbPos& pos) {
  return Mapped(pos, [](int s) { return s ^ 7; });
}

int Sq(const char* text) { return (text[1] - '1') * 8 + (text[0] - 'a'); }

namespace {

int TypeOfLetter(char c) {
  switch (c) {
    case 'P':
    case 'p':
      return 1;
    case 'N':
    case 'n':
      return 2;
    case 'B':
    case 'b':
      return 3;
    case 'R':
    case 'r':
      return 4;
    case 'Q':
    case 'q':
      return 5;
    default:
      return 6;
  }
}

void ReadSide(const std::string& text, TbPos* pos, int side) {
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    const int type = TypeOfLetter(word[0]);
    const int square = Sq(word.c_str() + 1);
    if (type == 6) {
      pos->king[side] = square;
    } else {
      pos->men[side].push_back({type, square});
    }
  }
}

}  // namespace

TbPos TbPosition(const std::string& white, const std::string& black, const char* ep) {
  TbPos pos;
  ReadSide(white, &pos, 0);
  ReadSide(black, &pos, 1);
  if (ep != nullptr) pos.ep = Sq(ep);
  return pos;
}

// Skips the leading k, and the second k switches sides: knppkr gives {2, 1, 1} and {4}.
void TbClassMen(const char* name, std::vector<int>* white_types, std::vector<int>* black_types) {
  white_types->clear();
  black_types->clear();
  std::vector<int>* side = white_types;
  for (const char* p = name + 1; *p != '\0'; ++p) {
    if (*p == 'k') {
      side = black_types;
    } else {
      side->push_back(TypeOfLetter(*p));
    }
  }
}

// Returns 0 for an unknown name, which is free as a marker because classes count from 1.
int TbClassOf(const std::string& name) {
  for (int c = 1; c <= kTbClassCount; ++c) {
    if (TbClassTable[c].name == name) return c;
  }
  return 0;
}

// Sorting makes the key independent of the order of like men, just as the index must be. Adding 1
// turns an absent target into 0.
std::string TbKeyOf(const TbPos& pos) {
  std::string key;
  for (int side = 0; side < 2; ++side) {
    std::vector<std::pair<int, int>> men;
    for (const TbMan& man : pos.men[side]) men.push_back({man.type, man.square});
    std::sort(men.begin(), men.end());
    key += static_cast<char>(pos.king[side]);
    for (auto [type, square] : men) {
      key += static_cast<char>(type);
      key += static_cast<char>(square);
    }
  }
  key += static_cast<char>(pos.ep + 1);
  return key;
}

bool TbClassHasPawns(int class_number) {
  for (const char* p = TbClassTable[class_number].name; *p != '\0'; ++p) {
    if (*p == 'p') return true;
  }
  return false;
}

namespace {

struct Enumeration {
  std::vector<std::pair<int, int>> slots;  // (side, type) of each non-king man
  TbPos pos;
  int mover;
  bool pawns_both;
  const std::function<void(const TbPos&)>* visit;

  // Visits the plain position first, then once more for each pawn that may just have made a double
  // step. TbLegal drops targets that lack a capturer or an empty path, and ep returns to -1 before
  // the search goes on.
  void Leaf() {
    if (!TbLegal(pos, mover)) return;
    (*visit)(pos);
    if (!pawns_both) return;
    const int other = 1 - mover;
    const int double_step_rank = other == 1 ? 4 : 3;
    for (const TbMan& man : pos.men[other]) {
      if (man.type != 1 || man.square >> 3 != double_step_rank) continue;
      pos.ep = other == 1 ? man.square + 8 : man.square - 8;
      if (TbLegal(pos, mover)) (*visit)(pos);
      pos.ep = -1;
    }
  }

  void Place(size_t i) {
    if (i == slots.size()) {
      Leaf();
      return;
    }
    const auto [side, type] = slots[i];
    int first = type == 1 ? 8 : 0;
    const int last = type == 1 ? 55 : 63;
    // Like men are placed on rising squares, so each set comes up once instead of in every order.
    // This needs them to be neighbours in slots.
    if (i > 0 && slots[i - 1] == slots[i]) first = pos.men[side].back().square + 1;
    for (int s = first; s <= last; ++s) {
      // Only the kings are skipped here; two men on one square are left to TbLegal.
      if (s == pos.king[0] || s == pos.king[1]) continue;
      pos.men[side].push_back({type, s});
      Place(i + 1);
      pos.men[side].pop_back();
    }
  }
};

}  // namespace

// king_squares restricts the mover's king and other_king the opponent's; null and a negative value
// mean no restriction. A listed square outside the reduced king region is still passed over.
void TbEnumerate(int class_number, int mover, const std::vector<int>* king_squares,
                 const std::function<void(const TbPos&)>& visit, int other_king) {
  Enumeration e;
  std::vector<int> white, black;
  TbClassMen(TbClassTable[class_number].name, &white, &black);
  for (int t : white) e.slots.push_back({0, t});
  for (int t : black) e.slots.push_back({1, t});
  bool white_pawn = false, black_pawn = false;
  for (int t : white) white_pawn |= t == 1;
  for (int t : black) black_pawn |= t == 1;
  e.pawns_both = white_pawn && black_pawn;
  e.mover = mover;
  e.visit = &visit;
  const bool pawns = white_pawn || black_pawn;
  const int other = 1 - mover;
  for (int K = 0; K < 64; ++K) {
    if (pawns ? (K & 7) > 3 : !in_triangle[K]) continue;
    if (king_squares != nullptr) {
      bool listed = false;
      for (int s : *king_squares) listed |= s == K;
      if (!listed) continue;
    }
    for (int k = 0; k < 64; ++k) {
      if (other_king >= 0 && k != other_king) continue;
      // With the mover's king on the diagonal, reflection leaves it in place, so the other king is
      // kept to one half of the board.
      if (!pawns && !off_diagonal[K] && !on_or_below_diagonal[k]) continue;
      e.pos.king[mover] = K;
      e.pos.king[other] = k;
      if (K == k || (TbAttacks(6, 0, K, 0) & (uint64_t{1} << k))) continue;
      e.Place(0);
    }
  }
}

// The diagonal reflection comes last: with g = 5, b1 goes to g1 and then to a7.
TbPos TbBoardSymmetry(const TbPos& pos, int g) {
  return Mapped(pos, [g](int s) {
    if (g & 1) s ^= 7;
    if (g & 2) s ^= 56;
    return (g & 4) ? static_cast<int>(transpose_square[s]) : s;
  });
}

namespace {

// A xorshift step, repeatable from its seed. The seed must not be zero: it would stay zero, both
// kings would land on a1 and TbRandomPosition would never return.
uint64_t NextRandom(uint64_t* seed) {
  *seed ^= *seed << 13;
  *seed ^= *seed >> 7;
  *seed ^= *seed << 17;
  return *seed;
}

}  // namespace

// Draws whole positions and starts afresh after each rejection, within the same king regions as
// TbEnumerate.
TbPos TbRandomPosition(int class_number, int mover, uint64_t* seed) {
  std::vector<int> white, black;
  TbClassMen(TbClassTable[class_number].name, &white, &black);
  const bool pawns = TbClassHasPawns(class_number);
  bool white_pawn = false, black_pawn = false;
  for (int t : white) white_pawn |= t == 1;
  for (int t : black) black_pawn |= t == 1;
  const int other = 1 - mover;
  for (;;) {
    TbPos pos;
    const int K = static_cast<int>(NextRandom(seed) % 64), k = static_cast<int>(NextRandom(seed) % 64);
    if (pawns ? (K & 7) > 3 : !in_triangle[K]) continue;
    if (!pawns && !off_diagonal[K] && !on_or_below_diagonal[k]) continue;
    pos.king[mover] = K;
    pos.king[other] = k;
    for (int side = 0; side < 2; ++side) {
      for (int t : side == 0 ? white : black) {
        const int s = t == 1 ? 8 + static_cast<int>(NextRandom(seed) % 48) : static_cast<int>(NextRandom(seed) % 64);
        pos.men[side].push_back({t, s});
      }
    }
    if (!TbLegal(pos, mover)) continue;
    // About a quarter of the draws with pawns on both sides try for an en-passant target; if no
    // pawn allows one, the plain position is returned.
    if (white_pawn && black_pawn && NextRandom(seed) % 4 == 0) {
      for (const TbMan& man : pos.men[other]) {
        if (man.type != 1 || man.square >> 3 != (other == 1 ? 4 : 3)) continue;
        TbPos ep = pos;
        ep.ep = other == 1 ? man.square + 8 : man.square - 8;
        if (TbLegal(ep, mover)) return ep;
      }
    }
    return pos;
  }
}
